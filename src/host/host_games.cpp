/*
 * Starts, joins and ends games. The Ensure methods create the client, server, loopback buffer and
 * net layer on first need and keep them afterwards. DoDisconnect returns whichever of them exist
 * to an idle state, and each starter then wires up new connections. A local game joins server and
 * client through the loopback buffer, added as one of the proxy's listeners; a network server adds
 * a net listener to the same proxy; a client alone gets a net connection. Every starter
 * disconnects first, so only one game runs at a time.
 */
#include "host/host.h"

#include "client/client.h"
#include "common/log.h"
#include "host/connections_listener_proxy.h"
#include "host/menu.h"
#include "net/loopback_buffer.h"
#include "net/net.h"
#include "net/net_address.h"
#include "server/server.h"

namespace Varkhold
{

void Host::EnsureClient()
{
	if (client_ != nullptr)
		return;
	Log::Info("Create client");
	// The loading callback lets the client draw progress frames while it loads inside a single
	// host frame.
	client_ = std::make_unique<Client>(settings_, commands_processor_, game_resources_, map_loader_,
		*drawers_factory_, shared_drawers_, sound_engine_,
		[this](const float progress, const char* const caption) { DrawLoadingFrame(progress, caption); });
}

void Host::EnsureServer()
{
	if (server_ != nullptr)
		return;
	Log::Info("Create local server");
	// The server only ever sees the proxy; listeners are added to it and cleared from it for each
	// game, so one server object serves game after game.
	connections_listener_proxy_ = std::make_shared<ConnectionsListenerProxy>();
	server_ = std::make_unique<Server>(commands_processor_, game_resources_, map_loader_, connections_listener_proxy_,
		[this](const float progress, const char* const caption) { DrawLoadingFrame(progress, caption); });
}

void Host::EnsureLoopbackBuffer()
{
	if (loopback_buffer_ != nullptr)
		return;
	Log::Info("Create loopback buffer");
	loopback_buffer_ = std::make_shared<LoopbackBuffer>();
}

void Host::EnsureNet()
{
	if (net_ != nullptr)
		return;
	Log::Info("Initialize net subsystem");
	net_ = std::make_unique<Net>();
}

void Host::DoDisconnect()
{
	// Each step is guarded by its own null check, so this works whatever has been created so far.
	// It also closes the menu and clears both game flags, so a newly started game is never paused.
	SetWindowTitle(nullptr);
	if (client_ != nullptr)
		client_->SetConnection(nullptr);
	if (server_ != nullptr)
	{
		server_->DisconnectAllClients();
		server_->StopMap();
	}
	if (connections_listener_proxy_ != nullptr)
		connections_listener_proxy_->ClearListeners();
	if (loopback_buffer_ != nullptr)
		loopback_buffer_->RequestDisconnect();
	if (menu_ != nullptr)
		menu_->Deactivate();
	single_player_game_running_ = false;
	paused_by_user_ = false;
}

void Host::JoinLoopbackPair()
{
	// The proxy, the loopback buffer and the client must already exist, so callers run
	// EnsureServer, EnsureLoopbackBuffer and EnsureClient first.
	connections_listener_proxy_->AddListener(loopback_buffer_);
	loopback_buffer_->RequestConnect();
	client_->SetConnection(loopback_buffer_->GetClientSideConnection());
}

void Host::DoRunLevel(const uint32_t map_number, const uint32_t difficulty)
{
	EnsureClient();
	EnsureServer();
	EnsureLoopbackBuffer();
	// The old game ends after the Ensure calls and before ChangeMap, so the new map starts with no
	// old connections.
	DoDisconnect();

	// Map 0: a new game, level 1 with its opening cutscene.
	if (!server_->ChangeMap(map_number, difficulty, GameMode::SinglePlayer, false))
		return;

	// Only a map that loaded gets joined; on failure the host stays disconnected with the plain
	// base title.
	JoinLoopbackPair();
	SetWindowTitle(" - singleplayer");
	single_player_game_running_ = true;
}

void Host::NewGame(const uint32_t difficulty)
{
	DoRunLevel(0, difficulty);
}

void Host::StartServer(const uint32_t map_number, const uint32_t difficulty, const GameMode game_mode,
	const bool dedicated, const uint16_t tcp_port, const uint16_t first_udp_port)
{
	EnsureServer();
	EnsureNet();
	// A dedicated server gets no client and no loopback buffer; only the net listener feeds it.
	if (!dedicated)
	{
		EnsureClient();
		EnsureLoopbackBuffer();
	}
	DoDisconnect();

	// Zero ports fall back to 6666 for TCP and 8000 for the first UDP port.
	IConnectionsListenerPtr listener =
		net_->CreateServerListener(tcp_port == 0 ? 6666 : tcp_port, first_udp_port == 0 ? 8000 : first_udp_port);
	if (listener == nullptr)
	{
		Log::Info("Can not start server: network error");
		return;
	}

	// When the map change fails, the new listener is never added to the proxy and no title is set.
	if (!server_->ChangeMap(map_number, difficulty, game_mode, false))
		return;

	connections_listener_proxy_->AddListener(std::move(listener));
	if (!dedicated)
		JoinLoopbackPair();
	SetWindowTitle(dedicated ? " - multiplayer dedicated server" : " - multiplayer server");
}

void Host::Connect(const char* const server_address, const uint16_t local_udp_port, const uint16_t local_tcp_port)
{
	// A port above 65535 or any other damaged text is no address.
	NetAddress address;
	if (!ParseAddress(server_address, address))
	{
		Log::Info("Invalid address");
		return;
	}
	// A zero port becomes 6666, the same default that StartServer listens on.
	if (address.port == 0)
		address.port = 6666;
	Log::Info("Connecting to ", AddressToString(address));

	// The address is checked before anything is created or the current game is ended, so a bad
	// address leaves the running game as it was.
	EnsureClient();
	EnsureNet();
	DoDisconnect();

	IConnectionPtr connection = net_->ConnectToServer(address, local_udp_port, local_tcp_port);
	if (connection == nullptr)
	{
		Log::Info("Connection failed");
		return;
	}
	client_->SetConnection(std::move(connection));
	SetWindowTitle(" - multiplayer client");
}

void Host::SetWindowTitle(const char* const suffix)
{
	// A null suffix gives the plain base title. The stored title is updated even without a window,
	// and CreateSystemWindow resets it to the base title.
	window_title_ = base_title_;
	if (suffix != nullptr)
		window_title_ += suffix;
	if (system_window_ != nullptr)
		system_window_->SetTitle(window_title_);
}

} // namespace Varkhold
