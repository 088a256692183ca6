/*
 * Saves and loads single-player games. On save, the server writes its part into a buffer, the
 * client appends its own and fills the comment, and the file stores both. Loading reads the parts
 * in the same order, with position tracking the offset. The slot methods turn slot numbers into
 * file names, and GetSaveComments reads the comment of every slot.
 */
#include "host/host.h"

#include "client/client.h"
#include "common/log.h"
#include "common/save_file.h"
#include "server/server.h"

namespace Varkhold
{

void Host::DoSave(const char* const file_name)
{
	// Saving needs a running single-player game with both a server and a client.
	if (server_ == nullptr || client_ == nullptr || !single_player_game_running_)
	{
		Log::Info("Can not save now");
		return;
	}

	Log::Info("Save game");
	SaveLoadBuffer buffer;
	SaveComment comment{};
	server_->Save(buffer);
	const bool server_part_written = !buffer.empty();
	// A save without either part could never be loaded: write none.
	if (!server_part_written || !client_->Save(buffer, comment))
	{
		Log::Info("Can not save now");
		return;
	}

	if (SaveData(file_name, comment, buffer))
		Log::Info("Game saved");
}

void Host::DoLoad(const char* const file_name)
{
	Log::Info("Load game");
	SaveLoadBuffer buffer;
	// The file is read before the current game is ended, so a missing or unreadable save leaves
	// the running game as it was.
	if (!LoadData(file_name, buffer))
	{
		Log::Info("Loading failed");
		return;
	}

	EnsureClient();
	EnsureServer();
	EnsureLoopbackBuffer();
	DoDisconnect();

	uint32_t position = 0;
	// A failed server load leaves the host disconnected, because the old game has already ended.
	if (!server_->Load(buffer, position))
	{
		Log::Info("Loading failed");
		return;
	}
	// A missing or damaged client part keeps the client's defaults; the game still runs.
	client_->Load(buffer, position);

	JoinLoopbackPair();
	SetWindowTitle(" - singleplayer");
	single_player_game_running_ = true;
	Log::Info("Game loaded");
}

void Host::SaveGame(const uint8_t slot)
{
	char file_name[64];
	GetSaveFileNameForSlot(slot, file_name, sizeof(file_name));
	DoSave(file_name);
}

void Host::LoadGame(const uint8_t slot)
{
	char file_name[64];
	GetSaveFileNameForSlot(slot, file_name, sizeof(file_name));
	DoLoad(file_name);
}

void Host::GetSaveComments(SaveComment (&out_comments)[10])
{
	for (unsigned slot = 0; slot < 10; ++slot)
	{
		char file_name[32];
		GetSaveFileNameForSlot(slot, file_name, sizeof(file_name));
		out_comments[slot] = SaveComment{};
		// A missing or unreadable slot gets an empty comment string.
		if (!GetSaveComment(file_name, out_comments[slot]))
			out_comments[slot][0] = '\0';
	}
}

} // namespace Varkhold
