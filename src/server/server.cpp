/*
 * Runs the game server: it accepts client connections, pairs each with a Player, advances the map
 * in substeps, and sends each client its updates. Loop fixes the order of a frame: accept, drop,
 * read client messages, step, send, clear map events, then handle a finished map.
 * ReadClientsMessages stores the client being read in current_player_, so the dispatched
 * ProcessPlayerMove knows the sender. ChangeMap and Load replace the Map and its data together.
 * Save and Load exchange a header of game mode, map number and difficulty, followed by the map.
 * Console cheats toggle server-wide flags and apply them to every connected player.
 */
#include "server/server.h"

#include "common/log.h"
#include "net/message_dispatch.h"
#include "resources/map_loader.h"
#include "server/map.h"

namespace Varkhold
{

namespace
{

constexpr const char* c_progress_caption = "Server";
// A finished map advances to the next number only up to this one: ending map 15 loads 16, while
// ending map 16 changes nothing.
constexpr uint32_t c_last_map_with_successor = 15;

} // namespace

// Clients send only moves; everything else is logged and skipped by the extractor.
static_assert(HandledMessageIds<Server>() == c_server_message_ids);

// Every connection starts with a new Player at the current server time; AcceptNewConnections may
// swap it for the player restored from a save.
Server::ConnectedPlayer::ConnectedPlayer(IConnectionPtr in_connection, GameResourcesConstPtr resources, const Time now)
	: connection(std::move(in_connection)), player(std::make_shared<Player>(std::move(resources), now))
{
}

// map_end_callback_ captures this and is handed to every Map built here; those maps are owned by
// map_, so they cannot outlive the server.
Server::Server(
	CommandsProcessor& commands_processor, GameResourcesConstPtr resources, std::shared_ptr<MapLoader> map_loader,
	IConnectionsListenerPtr connections_listener, DrawLoadingCallback draw_loading_callback)
	: resources_(std::move(resources))
	, map_loader_(std::move(map_loader))
	, connections_listener_(std::move(connections_listener))
	, draw_loading_callback_(std::move(draw_loading_callback))
	, map_end_callback_([this] { OnMapEnd(); })
	, commands_(std::make_shared<CommandsMap>())
	, last_tick_(Time::CurrentTime())
{
	RegisterCommands(commands_processor);
	CalculateSubsteps(Time::CurrentTime(), last_tick_, server_time_, steps_);
}

Server::~Server() = default;

template <typename Func>
void Server::ForEachPlayer(const Func& func)
{
	for (const std::unique_ptr<ConnectedPlayer>& connected_player : players_)
		func(*connected_player->player);
}

// The lambdas capture this and are registered through the shared commands_ map. The cheats reach
// only players connected at that moment: players created later by a connection or a respawn do not
// get chojin_ or noclip_ applied.
void Server::RegisterCommands(CommandsProcessor& commands_processor)
{
	CommandsMap& commands = *commands_;
	commands["ammo"] = [this](const CommandsArguments&)
	{
		ForEachPlayer([](Player& player) { player.GiveAmmo(); });
		Log::Info("ammo added");
	};
	commands["armor"] = [this](const CommandsArguments&)
	{
		ForEachPlayer([](Player& player) { player.GiveArmor(); });
		Log::Info("armor added");
	};
	commands["weapon"] = [this](const CommandsArguments&)
	{
		ForEachPlayer([](Player& player) { player.GiveWeapons(); });
		Log::Info("weapons added");
	};
	commands["keys"] = [this](const CommandsArguments&)
	{
		ForEachPlayer([](Player& player) { player.GiveAllKeys(); });
		Log::Info("give all keys");
	};
	commands["chojin"] = [this](const CommandsArguments&)
	{
		chojin_ = !chojin_;
		ForEachPlayer([this](Player& player) { player.SetGodMode(chojin_); });
		Log::Info(chojin_ ? "chojin mode on" : "chojin mode off");
	};
	commands["noclip"] = [this](const CommandsArguments&)
	{
		noclip_ = !noclip_;
		ForEachPlayer([this](Player& player) { player.SetNoclip(noclip_); });
		Log::Info(noclip_ ? "noclip on" : "noclip off");
	};
	commands_processor.RegisterCommands(commands_);
}

bool Server::ChangeMap(const uint32_t map_number, const uint32_t difficulty, const GameMode game_mode, const bool play_cutscene)
{
	// Map 0 stands for starting the game: it loads map 1 and always plays the cutscene.
	if (map_number == 0)
		return ChangeMap(1, difficulty, game_mode, true);

	Log::Info("Changing server map to ", map_number);
	if (draw_loading_callback_)
		draw_loading_callback_(0.0f, c_progress_caption);

	MapDataConstPtr map_data = map_loader_->LoadMap(map_number);
	// On failure nothing has changed yet: the old map, its data and the game mode all stay.
	if (map_data == nullptr)
	{
		Log::Info("Can not load map ", map_number);
		return false;
	}

	if (draw_loading_callback_)
		draw_loading_callback_(0.5f, c_progress_caption);
	game_mode_ = game_mode;
	play_cutscene_ = play_cutscene;
	map_data_ = std::move(map_data);
	map_ = std::make_unique<Map>(difficulty, game_mode_, map_data_, resources_, server_time_, map_end_callback_);
	map_end_triggered_ = false;
	// A freshly built map has no saved player to hand over.
	join_first_client_with_existing_player_ = false;

	// Every player is spawned before any state is sent, so the map holds all players when each
	// client's state is built.
	for (const std::unique_ptr<ConnectedPlayer>& connected_player : players_)
	{
		connected_player->player->OnMapChange();
		connected_player->player_monster_id = map_->SpawnPlayer(connected_player->player);
	}

	if (draw_loading_callback_)
		draw_loading_callback_(0.666f, c_progress_caption);
	// Each client gets the map change, the map's state and its own forced spawn, flushed together.
	for (const std::unique_ptr<ConnectedPlayer>& connected_player : players_)
	{
		SendMapStateToClient(*connected_player);
		SendForcedSpawn(*connected_player);
		connected_player->connection.sender.Flush();
	}

	if (draw_loading_callback_)
		draw_loading_callback_(1.0f, c_progress_caption);
	return true;
}

// Connected clients stay; their monster ids no longer refer to any map until the next ChangeMap or
// Load spawns them again.
void Server::StopMap()
{
	Log::Info("Stopping server map");
	map_.reset();
	map_data_.reset();
}

// Players are despawned only while a map exists, then every connection is closed and forgotten.
void Server::DisconnectAllClients()
{
	if (!players_.empty())
		Log::Info("All clients disconnected from server");
	for (const std::unique_ptr<ConnectedPlayer>& connected_player : players_)
	{
		if (map_ != nullptr)
			map_->DespawnPlayer(connected_player->player_monster_id);
		connected_player->connection.connection->Disconnect();
	}
	players_.clear();
}

uint8_t Server::PlayCutsceneByte() const
{
	return play_cutscene_ && game_mode_ == GameMode::SinglePlayer ? 1 : 0;
}

void Server::SendMapStateToClient(ConnectedPlayer& connected_player)
{
	MessageSender& sender = connected_player.connection.sender;
	if (map_data_ != nullptr)
	{
		Messages::MapChange message;
		message.map_number = map_data_->number;
		message.play_cutscene = PlayCutsceneByte();
		sender.SendReliableMessage(message);
	}
	if (map_ != nullptr)
		map_->SendMessagesForNewlyConnectedPlayer(sender);
}

void Server::SendForcedSpawn(ConnectedPlayer& connected_player)
{
	Messages::PlayerSpawn message;
	connected_player.player->BuildSpawnMessage(message, true);
	message.player_monster_id = connected_player.player_monster_id;
	connected_player.connection.sender.SendReliableMessage(message);
}

void Server::Loop(const bool paused)
{
	if (paused)
	{
		// The pause never reaches the game time.
		last_tick_ = Time::CurrentTime();
		return;
	}
	// Dead connections are dropped before reading so their messages are not processed. Moves are
	// read before stepping so they count in this frame. Map events are cleared only after every
	// client was sent them. A finished map is handled last, outside the map's tick.
	AcceptNewConnections();
	DropDisconnectedClients();
	ReadClientsMessages();
	RunSteps();
	SendUpdates();
	if (map_ != nullptr)
		map_->ClearUpdateEvents();
	ProcessMapEnd();
}

void Server::AcceptNewConnections()
{
	while (IConnectionPtr connection = connections_listener_->GetNewConnection())
	{
		// A refused connection is closed before a ConnectedPlayer is created for it.
		if (players_.size() >= c_max_connected_players)
		{
			// Nothing reaches the map or the other players.
			Log::Info("Client \"", connection->TextAddress(), "\" refused: the server is full");
			connection->Disconnect();
			continue;
		}
		Log::Info("Client \"", connection->TextAddress(), "\" connected to server");
		players_.push_back(std::make_unique<ConnectedPlayer>(connection, resources_, server_time_));
		ConnectedPlayer& connected_player = *players_.back();

		if (map_ != nullptr)
		{
			// After a load the first client takes over the saved player.
			const bool take_restored = join_first_client_with_existing_player_ && map_->GetPlayers().size() == 1;
			join_first_client_with_existing_player_ = false;
			if (take_restored)
			{
				const auto& [id, player] = *map_->GetPlayers().begin();
				connected_player.player = player;
				connected_player.player_monster_id = id;
			}
			else
				connected_player.player_monster_id = map_->SpawnPlayer(connected_player.player);
		}

		SendMapStateToClient(connected_player);
		SendForcedSpawn(connected_player);
		connected_player.connection.sender.Flush();
	}
}

void Server::DropDisconnectedClients()
{
	for (size_t i = 0; i < players_.size();)
	{
		ConnectedPlayer& connected_player = *players_[i];
		IConnection& connection = *connected_player.connection.connection;
		// A client whose message stream broke is disconnected and then removed in this same pass.
		if (!connected_player.connection.extractor.IsValid())
		{
			Log::Info("Messages from client \"", connection.TextAddress(), "\" was broken");
			connection.Disconnect();
		}
		if (!connection.IsDisconnected())
		{
			++i;
			continue;
		}
		Log::Info("Client \"", connection.TextAddress(), "\" disconnected from server");
		if (map_ != nullptr)
			map_->DespawnPlayer(connected_player.player_monster_id);
		// Removal swaps the last entry into slot i without advancing i, so the moved entry is
		// checked next; players_ does not keep its order.
		if (i + 1 != players_.size())
			players_[i] = std::move(players_.back());
		players_.pop_back();
	}
}

void Server::ReadClientsMessages()
{
	for (const std::unique_ptr<ConnectedPlayer>& connected_player : players_)
	{
		// ProcessPlayerMove reads this while the extractor dispatches; resetting it afterwards
		// makes moves arriving outside this loop be ignored.
		current_player_ = connected_player.get();
		connected_player->connection.extractor.ProcessMessages(*this);
	}
	current_player_ = nullptr;
}

void Server::RunSteps()
{
	// Substeps are computed even without a map, so server time keeps advancing; the steps are
	// simply not run.
	CalculateSubsteps(Time::CurrentTime(), last_tick_, server_time_, steps_);
	for (uint32_t i = 0; i < steps_.count; ++i)
	{
		if (map_ == nullptr)
			continue;
		const ServerStep& step = steps_.steps[i];
		map_->Tick(step.time, step.length);
		for (const std::unique_ptr<ConnectedPlayer>& connected_player : players_)
			if (!connected_player->player->IsNoclip())
				map_->ProcessPlayerPosition(step.time, connected_player->player_monster_id, connected_player->connection.sender);
	}
}

void Server::SendUpdates()
{
	for (const std::unique_ptr<ConnectedPlayer>& connected_player : players_)
	{
		MessageSender& sender = connected_player->connection.sender;
		Player& player = *connected_player->player;
		if (map_ != nullptr)
			map_->SendUpdateMessages(sender);

		// A spawn is sent only when BuildSpawnMessage reports a teleport; the id is filled in here
		// because the Player does not hold it.
		Messages::PlayerSpawn spawn;
		if (player.BuildSpawnMessage(spawn, false))
		{
			spawn.player_monster_id = connected_player->player_monster_id;
			sender.SendUnreliableMessage(spawn);
		}
		Messages::PlayerPosition position;
		player.BuildPositionMessage(position);
		sender.SendUnreliableMessage(position);
		Messages::PlayerState state;
		player.BuildPlayerStateMessage(state);
		sender.SendUnreliableMessage(state);
		Messages::PlayerWeapon weapon;
		player.BuildWeaponMessage(weapon);
		sender.SendUnreliableMessage(weapon);
		player.SendInternalMessages(sender);
		// One flush per client per frame carries the map updates and all the player messages.
		sender.Flush();
	}
}

void Server::ProcessMapEnd()
{
	if (!map_end_triggered_)
		return;
	// The flag is cleared first, because ChangeMap resets it anyway and a failed change must not
	// be retried every frame.
	map_end_triggered_ = false;
	if (map_ != nullptr && map_data_->number <= c_last_map_with_successor)
		ChangeMap(map_data_->number + 1, map_->GetDifficulty(), game_mode_, true);
}

void Server::OnMapEnd()
{
	// Only a flag: the map calls this from inside its own tick.
	map_end_triggered_ = true;
}

void Server::ProcessPlayerMove(const Messages::PlayerMove& message)
{
	if (map_data_ == nullptr || current_player_ == nullptr)
		return;
	ConnectedPlayer& connected_player = *current_player_;
	// A living or dying player moves normally; a fully dead one ignores movement.
	if (!connected_player.player->IsFullyDead())
	{
		connected_player.player->ProcessMoveMessage(message);
		return;
	}
	// Only the shoot flag respawns a fully dead player.
	if ((message.flags & Messages::PlayerMove::c_flag_shoot) != 0 && map_ != nullptr)
		RespawnDeadPlayer(connected_player);
}

void Server::RespawnDeadPlayer(ConnectedPlayer& connected_player)
{
	map_->DespawnPlayer(connected_player.player_monster_id);
	// The new Player has id 0 until spawned, and it does not get the current chojin or noclip
	// setting.
	connected_player.player = std::make_shared<Player>(resources_, server_time_);
	connected_player.player_monster_id = 0;

	// A single game starts the level again; a restart that fails respawns in the current map.
	if (game_mode_ == GameMode::SinglePlayer &&
		ChangeMap(map_data_->number, map_->GetDifficulty(), GameMode::SinglePlayer, false))
		return;

	connected_player.player_monster_id = map_->SpawnPlayer(connected_player.player);
	SendForcedSpawn(connected_player);
}

void Server::Save(SaveLoadBuffer& buffer)
{
	if (map_ == nullptr)
		return;
	// The layout written here (game mode, map number, difficulty, then the map) must match the
	// reads in Load.
	SaveStream stream(buffer, server_time_);
	stream.WriteU32(uint32_t(game_mode_));
	stream.WriteU32(map_data_->number);
	stream.WriteU32(map_->GetDifficulty());
	map_->Save(stream);
}

bool Server::Load(const SaveLoadBuffer& buffer, uint32_t& buffer_pos)
{
	// Clients are disconnected before the save is checked, so they are gone even when the load
	// fails.
	DisconnectAllClients();
	Log::Info("Loading save for server ");
	if (draw_loading_callback_)
		draw_loading_callback_(0.0f, c_progress_caption);

	LoadStream stream(buffer, buffer_pos, server_time_);
	uint32_t game_mode = 0, map_number = 0, difficulty = 0;
	stream.ReadU32(game_mode);
	stream.ReadU32(map_number);
	stream.ReadU32(difficulty);
	// The difficulty comes back when the level restarts: only the game's own flags.
	const bool difficulty_ok =
		difficulty == c_difficulty_easy || difficulty == c_difficulty_normal || difficulty == c_difficulty_hard;
	if (!stream.IsOk() || game_mode > uint32_t(GameMode::Deathmatch) || !difficulty_ok)
	{
		Log::Info("Error, broken save for server");
		Log::Info("Loading failed");
		return false;
	}

	Log::Info("Changing server map to ", map_number);
	MapDataConstPtr map_data = map_loader_->LoadMap(map_number);
	if (map_data == nullptr)
	{
		Log::Info("Can not load map ", map_number);
		return false;
	}

	if (draw_loading_callback_)
		draw_loading_callback_(0.5f, c_progress_caption);
	// The map is restored into a separate object, so on failure map_ and its data stay untouched.
	auto map = std::make_unique<Map>(difficulty, GameMode(game_mode), map_data, resources_, stream, map_end_callback_);
	// The restore has logged what it found wrong; the running map stays as it was.
	if (!map->IsRestoredOk() || !stream.IsOk())
	{
		Log::Info("Loading failed");
		return false;
	}
	play_cutscene_ = false;
	game_mode_ = GameMode(game_mode);
	map_data_ = std::move(map_data);
	map_ = std::move(map);
	map_end_triggered_ = false;
	// The next client to connect takes over the restored player instead of spawning a new one.
	join_first_client_with_existing_player_ = true;

	if (draw_loading_callback_)
		draw_loading_callback_(1.0f, c_progress_caption);
	// The caller's position advances only on success; every failure above returns false and leaves
	// it unchanged.
	buffer_pos = stream.GetBufferPos();
	return true;
}

} // namespace Varkhold
