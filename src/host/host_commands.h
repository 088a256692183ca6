#pragma once

#include "common/save_stream.h"
#include "server/game_mode.h"

#include <cstdint>

namespace Varkhold
{

class Settings;
class SystemWindow;

// What the host offers its menus and console: games, saves and the video restart.
class HostCommands
{
public:
	virtual ~HostCommands() = default;

	virtual Settings& GetSettings() = 0;
	// None before the window exists.
	virtual SystemWindow* GetSystemWindow() = 0;

	virtual void Quit() = 0;
	// difficulty: placement flags, 1 easy, 2 normal, 4 hard.
	virtual void NewGame(uint32_t difficulty) = 0;
	virtual void Connect(const char* server_address, uint16_t local_udp_port, uint16_t local_tcp_port) = 0;
	virtual void StartServer(uint32_t map_number, uint32_t difficulty, GameMode game_mode, bool dedicated,
		uint16_t tcp_port, uint16_t first_udp_port) = 0;

	virtual void GetSaveComments(SaveComment (&out_comments)[10]) = 0;
	virtual bool IsSingleplayerGameRunning() const = 0;
	// slot: 0 to 9.
	virtual void SaveGame(uint8_t slot) = 0;
	virtual void LoadGame(uint8_t slot) = 0;

	virtual void VidRestart() = 0;
};

} // namespace Varkhold
