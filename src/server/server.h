#pragma once

#include "common/commands_processor.h"
#include "common/save_stream.h"
#include "common/time.h"
#include "net/connection.h"
#include "net/messages.h"
#include "net/peer_connection.h"
#include "resources/game_resources.h"
#include "resources/map_data.h"
#include "server/game_mode.h"
#include "server/player.h"
#include "server/server_steps.h"

#include <functional>
#include <memory>
#include <vector>

namespace Varkhold
{

class Map;
class MapLoader;

// Progress of a level change or load: (0 .. 1, caption).
using DrawLoadingCallback = std::function<void(float progress, const char* caption)>;

// The authoritative game: the level, its map, and one record per connected client.
class Server
{
public:
	// Far above any real game; a connection past it is turned away before it becomes a player.
	static constexpr size_t c_max_connected_players = 64;

	Server(CommandsProcessor& commands_processor, GameResourcesConstPtr resources, std::shared_ptr<MapLoader> map_loader,
		IConnectionsListenerPtr connections_listener, DrawLoadingCallback draw_loading_callback);
	~Server();
	Server(const Server&) = delete;
	Server& operator=(const Server&) = delete;

	// Map 0 starts a new game: map 1 with its cutscene.
	bool ChangeMap(uint32_t map_number, uint32_t difficulty, GameMode game_mode, bool play_cutscene);
	void StopMap();
	void DisconnectAllClients();

	void Loop(bool paused);

	// The handler of the current player's messages.
	void ProcessPlayerMove(const Messages::PlayerMove& message);

	void Save(SaveLoadBuffer& buffer);
	bool Load(const SaveLoadBuffer& buffer, uint32_t& buffer_pos);

	// Called by the map when its exit is reached; the level changes after the loop's steps.
	void OnMapEnd();

	// For the host and for tests.
	const Map* GetMap() const { return map_.get(); }
	size_t GetConnectedPlayersCount() const { return players_.size(); }
	PlayerPtr GetConnectedPlayer(size_t index) const { return players_[index]->player; }
	uint16_t GetConnectedPlayerId(size_t index) const { return players_[index]->player_monster_id; }
	Time GetServerTime() const { return server_time_; }

private:
	struct ConnectedPlayer
	{
		ConnectedPlayer(IConnectionPtr connection, GameResourcesConstPtr resources, Time now);

		PeerConnection connection;
		PlayerPtr player;
		uint16_t player_monster_id = 0;
	};

	void AcceptNewConnections();
	void DropDisconnectedClients();
	void ReadClientsMessages();
	void RunSteps();
	void SendUpdates();
	void ProcessMapEnd();

	// MapChange, full state and a forced PlayerSpawn for one client.
	void SendMapStateToClient(ConnectedPlayer& connected_player);
	void SendForcedSpawn(ConnectedPlayer& connected_player);
	uint8_t PlayCutsceneByte() const;
	void RespawnDeadPlayer(ConnectedPlayer& connected_player);

	void RegisterCommands(CommandsProcessor& commands_processor);
	template <typename Func>
	void ForEachPlayer(const Func& func);

	GameResourcesConstPtr resources_;
	std::shared_ptr<MapLoader> map_loader_;
	IConnectionsListenerPtr connections_listener_;
	DrawLoadingCallback draw_loading_callback_;
	std::function<void()> map_end_callback_;
	CommandsMapPtr commands_;
	GameMode game_mode_ = GameMode::SinglePlayer;
	bool play_cutscene_ = false;
	MapDataConstPtr map_data_;
	std::unique_ptr<Map> map_;
	bool map_end_triggered_ = false;
	bool join_first_client_with_existing_player_ = false;
	std::vector<std::unique_ptr<ConnectedPlayer>> players_;
	ConnectedPlayer* current_player_ = nullptr;
	Time last_tick_;
	Time server_time_; // game time: advances only with steps
	ServerSteps steps_;
	bool noclip_ = false;
	bool chojin_ = false;
};

} // namespace Varkhold
