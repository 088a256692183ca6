/*
 * Runs a real Server end to end over in-memory loopback buffers, with a test clock and captured
 * log lines. Each test creates the server and may change map. It then opens clients with Connect,
 * which only queues a connection; the server takes it up in the next Frame. Frame moves the clock,
 * runs one server loop and has every client drain both channels into cumulative and per-frame
 * buffers. Assertions parse those bytes with MessageIds and FindLast, which step over whole
 * messages by c_message_sizes, and compare them with server state and the log.
 */
#include "server/server.h"

#include "common/commands_processor.h"
#include "common/log.h"
#include "common/settings.h"
#include "net/loopback_buffer.h"
#include "common/math_utils.h"
#include "net/message_encoding.h"
#include "resources/map_loader.h"
#include "resources/vfs.h"
#include "sample_data/sample_data.h"
#include "server/map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace Varkhold
{
namespace
{

// Hands out the server ends of several loopback buffers, as the host's
// listener proxy does for its one buffer and the network listener.
class LoopbacksListener final : public IConnectionsListener
{
public:
	// Scans the buffers in the order they were added and returns the first pending connection, so
	// clients are accepted in Connect order; nullptr means none waits. Each handed-out end is kept
	// so tests can ask later whether the server dropped it.
	IConnectionPtr GetNewConnection() override
	{
		for (const std::shared_ptr<LoopbackBuffer>& buffer : buffers)
			if (IConnectionPtr connection = buffer->GetNewConnection())
			{
				handed_out.push_back(connection);
				return connection;
			}
		return nullptr;
	}
	std::vector<std::shared_ptr<LoopbackBuffer>> buffers;
	std::vector<IConnectionPtr> handed_out; // the server ends, in order
};

// The client end of one loopback buffer: collects what the server sends and
// sends scripted moves.
struct TestClient
{
	// Registers the buffer and asks to connect at once; nothing reaches the server until its next
	// loop polls the listener.
	explicit TestClient(LoopbacksListener& listener)
	{
		buffer = std::make_shared<LoopbackBuffer>();
		listener.buffers.push_back(buffer);
		buffer->RequestConnect();
		connection = buffer->GetClientSideConnection();
	}

	// Reads everything waiting; returns the reliable and unreliable bytes of this read.
	void Receive()
	{
		// Reads go on in 4096-byte chunks until one returns 0, so a call drains a channel of any
		// size.
		uint8_t chunk[4096];
		// The _new buffers hold only this call's bytes, which is one Frame, while reliable and
		// unreliable keep everything since the client was made.
		reliable_new.clear();
		unreliable_new.clear();
		while (const unsigned n = connection->ReadRealiableData(chunk, sizeof(chunk)))
			reliable_new.insert(reliable_new.end(), chunk, chunk + n);
		while (const unsigned n = connection->ReadUnrealiableData(chunk, sizeof(chunk)))
			unreliable_new.insert(unreliable_new.end(), chunk, chunk + n);
		reliable.insert(reliable.end(), reliable_new.begin(), reliable_new.end());
		unreliable.insert(unreliable.end(), unreliable_new.begin(), unreliable_new.end());
	}

	void SendMove(float direction, float acceleration, uint8_t flags = 0)
	{
		Messages::PlayerMove move;
		// View and move direction get the same angle; in these tests 0 walks east, towards growing
		// x, and c_pi the opposite way.
		move.view_direction = AngleToMessageAngle(direction);
		move.move_direction = AngleToMessageAngle(direction);
		move.acceleration = FractionToByte(acceleration, c_move_acceleration_fraction_factor);
		move.flags = flags;
		// The raw struct goes out as one unreliable packet.
		connection->SendUnreliablePacket(reinterpret_cast<const uint8_t*>(&move), sizeof(move));
	}

	std::shared_ptr<LoopbackBuffer> buffer;
	IConnectionPtr connection;
	std::vector<uint8_t> reliable, unreliable, reliable_new, unreliable_new;
};

// The ids of a byte stream of whole messages.
std::vector<MessageId> MessageIds(const std::vector<uint8_t>& bytes)
{
	std::vector<MessageId> ids;
	// Each step reads an id byte and jumps by that id's size: a MapChange at offset 0 moves the
	// offset to c_message_sizes of MapChange, where the next id is read.
	for (size_t offset = 0; offset < bytes.size();)
	{
		const uint8_t id = bytes[offset];
		if (!IsValidMessageId(id))
		{
			ADD_FAILURE() << "invalid message id " << int(id) << " at " << offset;
			break;
		}
		ids.push_back(MessageId(id));
		offset += c_message_sizes[id];
	}
	return ids;
}

// The last message of a kind in a byte stream.
template <typename Record>
bool FindLast(const std::vector<uint8_t>& bytes, Record& out)
{
	bool found = false;
	// Every match overwrites out, so the last one wins; with no match out is left as it was and
	// false is returned.
	for (size_t offset = 0; offset < bytes.size(); offset += c_message_sizes[bytes[offset]])
		if (bytes[offset] == uint8_t(Record::c_id))
		{
			// memcpy copies from any byte offset into the aligned record.
			std::memcpy(&out, bytes.data() + offset, sizeof(Record));
			found = true;
		}
	return found;
}

class ServerE2E : public ::testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		// Built once per suite and shared by all its tests.
		archive_bytes_ = new std::vector<uint8_t>(SampleData::BuildArchive());
	}
	static void TearDownTestSuite()
	{
		delete archive_bytes_;
		archive_bytes_ = nullptr;
	}

	void SetUp() override
	{
		// Server time moves only when a test changes now_, which keeps frames exact and runs
		// repeatable.
		Time::SetClock([this] { return now_; });
		{
			// Written to disk because the Vfs below opens the archive by file name.
			std::FILE* file = std::fopen("DRK.BIN", "wb");
			ASSERT_NE(nullptr, file);
			std::fwrite(archive_bytes_->data(), 1, archive_bytes_->size(), file);
			std::fclose(file);
		}
		auto vfs = std::make_shared<Vfs>("DRK.BIN", nullptr);
		resources_ = LoadGameResources(vfs);
		map_loader_ = std::make_shared<MapLoader>(vfs);
		// Every line is kept so Logged can look for exact messages.
		Log::SetLogListener([this](std::string line) { log_.push_back(std::move(line)); });
	}

	void TearDown() override
	{
		// The server is destroyed while the test clock is still set; only then is the default
		// clock restored.
		server_.reset();
		Time::SetClock({});
	}

	void MakeServer()
	{
		server_ = std::make_unique<Server>(commands_processor_, resources_, map_loader_, listener_, DrawLoadingCallback());
	}

	// One frame of the host: the clock moves, the server loops, the clients read.
	void Frame(int64_t units = 200)
	{
		// As 60 units are 0.006 s, the default 200 units are 0.02 s.
		now_ += Time::FromInternalRepresentation(units);
		server_->Loop(false);
		for (TestClient* client : clients_)
			client->Receive();
	}

	TestClient& Connect()
	{
		// The unique_ptr keeps each client at a fixed address, so the returned reference and the
		// pointer in clients_ stay valid as more clients are added.
		owned_clients_.push_back(std::make_unique<TestClient>(*listener_));
		clients_.push_back(owned_clients_.back().get());
		return *owned_clients_.back();
	}

	bool Logged(const std::string& line) const { return std::find(log_.begin(), log_.end(), line) != log_.end(); }

	Vec3 LastPosition(const TestClient& client) const
	{
		Messages::PlayerPosition position;
		// Looks only at the latest frame's unreliable bytes, so a frame without a position message
		// fails here.
		EXPECT_TRUE(FindLast(client.unreliable_new, position));
		return MessagePositionToPosition(position.position);
	}

	static std::vector<uint8_t>* archive_bytes_;
	Time now_ = Time::FromSeconds(100);
	GameResourcesConstPtr resources_;
	std::shared_ptr<MapLoader> map_loader_;
	// Must stay declared before commands_processor_, which takes it in its constructor, because
	// members are built in declaration order.
	Settings settings_{"Varkhold.cfg"};
	CommandsProcessor commands_processor_{settings_};
	// Passed to the server, which polls it for connections; Connect adds buffers to it.
	std::shared_ptr<LoopbacksListener> listener_ = std::make_shared<LoopbacksListener>();
	std::unique_ptr<Server> server_;
	std::vector<std::unique_ptr<TestClient>> owned_clients_;
	std::vector<TestClient*> clients_;
	std::vector<std::string> log_;
};

std::vector<uint8_t>* ServerE2E::archive_bytes_ = nullptr;

TEST_F(ServerE2E, JoinBurstIsMapChangeMonsterBirthsPlayerSpawn)
{
	MakeServer();
	// true asks for the cutscene, which MapChange carries as play_cutscene 1.
	ASSERT_TRUE(server_->ChangeMap(1, c_difficulty_normal, GameMode::SinglePlayer, true));
	TestClient& client = Connect();
	Frame();
	EXPECT_TRUE(Logged("Client \"loopback\" connected to server"));

	// The whole reliable stream after one frame: with three monsters it is MapChange at ids[0],
	// MonsterBirth at ids[1] to ids[3], PlayerSpawn at ids[4].
	const std::vector<MessageId> ids = MessageIds(client.reliable);
	const size_t actors = server_->GetMap()->GetMonsters().size();
	ASSERT_GE(actors, 2u) << "the sample level has monsters";
	ASSERT_GE(ids.size(), actors + 2);
	EXPECT_EQ(MessageId::MapChange, ids[0]);
	for (size_t i = 1; i <= actors; ++i)
		EXPECT_EQ(MessageId::MonsterBirth, ids[i]) << i;
	EXPECT_EQ(MessageId::PlayerSpawn, ids[actors + 1]);

	Messages::MapChange map_change;
	// MapChange is the first message, so it is copied from offset 0.
	std::memcpy(&map_change, client.reliable.data(), sizeof(map_change));
	EXPECT_EQ(1u, uint32_t(map_change.map_number));
	EXPECT_EQ(1, int(map_change.play_cutscene));

	Messages::PlayerSpawn spawn;
	ASSERT_TRUE(FindLast(client.reliable, spawn));
	EXPECT_EQ(server_->GetConnectedPlayerId(0), uint16_t(spawn.player_monster_id));
	EXPECT_GE(int(spawn.player_monster_id), 2);
	const Vec3 position = MessagePositionToPosition(spawn.position);
	EXPECT_FLOAT_EQ(3.5f, position.x) << "the start with the lowest number";
	EXPECT_FLOAT_EQ(3.5f, position.y);
}

TEST_F(ServerE2E, WithoutMapAClientGetsOnlyASpawnWithIdZero)
{
	MakeServer();
	TestClient& client = Connect();
	Frame();
	// With no map loaded the stream holds a single PlayerSpawn whose id is 0.
	const std::vector<MessageId> ids = MessageIds(client.reliable);
	ASSERT_EQ(1u, ids.size());
	Messages::PlayerSpawn spawn;
	ASSERT_TRUE(FindLast(client.reliable, spawn));
	EXPECT_EQ(0, int(spawn.player_monster_id));
}

TEST_F(ServerE2E, ScriptedMovesWalkThePlayerForwardUntilTheColumn)
{
	MakeServer();
	ASSERT_TRUE(server_->ChangeMap(1, c_difficulty_normal, GameMode::SinglePlayer, false));
	TestClient& client = Connect();
	Frame();
	const Vec3 start = LastPosition(client);

	// Half a second east.
	for (int i = 0; i < 25; ++i)
	{
		// 25 frames of 200 units make 0.5 s, in which more than 1.5 units are expected.
		client.SendMove(0.0f, 1.0f);
		Frame();
	}
	const Vec3 walked = LastPosition(client);
	EXPECT_GT(walked.x, start.x + 1.5f);
	EXPECT_NEAR(start.y, walked.y, 0.01f);
	EXPECT_NEAR(0.0f, walked.z, 0.01f);

	// The column at (6.5, 3.5) with radius 0.25 stops the walk.
	for (int i = 0; i < 100; ++i)
	{
		client.SendMove(0.0f, 1.0f);
		Frame();
	}
	const Vec3 stopped = LastPosition(client);
	// The walk ends where the player's circle meets the column's: x = 6.5 - 0.25 -
	// c_player_radius, within 0.02.
	EXPECT_NEAR(6.5f - 0.25f - MonsterBase::c_player_radius, stopped.x, 0.02f);
}

TEST_F(ServerE2E, JumpLeavesTheFloorAndLands)
{
	MakeServer();
	ASSERT_TRUE(server_->ChangeMap(1, c_difficulty_normal, GameMode::SinglePlayer, false));
	TestClient& client = Connect();
	Frame();
	Frame();

	// The jump bit is sent for one frame only, then cleared for the 50 frames (1 s) that follow.
	client.SendMove(0.0f, 0.0f, Messages::PlayerMove::c_flag_jump);
	Frame();
	client.SendMove(0.0f, 0.0f);
	float highest = 0.0f;
	for (int i = 0; i < 50; ++i)
	{
		Frame();
		highest = std::max(highest, LastPosition(client).z);
	}
	EXPECT_GT(highest, 0.3f) << "2.9 units/s up against 9.8 units/s^2";
	EXPECT_NEAR(0.0f, LastPosition(client).z, 0.01f);
}

TEST_F(ServerE2E, ThreeClientsTheMiddleOneLeaves)
{
	MakeServer();
	ASSERT_TRUE(server_->ChangeMap(1, c_difficulty_normal, GameMode::Cooperative, false));
	TestClient& a = Connect();
	TestClient& b = Connect();
	TestClient& c = Connect();
	Frame();
	ASSERT_EQ(3u, server_->GetConnectedPlayersCount());
	// Index 1 is b, since connections are accepted in Connect order.
	const uint16_t b_id = server_->GetConnectedPlayerId(1);

	// Requested from b's side; the server notices in the next loop.
	b.buffer->RequestDisconnect();
	Frame();
	EXPECT_TRUE(Logged("Client \"loopback\" disconnected from server"));
	ASSERT_EQ(2u, server_->GetConnectedPlayersCount());
	EXPECT_EQ(2u, server_->GetMap()->GetPlayers().size());
	EXPECT_EQ(0u, server_->GetMap()->GetPlayers().count(b_id));

	// a and c each get b's MonsterDeath in that same frame.
	for (TestClient* client : {&a, &c})
	{
		Messages::MonsterDeath death;
		ASSERT_TRUE(FindLast(client->reliable_new, death));
		EXPECT_EQ(b_id, uint16_t(death.monster_id));
	}

	// The others still play.
	a.SendMove(0.0f, 1.0f);
	c.SendMove(c_pi, 1.0f);
	Frame();
	EXPECT_FALSE(a.unreliable_new.empty());
	EXPECT_FALSE(c.unreliable_new.empty());
}

TEST_F(ServerE2E, PlayersPastTheLimitAreTurnedAwayUnseen)
{
	MakeServer();
	ASSERT_TRUE(server_->ChangeMap(1, c_difficulty_normal, GameMode::Cooperative, false));
	for (size_t i = 0; i < Server::c_max_connected_players; ++i)
		Connect();
	Frame();
	ASSERT_EQ(Server::c_max_connected_players, server_->GetConnectedPlayersCount());

	TestClient& extra = Connect();
	Frame();
	// Refused in the loop that sees it: its server end is disconnected and it never receives a
	// byte.
	EXPECT_TRUE(Logged("Client \"loopback\" refused: the server is full"));
	EXPECT_TRUE(listener_->handed_out.back()->IsDisconnected());
	EXPECT_EQ(Server::c_max_connected_players, server_->GetConnectedPlayersCount());
	EXPECT_EQ(Server::c_max_connected_players, server_->GetMap()->GetPlayers().size());
	EXPECT_TRUE(extra.reliable.empty());
	EXPECT_TRUE(extra.unreliable.empty());
	// The refused join sends no MonsterBirth to those already playing.
	for (size_t i = 0; i < Server::c_max_connected_players; ++i)
	{
		const std::vector<MessageId> ids = MessageIds(clients_[i]->reliable_new);
		EXPECT_EQ(ids.end(), std::find(ids.begin(), ids.end(), MessageId::MonsterBirth)) << i;
	}

	// A freed place takes the next one.
	clients_.front()->buffer->RequestDisconnect();
	Frame();
	Connect();
	Frame();
	EXPECT_EQ(Server::c_max_connected_players, server_->GetConnectedPlayersCount());
	EXPECT_FALSE(listener_->handed_out.back()->IsDisconnected());
	const std::vector<MessageId> seen = MessageIds(clients_[1]->reliable_new);
	EXPECT_NE(seen.end(), std::find(seen.begin(), seen.end(), MessageId::MonsterBirth)) << "a join the others do see";
}

TEST_F(ServerE2E, BrokenMessageStreamDropsOnlyThatClient)
{
	MakeServer();
	ASSERT_TRUE(server_->ChangeMap(1, c_difficulty_normal, GameMode::Cooperative, false));
	TestClient& good = Connect();
	TestClient& bad = Connect();
	Frame();

	// Bytes that do not form a valid message stream.
	const uint8_t garbage[] = {40, 1, 2, 3};
	bad.connection->SendUnreliablePacket(garbage, sizeof(garbage));
	good.SendMove(0.0f, 1.0f);
	Frame();
	Frame();
	// Only the sender of the broken stream is dropped; the good client still gets unreliable
	// updates.
	EXPECT_TRUE(Logged("Messages from client \"loopback\" was broken"));
	ASSERT_EQ(1u, server_->GetConnectedPlayersCount());
	EXPECT_EQ(1u, server_->GetMap()->GetPlayers().size());
	EXPECT_FALSE(good.unreliable_new.empty());
}

TEST_F(ServerE2E, CheatsAffectOnlyConnectedPlayers)
{
	MakeServer();
	ASSERT_TRUE(server_->ChangeMap(1, c_difficulty_normal, GameMode::Cooperative, false));
	Connect();
	TestClient& leaving = Connect();
	Frame();
	// Kept to show that the cheats below skip a player who is no longer connected.
	const PlayerPtr gone = server_->GetConnectedPlayer(1);
	leaving.buffer->RequestDisconnect();
	Frame();
	ASSERT_EQ(1u, server_->GetConnectedPlayersCount());
	const PlayerPtr stays = server_->GetConnectedPlayer(0);

	// Each command acts on the players connected when it runs.
	commands_processor_.ProcessCommand("weapon");
	commands_processor_.ProcessCommand("armor");
	commands_processor_.ProcessCommand("keys");
	// A toggle: this call turns it on and the later one off; while on, health reads 200.
	commands_processor_.ProcessCommand("chojin");
	EXPECT_TRUE(Logged("weapons added"));
	EXPECT_TRUE(Logged("armor added"));
	EXPECT_TRUE(Logged("give all keys"));
	EXPECT_TRUE(Logged("chojin mode on"));
	EXPECT_TRUE(stays->HasWeapon(5));
	EXPECT_EQ(200, stays->Armor());
	EXPECT_EQ(200, stays->Health());
	EXPECT_TRUE(stays->HasRedKey() && stays->HasGreenKey() && stays->HasBlueKey());
	EXPECT_FALSE(gone->HasWeapon(5));
	EXPECT_EQ(0, gone->Armor());

	// A player who joins later starts without the toggles.
	Connect();
	Frame();
	ASSERT_EQ(2u, server_->GetConnectedPlayersCount());
	// The newcomer has the normal 100 health although chojin is still on.
	EXPECT_EQ(100, server_->GetConnectedPlayer(1)->Health());

	commands_processor_.ProcessCommand("noclip");
	EXPECT_TRUE(Logged("noclip on"));
	EXPECT_TRUE(server_->GetConnectedPlayer(0)->IsNoclip());
	EXPECT_TRUE(server_->GetConnectedPlayer(1)->IsNoclip());
	commands_processor_.ProcessCommand("chojin");
	EXPECT_TRUE(Logged("chojin mode off"));

	// The server registers these commands, so once it is destroyed ammo is unknown.
	server_.reset();
	log_.clear();
	commands_processor_.ProcessCommand("ammo");
	EXPECT_TRUE(Logged("ammo: command not found")) << "the commands go with the server";
}

TEST_F(ServerE2E, PausedLoopsNeverReachTheGameTime)
{
	MakeServer();
	ASSERT_TRUE(server_->ChangeMap(1, c_difficulty_normal, GameMode::SinglePlayer, false));
	Frame(300);
	const Time before = server_->GetServerTime();
	// The 5 s spent in a paused loop are dropped: the next 300-unit frame adds exactly 300 units
	// of game time.
	now_ += Time::FromSeconds(5);
	server_->Loop(true);
	Frame(300);
	EXPECT_EQ(before + Time::FromInternalRepresentation(300), server_->GetServerTime());
}

TEST_F(ServerE2E, ShortLoopsStepNothingButStillSend)
{
	MakeServer();
	ASSERT_TRUE(server_->ChangeMap(1, c_difficulty_normal, GameMode::SinglePlayer, false));
	TestClient& client = Connect();
	Frame(300);
	const Time before = server_->GetServerTime();
	// 30 units are too few for a step, yet the client still gets a position message.
	Frame(30);
	EXPECT_EQ(before, server_->GetServerTime());
	Messages::PlayerPosition position;
	EXPECT_TRUE(FindLast(client.unreliable_new, position)) << "the per-client messages go out all the same";
	// The two 30-unit frames add up to 60 units, taken as one step.
	Frame(30);
	EXPECT_EQ(before + Time::FromInternalRepresentation(60), server_->GetServerTime()) << "one step of 0.006 s";
}

TEST_F(ServerE2E, ChangeMapZeroIsMapOneWithCutsceneAndBadMapKeepsTheOld)
{
	MakeServer();
	// Map 0 loads map 1 and sets the cutscene flag although false was passed.
	ASSERT_TRUE(server_->ChangeMap(0, c_difficulty_easy, GameMode::SinglePlayer, false));
	TestClient& client = Connect();
	Frame();
	Messages::MapChange map_change;
	ASSERT_TRUE(FindLast(client.reliable, map_change));
	EXPECT_EQ(1u, uint32_t(map_change.map_number));
	EXPECT_EQ(1, int(map_change.play_cutscene));

	const Map* map = server_->GetMap();
	// A map that cannot load leaves the current map object in place.
	EXPECT_FALSE(server_->ChangeMap(57, c_difficulty_easy, GameMode::SinglePlayer, false));
	EXPECT_TRUE(Logged("Can not load map 57"));
	EXPECT_EQ(map, server_->GetMap());
}


TEST_F(ServerE2E, SameScriptGivesIdenticalBytes)
{
	std::vector<uint8_t> runs[2];
	for (std::vector<uint8_t>& run : runs)
	{
		// Each run resets the clock, clients and listener buffers so both start from the same
		// state.
		now_ = Time::FromSeconds(100);
		owned_clients_.clear();
		clients_.clear();
		listener_->buffers.clear();
		MakeServer();
		ASSERT_TRUE(server_->ChangeMap(1, c_difficulty_hard, GameMode::SinglePlayer, false));
		TestClient& client = Connect();
		for (int i = 0; i < 120; ++i)
		{
			// Seven directions in turn; standing still every third frame, jumping every eleventh,
			// shooting every fifth; frame lengths cycle through 150, 220, 290 and 360 units.
			client.SendMove(float(i % 7) * 0.9f, i % 3 == 0 ? 0.0f : 1.0f,
				uint8_t((i % 11 == 0 ? Messages::PlayerMove::c_flag_jump : 0) | (i % 5 == 0 ? Messages::PlayerMove::c_flag_shoot : 0)));
			Frame(150 + (i % 4) * 70);
		}
		run = client.reliable;
		run.insert(run.end(), client.unreliable.begin(), client.unreliable.end());
		server_.reset();
	}
	// Over 1000 bytes, so the comparison covers real traffic.
	EXPECT_GT(runs[0].size(), 1000u);
	EXPECT_TRUE(runs[0] == runs[1]);
}

TEST_F(ServerE2E, SaveAndLoadContinueWithIdenticalBytes)
{
	// Keyed by frame number i, so frames 40 to 79 get the same moves in both runs.
	const auto script_move = [](TestClient& client, int i)
	{
		client.SendMove(float(i % 5) * 1.3f, i % 4 == 0 ? 0.0f : 1.0f,
			uint8_t(i % 9 == 0 ? Messages::PlayerMove::c_flag_jump : 0));
	};

	MakeServer();
	ASSERT_TRUE(server_->ChangeMap(1, c_difficulty_normal, GameMode::SinglePlayer, false));
	TestClient& first = Connect();
	for (int i = 0; i < 40; ++i)
	{
		script_move(first, i);
		Frame();
	}
	SaveLoadBuffer save;
	// Saved after 40 frames; the first server then plays on to frame 79 to give the reference
	// bytes.
	server_->Save(save);
	ASSERT_FALSE(save.empty());
	std::vector<uint8_t> continued;
	for (int i = 40; i < 80; ++i)
	{
		script_move(first, i);
		Frame();
		continued.insert(continued.end(), first.unreliable_new.begin(), first.unreliable_new.end());
	}
	const Vec3 saved_player_end = server_->GetConnectedPlayer(0)->Position();

	// A fresh server loads the save; the next client takes over the saved player.
	server_.reset();
	owned_clients_.clear();
	clients_.clear();
	listener_->buffers.clear();
	MakeServer();
	uint32_t position = 0;
	ASSERT_TRUE(server_->Load(save, position));
	// Load must consume the whole save.
	EXPECT_EQ(save.size(), position);
	// This client takes over the saved player instead of getting a new one.
	TestClient& second = Connect();
	std::vector<uint8_t> restored;
	for (int i = 40; i < 80; ++i)
	{
		script_move(second, i);
		Frame();
		restored.insert(restored.end(), second.unreliable_new.begin(), second.unreliable_new.end());
	}
	EXPECT_EQ(1u, server_->GetMap()->GetPlayers().size()) << "no second player was spawned";
	EXPECT_EQ(saved_player_end, server_->GetConnectedPlayer(0)->Position());
	// Identical unreliable bytes and end position show the load restored all the state the loop
	// depends on.
	EXPECT_TRUE(continued == restored);
}

TEST_F(ServerE2E, BrokenSaveIsRefused)
{
	MakeServer();
	ASSERT_TRUE(server_->ChangeMap(1, c_difficulty_normal, GameMode::SinglePlayer, false));
	SaveLoadBuffer save;
	server_->Save(save);
	// Cuts at 0, 5, half and one byte short; each shorter buffer must be refused.
	for (const size_t cut : {size_t(0), size_t(5), save.size() / 2, save.size() - 1})
	{
		SaveLoadBuffer broken(save.begin(), save.begin() + std::ptrdiff_t(cut));
		uint32_t position = 0;
		EXPECT_FALSE(server_->Load(broken, position)) << cut;
	}
}

TEST_F(ServerE2E, DeadPlayerRestartsTheLevelInASingleGame)
{
	MakeServer();
	ASSERT_TRUE(server_->ChangeMap(1, c_difficulty_normal, GameMode::SinglePlayer, false));
	TestClient& client = Connect();
	Frame();
	const PlayerPtr dead = server_->GetConnectedPlayer(0);
	const Map* old_map = server_->GetMap();
	// 1000 damage kills the player; const_cast because GetMap gives a const map while Hit takes a
	// mutable one.
	dead->Hit(1000, Vec2(), 0, const_cast<Map&>(*old_map), server_->GetConnectedPlayerId(0), server_->GetServerTime());
	// 40 frames are 0.8 s, after which the player counts as fully dead.
	for (int i = 0; i < 40; ++i)
		Frame();
	ASSERT_TRUE(dead->IsFullyDead());

	client.SendMove(0.0f, 1.0f);
	Frame();
	EXPECT_EQ(old_map, server_->GetMap()) << "a move without the shoot bit is ignored";
	EXPECT_EQ(dead, server_->GetConnectedPlayer(0));

	log_.clear();
	// With the shoot bit a dead player restarts the level: map 1 again, a new player with 100
	// health, no cutscene.
	client.SendMove(0.0f, 0.0f, Messages::PlayerMove::c_flag_shoot);
	Frame();
	EXPECT_TRUE(Logged("Changing server map to 1"));
	EXPECT_NE(dead, server_->GetConnectedPlayer(0));
	EXPECT_EQ(100, server_->GetConnectedPlayer(0)->Health());
	Messages::MapChange map_change;
	ASSERT_TRUE(FindLast(client.reliable_new, map_change));
	EXPECT_EQ(0, int(map_change.play_cutscene));
}

TEST_F(ServerE2E, DeadPlayerRespawnsAloneInACooperativeGame)
{
	MakeServer();
	ASSERT_TRUE(server_->ChangeMap(1, c_difficulty_normal, GameMode::Cooperative, false));
	TestClient& a = Connect();
	Connect();
	Frame();
	const PlayerPtr dead = server_->GetConnectedPlayer(0);
	const PlayerPtr other = server_->GetConnectedPlayer(1);
	const uint16_t dead_id = server_->GetConnectedPlayerId(0);
	const Map* map = server_->GetMap();
	// The same kill as in the single-player test, now with a second player present.
	dead->Hit(1000, Vec2(), 0, const_cast<Map&>(*map), dead_id, server_->GetServerTime());
	for (int i = 0; i < 40; ++i)
		Frame();

	// In cooperative play the shoot bit respawns only this player, under a new id, on the same
	// map.
	a.SendMove(0.0f, 0.0f, Messages::PlayerMove::c_flag_shoot);
	Frame();
	EXPECT_EQ(map, server_->GetMap()) << "the level goes on";
	EXPECT_EQ(other, server_->GetConnectedPlayer(1));
	EXPECT_NE(dead, server_->GetConnectedPlayer(0));
	const uint16_t new_id = server_->GetConnectedPlayerId(0);
	EXPECT_NE(dead_id, new_id);
	EXPECT_EQ(0u, map->GetPlayers().count(dead_id));
	EXPECT_EQ(1u, map->GetPlayers().count(new_id));
	Messages::PlayerSpawn spawn;
	ASSERT_TRUE(FindLast(a.reliable_new, spawn));
	EXPECT_EQ(new_id, uint16_t(spawn.player_monster_id));
}

TEST_F(ServerE2E, MapEndChangesToTheNextLevelAfterTheLoop)
{
	MakeServer();
	ASSERT_TRUE(server_->ChangeMap(1, c_difficulty_hard, GameMode::SinglePlayer, false));
	TestClient& client = Connect();
	Frame();
	server_->OnMapEnd();
	EXPECT_EQ(1u, server_->GetMap()->GetMapData().number) << "only a flag until the loop ends";
	Frame();
	EXPECT_EQ(2u, server_->GetMap()->GetMapData().number);
	EXPECT_EQ(c_difficulty_hard, server_->GetMap()->GetDifficulty());
	Messages::MapChange map_change;
	ASSERT_TRUE(FindLast(client.reliable_new, map_change));
	EXPECT_EQ(2u, uint32_t(map_change.map_number));
	EXPECT_EQ(1, int(map_change.play_cutscene));
}

} // namespace
} // namespace Varkhold
