/*
 * Test support for the client: writes the sample archive into the working directory, loads its
 * resources, and builds a Client joined to a loopback buffer whose server end the test drives.
 * Messages sent through the server's sender reach the client on its next Loop, and the PlayerMove
 * messages the client sends are read back with ReceivedMoves. Helpers build InputState values and
 * single key or mouse events.
 */
#include "client_fixture.h"

#include "common/log.h"
#include "resources/map_loader.h"
#include "resources/vfs.h"
#include "sample_data/sample_data.h"
#include "support/temp_dir.h"

#include <algorithm>

namespace Varkhold::ClientTests
{

namespace
{

const std::vector<uint8_t>& SampleArchiveBytes()
{
	// Built once per process and shared by every SampleGame.
	static const std::vector<uint8_t> bytes = SampleData::BuildArchive();
	return bytes;
}

struct MoveCollector
{
	void ProcessPlayerMove(const Messages::PlayerMove& message) { moves.push_back(message); }
	std::vector<Messages::PlayerMove> moves;
};

} // namespace

SampleGame::SampleGame()
{
	const std::vector<uint8_t>& bytes = SampleArchiveBytes();
	TestSupport::WriteStringToFile("DRK.BIN", std::string(bytes.begin(), bytes.end()));
	vfs = std::make_shared<Vfs>("DRK.BIN", nullptr);
	resources = LoadGameResources(vfs);
	map_loader = std::make_shared<MapLoader>(vfs);
}

LogLines::LogLines()
{
	// The listener captures this, so the destructor removes it before the object goes away.
	Log::SetLogListener([this](std::string line) { lines.push_back(std::move(line)); });
}

LogLines::~LogLines()
{
	Log::SetLogListener({});
}

bool LogLines::Contains(const std::string& line) const
{
	return std::find(lines.begin(), lines.end(), line) != lines.end();
}

ClientFixture::ClientFixture(const SoundEngineMaker& make_sound_engine)
	: shared_drawers(std::make_shared<SharedDrawers>(factory))
{
	// The sound engine is made before the client because the maker may change game.resources,
	// which the client then receives.
	if (make_sound_engine)
		sound_engine = make_sound_engine(settings, game);
	client = std::make_unique<Client>(
		settings, commands, game.resources, game.map_loader, factory, shared_drawers, sound_engine,
		[this](float progress, const char* caption) { loading_progress.emplace_back(progress, caption); });

	loopback = std::make_shared<LoopbackBuffer>();
	loopback->RequestConnect();
	client->SetConnection(loopback->GetClientSideConnection());
	server = std::make_unique<PeerConnection>(loopback->GetNewConnection());
}

ClientFixture::~ClientFixture()
{
	// The client goes first, before the sound engine and connection it was given.
	client.reset();
	sound_engine.reset();
	server.reset();
	loopback.reset();
}

void ClientFixture::ChangeMap(uint32_t map_number)
{
	Messages::MapChange message;
	message.map_number = map_number;
	SendReliable(message);
	// The message has an effect only once the client runs a frame.
	Loop();
}

void ClientFixture::SendPlayerState(const Messages::PlayerState& state)
{
	SendUnreliable(state);
	Loop();
}

// Extracted messages are consumed, so each call returns only the moves sent since the previous
// one.
std::vector<Messages::PlayerMove> ClientFixture::ReceivedMoves()
{
	MoveCollector collector;
	server->extractor.ProcessMessages(collector);
	return collector.moves;
}

InputState KeysInput(std::initializer_list<KeyCode> keys)
{
	// Only the listed keys are set; no mouse button is held.
	InputState state;
	for (const KeyCode key : keys)
		state.keyboard.set(size_t(key));
	return state;
}

SystemEvent KeyPress(KeyCode key)
{
	SystemEvent event;
	event.type = SystemEvent::Type::Key;
	// Modifiers are 0 and the key is pressed; the other union members stay zeroed.
	event.event.key = {key, 0, true};
	return event;
}

SystemEvent MouseMove(int dx, int dy)
{
	SystemEvent event;
	event.type = SystemEvent::Type::MouseMove;
	event.event.mouse_move = {dx, dy};
	return event;
}

} // namespace Varkhold::ClientTests
