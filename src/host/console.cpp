/*
 * Drop-down console that receives every log line through the listener set in the constructor,
 * which the destructor removes. It keeps the newest c_max_lines of those lines, edits an input
 * line from system events, and runs entered lines through the commands processor. Entered lines go
 * into a history ring that Up and Down walk backwards from the newest. Draw slides the console by
 * wall time and speed, then prints the input line at the console's lower edge and the log lines
 * above it, newest first.
 */
#include "host/console.h"

#include "common/commands_processor.h"
#include "common/log.h"

#include <algorithm>
#include <cmath>

namespace Varkhold
{

namespace
{

constexpr uint32_t c_scroll_step = 3;
constexpr ITextDrawer::FontColor c_text_color = ITextDrawer::FontColor::Color0;
constexpr ITextDrawer::FontColor c_input_color = ITextDrawer::FontColor::Color2;

} // namespace

Console::Console(CommandsProcessor& commands_processor, SharedDrawersPtr shared_drawers)
	: commands_processor_(commands_processor)
	, shared_drawers_(std::move(shared_drawers))
	, last_draw_time_(Time::CurrentTime())
{
	Log::SetLogListener([this](std::string line) { LogCallback(std::move(line)); });
}

Console::~Console()
{
	Log::SetLogListener({});
}

void Console::LogCallback(std::string line)
{
	lines_.push_back(std::move(line));
	if (lines_.size() > c_max_lines)
		lines_.pop_front();
	// Any new line jumps the view back to the newest.
	scroll_ = 0;
}

bool Console::IsActive() const
{
	return position_ > 0.0f;
}

void Console::Toggle()
{
	// Position moves by speed per second within 0..1, so a full open or close takes one second;
	// toggling mid-slide reverses direction.
	speed_ = speed_ <= 0.0f ? 1.0f : -1.0f;
}

void Console::ProcessEvents(const SystemEvents& events)
{
	for (const SystemEvent& event : events)
	{
		if (event.type == SystemEvent::Type::CharInput)
		{
			// The console key opens and closes; it is never typed.
			const char c = event.event.char_input.ch;
			if (c != '`' && input_line_.size() < c_max_input_length)
				input_line_.push_back(c);
		}
		else if (event.type == SystemEvent::Type::Key && event.event.key.pressed)
			ProcessKey(event.event.key.key_code);
	}
}

void Console::ProcessKey(KeyCode key)
{
	switch (key)
	{
	case KeyCode::Escape:
		Toggle();
		break;
	case KeyCode::Enter:
		ProcessEnter();
		break;
	case KeyCode::Backspace:
		if (!input_line_.empty())
			input_line_.pop_back();
		break;
	case KeyCode::Tab:
		SetInputLine(commands_processor_.TryCompleteCommand(input_line_.c_str()));
		break;
	case KeyCode::PageUp:
		// Scrolling stops at the number of lines, so the view cannot go past the oldest.
		scroll_ = std::min(uint32_t(lines_.size()), scroll_ + c_scroll_step);
		break;
	case KeyCode::PageDown:
		scroll_ = scroll_ <= c_scroll_step ? 0 : scroll_ - c_scroll_step;
		break;
	case KeyCode::Up:
		HistoryUp();
		break;
	case KeyCode::Down:
		HistoryDown();
		break;
	default:
		break;
	}
}

void Console::ProcessEnter()
{
	scroll_ = 0;
	// Copied: logging reaches LogCallback, and the command may log too.
	const std::string line = input_line_;
	// Echoes the typed line into the log, so it appears in the console. An empty line is echoed
	// but neither stored nor run.
	Log::Info(line);
	if (!line.empty())
	{
		// WriteHistory reads input_line_, so it must run before the clear below.
		WriteHistory();
		commands_processor_.ProcessCommand(line.c_str());
	}
	input_line_.clear();
}

void Console::HistoryUp()
{
	if (history_count_ == 0)
		return;
	// history_position_ counts back from the newest, where 1 is the newest. With a ring size of 10
	// and 12 entries, position 1 reads index (12 - 1) % 10 = 1, the slot written last.
	if (history_position_ < history_count_ && history_position_ < c_history_size)
		++history_position_;
	CopyLineFromHistory();
}

void Console::HistoryDown()
{
	// Stepping down past the newest entry clears the input.
	if (history_position_ <= 1)
	{
		history_position_ = 0;
		input_line_.clear();
		return;
	}
	--history_position_;
	CopyLineFromHistory();
}

void Console::CopyLineFromHistory()
{
	SetInputLine(history_[(history_count_ - history_position_) % c_history_size]);
}

void Console::WriteHistory()
{
	history_[history_next_] = input_line_;
	history_position_ = 0;
	++history_count_;
	history_next_ = (history_next_ + 1) % c_history_size;
}

void Console::SetInputLine(std::string line)
{
	if (line.size() > c_max_input_length)
		line.resize(c_max_input_length);
	input_line_ = std::move(line);
}

void Console::Draw()
{
	const Time now = Time::CurrentTime();
	position_ += (now - last_draw_time_).ToSeconds() * speed_;
	last_draw_time_ = now;
	// Clamping stops the slide at fully closed or fully open.
	position_ = std::clamp(position_, 0.0f, 1.0f);
	if (position_ <= 0.0f)
		return;

	IMenuDrawer& menu_drawer = shared_drawers_->GetMenu();
	ITextDrawer& text_drawer = shared_drawers_->GetText();
	menu_drawer.DrawConsoleBackground(position_);

	const uint32_t scale = menu_drawer.GetConsoleScale();
	const int s = int(scale);
	const int line_height = int(text_drawer.GetLineHeight());
	const int viewport_height = int(menu_drawer.GetViewportSize().height);
	const int x = 5 * s;
	const auto print = [&](int y, const char* text, ITextDrawer::FontColor color)
	{
		text_drawer.Print(x, y, text, scale, color, ITextDrawer::Alignment::Left);
	};

	// The input line sits one line and a margin above the console's edge, which is half the
	// viewport times position. With a viewport of 480, position 1, line height 8 and scale 1, that
	// is 240 - 8 - 4 = 228.
	int y = int(float(viewport_height / 2) * position_ - float(line_height * s)) - 4 * s;
	// The cursor blinks with a period of 2/3 s.
	const double now_seconds = double(now.ToInternalRepresentation()) / double(Time::c_units_per_second);
	// floor(t * 3) changes every 1/3 s, and odd values show the cursor.
	const bool cursor_shown = (int64_t(std::floor(now_seconds * 3.0)) & 1) != 0;
	const std::string input_text = ">" + input_line_ + (cursor_shown ? "_" : "");
	print(y, input_text.c_str(), c_input_color);
	y -= s * (line_height + 2);

	// A row of marks shows that newer lines are scrolled out of view.
	if (scroll_ > 0)
	{
		std::string marks;
		for (int i = 0; i < 24; ++i)
			marks += "  ^  ";
		print(y, marks.c_str(), c_text_color);
		y -= line_height * s;
	}

	// Skips the newest scroll_ lines, then prints older ones upwards until y passes one line above
	// the top.
	const size_t hidden = std::min<size_t>(scroll_, lines_.size());
	for (size_t i = lines_.size() - hidden; i > 0 && y >= -(line_height * s); --i)
	{
		print(y, lines_[i - 1].c_str(), c_text_color);
		y -= line_height * s;
	}
}

} // namespace Varkhold
