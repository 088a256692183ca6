/*
 * Edits four text fields and, from the connect row, asks the host to join a server. Fields 2 and 3
 * must read as port numbers before anything is sent. The server address and port are joined as
 * text with no check. Success closes the menu by returning nullptr; a bad port logs a message and
 * keeps the page open.
 */
#include "host/menu_network_connect.h"

#include "common/log.h"
#include "host/host_commands.h"

namespace Varkhold
{

namespace
{

// The third field is bound as the local UDP port, the fourth as the local TCP
// port; the labels say so.
constexpr const char* c_labels[NetworkConnectMenu::c_fields] = {
	"served ip address:",
	"server tcp port:",
	"client udp port:",
	"client tcp port:",
};

} // namespace

NetworkConnectMenu::NetworkConnectMenu(MenuBase* const parent, const std::shared_ptr<Sound::SoundEngine>& sound_engine,
	HostCommands& host_commands)
	: MenuBase(parent, sound_engine)
	, host_commands_(host_commands)
	, fields_{
		  MenuTextField("127.0.0.1", c_field_max_length),
		  MenuTextField("6666", c_field_max_length),
		  MenuTextField("6667", c_field_max_length),
		  MenuTextField("9000", c_field_max_length),
	  }
{
}

void NetworkConnectMenu::Draw(IMenuDrawer& menu_drawer, ITextDrawer& text_drawer)
{
	const MenuMeasures m = GetMenuMeasures(menu_drawer, text_drawer);
	const MenuPanel panel = DrawTextPage(menu_drawer, text_drawer, m, 280 * m.scale, int(c_rows) * m.RowStep(), "Join setup");
	for (uint32_t row = 0; row < c_fields; ++row)
	{
		const int y = panel.y0 + int(row) * m.RowStep();
		const bool current = row == current_row_;
		PrintText(text_drawer, m, panel.x0 + 135 * m.scale, y, c_labels[row], 0, ITextDrawer::Alignment::Right);
		PrintText(text_drawer, m, panel.x0 + 145 * m.scale, y, fields_[row].GetShownText(current).c_str(),
			RowColor(current, 2, 1), ITextDrawer::Alignment::Left);
	}
	// The connect row is centred on the viewport, below the four fields.
	PrintText(text_drawer, m, m.width / 2, panel.y0 + int(c_connect_row) * m.RowStep(), "connect",
		RowColor(current_row_ == c_connect_row, 2, 0), ITextDrawer::Alignment::Center);
}

MenuBase* NetworkConnectMenu::ProcessEvent(const SystemEvent& event)
{
	// Key handling comes before character input, since a CharInput event has no pressed key.
	// Backspace and typed characters reach a field only while a field row is current, and Enter
	// acts only on the connect row.
	const std::optional<KeyCode> key = GetPressedKey(event);
	if (key == KeyCode::Up)
	{
		PlayMenuSound(MenuSound::c_move);
		current_row_ = PreviousRow(current_row_, c_rows);
	}
	else if (key == KeyCode::Down)
	{
		PlayMenuSound(MenuSound::c_move);
		current_row_ = NextRow(current_row_, c_rows);
	}
	else if (key == KeyCode::Backspace && current_row_ < c_fields)
		fields_[current_row_].RemoveLast();
	else if (key == KeyCode::Enter && current_row_ == c_connect_row)
		return Connect();
	else if (const std::optional<char> c = GetCharInput(event); c && current_row_ < c_fields)
		fields_[current_row_].Append(*c);
	return this;
}

MenuBase* NetworkConnectMenu::Connect()
{
	PlayMenuSound(MenuSound::c_choose);
	const std::optional<uint16_t> udp_port = ReadPortField(fields_[2].GetText());
	const std::optional<uint16_t> tcp_port = ReadPortField(fields_[3].GetText());
	if (!udp_port || !tcp_port)
	{
		// Wrapped into 16 bits these would bind some other port.
		Log::Info("Invalid port number");
		return this;
	}
	const std::string address = fields_[0].GetText() + ":" + fields_[1].GetText();
	host_commands_.Connect(address.c_str(), *udp_port, *tcp_port);
	// Returning nullptr closes the menu once the join has been requested.
	return nullptr;
}

} // namespace Varkhold
