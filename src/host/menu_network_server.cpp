/*
 * Sets up a server game over six rows: map number, difficulty, game type, dedicated flag and two
 * port text fields, then the start row. Typed characters go to the port field of the current row.
 * Other key presses move between rows or step the current row's value. Starting parses both ports,
 * calls the host and closes the menu by returning nullptr; a bad port keeps the page open with a
 * log message.
 */
#include "host/menu_network_server.h"

#include "common/log.h"
#include "host/host_commands.h"

#include <cstdio>

namespace Varkhold
{

namespace
{

constexpr uint32_t c_difficulties = 3;

const char* GetDifficultyName(const uint32_t difficulty)
{
	constexpr const char* c_names[c_difficulties] = {"easy", "normal", "hard"};
	// Out-of-range indices give an empty name instead of reading past the table.
	return difficulty < c_difficulties ? c_names[difficulty] : "";
}

} // namespace

NetworkCreateServerMenu::NetworkCreateServerMenu(MenuBase* const parent, const std::shared_ptr<Sound::SoundEngine>& sound_engine,
	HostCommands& host_commands)
	: MenuBase(parent, sound_engine)
	, host_commands_(host_commands)
	, tcp_port_("6666", c_port_max_length)
	, udp_port_("8000", c_port_max_length)
{
}

void NetworkCreateServerMenu::Draw(IMenuDrawer& menu_drawer, ITextDrawer& text_drawer)
{
	const MenuMeasures m = GetMenuMeasures(menu_drawer, text_drawer);
	const MenuPanel panel = DrawTextPage(menu_drawer, text_drawer, m, 210 * m.scale, int(c_rows) * m.RowStep(), "Start server");

	char map_text[16];
	// Zero-padded to two digits, so map 3 prints as "map03". Any 32-bit unsigned value fits in the
	// 16 bytes.
	std::snprintf(map_text, sizeof(map_text), "map%02u", unsigned(map_number_));
	// Indexed like the rows. Each port field is told whether its own row, 4 or 5, is current.
	const std::string values[c_start_row] = {
		map_text,
		GetDifficultyName(difficulty_),
		game_type_ == GameMode::Deathmatch ? "deathmatch" : "cooperative",
		dedicated_ ? "yes" : "no",
		tcp_port_.GetShownText(current_row_ == 4),
		udp_port_.GetShownText(current_row_ == 5),
	};
	constexpr const char* c_labels[c_start_row] = {"map:", "difficulty:", "game type:", "dedicated:", "tcp port:", "base udp port:"};
	for (uint32_t row = 0; row < c_start_row; ++row)
	{
		const int y = panel.y0 + int(row) * m.RowStep();
		PrintText(text_drawer, m, panel.x0 + 110 * m.scale, y, c_labels[row], 0, ITextDrawer::Alignment::Right);
		PrintText(text_drawer, m, panel.x0 + 120 * m.scale, y, values[row].c_str(), RowColor(row == current_row_, 2, 1),
			ITextDrawer::Alignment::Left);
	}
	PrintText(text_drawer, m, m.width / 2, panel.y0 + int(c_start_row) * m.RowStep(), "start",
		RowColor(current_row_ == c_start_row, 2, 0), ITextDrawer::Alignment::Center);
}

MenuBase* NetworkCreateServerMenu::ProcessEvent(const SystemEvent& event)
{
	// Character input is checked first and always consumed; on rows without a text field it is
	// dropped.
	if (const std::optional<char> c = GetCharInput(event))
	{
		if (MenuTextField* const field = GetCurrentField())
			field->Append(*c);
		return this;
	}
	const std::optional<KeyCode> key = GetPressedKey(event);
	if (!key)
		return this;
	// Enter on the start row starts the server. On other rows it goes to ProcessKey to step a
	// value.
	if (*key == KeyCode::Enter && current_row_ == c_start_row)
		return StartServer();
	ProcessKey(*key);
	return this;
}

void NetworkCreateServerMenu::ProcessKey(const KeyCode key)
{
	const bool left = key == KeyCode::Left;
	const bool right = key == KeyCode::Right;
	const bool enter = key == KeyCode::Enter;
	// The map stops at c_min_map and c_max_map, and difficulty wraps through its three values.
	// Game type swaps only on Left or Right, while dedicated also flips on Enter. None of these
	// value changes play a sound.
	if (key == KeyCode::Up || key == KeyCode::Down)
	{
		PlayMenuSound(MenuSound::c_move);
		current_row_ = key == KeyCode::Up ? PreviousRow(current_row_, c_rows) : NextRow(current_row_, c_rows);
	}
	else if (key == KeyCode::Backspace)
	{
		if (MenuTextField* const field = GetCurrentField())
			field->RemoveLast();
	}
	else if (current_row_ == 0 && left && map_number_ > c_min_map)
		--map_number_;
	else if (current_row_ == 0 && (right || enter) && map_number_ < c_max_map)
		++map_number_;
	else if (current_row_ == 1 && left)
		difficulty_ = PreviousRow(difficulty_, c_difficulties);
	else if (current_row_ == 1 && (right || enter))
		difficulty_ = NextRow(difficulty_, c_difficulties);
	else if (current_row_ == 2 && (left || right))
		game_type_ = game_type_ == GameMode::Cooperative ? GameMode::Deathmatch : GameMode::Cooperative;
	else if (current_row_ == 3 && (left || right || enter))
		dedicated_ = !dedicated_;
}

MenuTextField* NetworkCreateServerMenu::GetCurrentField()
{
	if (current_row_ == 4)
		return &tcp_port_;
	if (current_row_ == 5)
		return &udp_port_;
	// Rows 0 to 3 and the start row have no text field, so callers drop Backspace and typed
	// characters there.
	return nullptr;
}

MenuBase* NetworkCreateServerMenu::StartServer()
{
	PlayMenuSound(MenuSound::c_choose);
	// Letters read as 0, which gives the host's default port.
	const std::optional<uint16_t> tcp_port = ReadPortField(tcp_port_.GetText());
	const std::optional<uint16_t> udp_port = ReadPortField(udp_port_.GetText());
	if (!tcp_port || !udp_port)
	{
		Log::Info("Invalid port number");
		return this;
	}
	// The difficulty index becomes a single bit: easy (0) gives 1, normal (1) gives 2, hard (2)
	// gives 4.
	host_commands_.StartServer(map_number_, 1u << difficulty_, game_type_, dedicated_, *tcp_port, *udp_port);
	return nullptr;
}

} // namespace Varkhold
