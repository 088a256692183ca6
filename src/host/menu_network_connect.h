#pragma once

#include "host/menu_base.h"
#include "host/menu_text_field.h"

#include <array>

namespace Varkhold
{

class HostCommands;

// "Join setup": server address and port, the local ports, and the connect button.
class NetworkConnectMenu final : public MenuBase
{
public:
	static constexpr uint32_t c_rows = 5;
	static constexpr uint32_t c_fields = 4;
	static constexpr uint32_t c_connect_row = 4;
	static constexpr size_t c_field_max_length = 19;

	NetworkConnectMenu(MenuBase* parent, const std::shared_ptr<Sound::SoundEngine>& sound_engine, HostCommands& host_commands);

	void Draw(IMenuDrawer& menu_drawer, ITextDrawer& text_drawer) override;
	MenuBase* ProcessEvent(const SystemEvent& event) override;

private:
	MenuBase* Connect();

	HostCommands& host_commands_;
	uint32_t current_row_ = 0;
	// Server address, server port, local UDP port, local TCP port.
	std::array<MenuTextField, c_fields> fields_;
};

} // namespace Varkhold
