#pragma once

#include "client/client.h"
#include "common/commands_processor.h"
#include "common/settings.h"
#include "net/loopback_buffer.h"
#include "net/peer_connection.h"
#include "recording_drawers.h"
#include "resources/game_resources.h"
#include "test_clock.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Varkhold
{
class Vfs;
class MapLoader;
namespace Sound
{
class SoundEngine;
}
}

namespace Varkhold::ClientTests
{

// The sample archive in the working directory, with its resources and levels.
struct SampleGame
{
	SampleGame();

	std::shared_ptr<Vfs> vfs;
	GameResourcesConstPtr resources;
	std::shared_ptr<MapLoader> map_loader;
};

// Collects log lines for the life of the object.
struct LogLines
{
	LogLines();
	~LogLines();
	bool Contains(const std::string& line) const;

	std::vector<std::string> lines;
};

// A Client joined to the test through the real loopback buffer: the test plays
// the server's part with the server end of the connection.
class ClientFixture
{
public:
	// Makes the client's sound engine; it may change the game's resources,
	// which the client gets afterwards. Without it the client has no sound.
	using SoundEngineMaker = std::function<std::shared_ptr<Sound::SoundEngine>(Settings&, SampleGame&)>;

	explicit ClientFixture(const SoundEngineMaker& make_sound_engine = {});
	~ClientFixture();

	Client& GetClient() { return *client; }

	template <typename Record>
	void SendReliable(const Record& message)
	{
		server->sender.SendReliableMessage(message);
	}
	template <typename Record>
	void SendUnreliable(const Record& message)
	{
		server->sender.SendUnreliableMessage(message);
		server->sender.Flush();
	}

	// One client frame with the given input.
	void Loop(const InputState& input = {}, bool paused = false) { client->Loop(input, paused); }
	void ChangeMap(uint32_t map_number);
	void SendPlayerState(const Messages::PlayerState& state);

	// The PlayerMove messages the client sent since the last call.
	std::vector<Messages::PlayerMove> ReceivedMoves();

	ScopedTestClock clock;
	Settings settings{"client_test.cfg"};
	CommandsProcessor commands{settings};
	SampleGame game;
	RecordingDrawersFactory factory;
	std::shared_ptr<SharedDrawers> shared_drawers;
	std::vector<std::pair<float, std::string>> loading_progress;
	std::shared_ptr<Sound::SoundEngine> sound_engine;
	std::unique_ptr<Client> client;
	std::shared_ptr<LoopbackBuffer> loopback;
	std::unique_ptr<PeerConnection> server;
};

InputState KeysInput(std::initializer_list<KeyCode> keys);
SystemEvent KeyPress(KeyCode key);
SystemEvent MouseMove(int dx, int dy);

} // namespace Varkhold::ClientTests
