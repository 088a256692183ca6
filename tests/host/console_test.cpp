/*
 * Drives the Console through typed characters, key events, log lines and a fake clock, then checks
 * its line buffer, input line, command history, scrolling, sliding and the text it draws. Drawing
 * goes through recording drawers that store each printed string and each console background
 * position, so a test can read back what Draw produced. The fixture replaces the global clock with
 * now_, which only Advance moves. It also registers an echo command that keeps its arguments and a
 * 70-character command used to test completion.
 */
#include "host/console.h"

#include "client/shared_drawers.h"
#include "common/commands_processor.h"
#include "common/log.h"
#include "common/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Varkhold
{

namespace
{

// One recorded Print call; the text is copied into a string, so the record does not depend on the
// caller's buffer.
struct PrintCall
{
	int x, y;
	std::string text;
	uint32_t scale;
	ITextDrawer::FontColor color;
	ITextDrawer::Alignment alignment;
};

// The factory gives this to both drawers it creates, and they hold it by reference, so it must
// outlive them.
struct Recording
{
	std::vector<PrintCall> prints;
	std::vector<float> backgrounds;
};

class RecordingText final : public ITextDrawer
{
public:
	explicit RecordingText(Recording& recording) : recording_(recording) {}
	// A line height of 9 at console scale 2 gives the 18-pixel line spacing that the drawing test
	// checks.
	uint32_t GetLineHeight() override { return 9; }
	void Print(int x, int y, const char* text, uint32_t scale, FontColor color, Alignment alignment) override
	{
		recording_.prints.push_back({x, y, text, scale, color, alignment});
	}

private:
	Recording& recording_;
};

class RecordingMenu final : public IMenuDrawer
{
public:
	explicit RecordingMenu(Recording& recording) : recording_(recording) {}
	// The drawing test's 240 pixels for a fully open console are half of this 480-pixel height.
	ViewportSize GetViewportSize() override { return {640, 480}; }
	uint32_t GetMenuScale() override { return 2; }
	uint32_t GetConsoleScale() override { return 2; }
	PictureSize GetPictureSize(MenuPicture) override { return {}; }
	void DrawMenuBackground(int, int, uint32_t, uint32_t) override {}
	void DrawMenuPicture(int, int, MenuPicture, const PictureColor*) override {}
	// The only menu call that records anything; the sliding test reads these positions.
	void DrawConsoleBackground(float position) override { recording_.backgrounds.push_back(position); }
	void DrawLoading(float) override {}
	void DrawPaused() override {}
	void DrawGameBackground() override {}
	void DrawBriefBar() override {}
	void DrawPlayerTorso(int, int, uint8_t) override {}

private:
	Recording& recording_;
};

class RecordingFactory final : public IDrawersFactory
{
public:
	explicit RecordingFactory(Recording& recording) : recording_(recording) {}
	ITextDrawerPtr CreateTextDrawer() override { return std::make_unique<RecordingText>(recording_); }
	IMenuDrawerPtr CreateMenuDrawer() override { return std::make_unique<RecordingMenu>(recording_); }
	// The tests only use text and menu drawers; the other drawers are null.
	IHudDrawerPtr CreateHudDrawer(const std::shared_ptr<SharedDrawers>&) override { return nullptr; }
	IMapDrawerPtr CreateMapDrawer() override { return nullptr; }
	IMinimapDrawerPtr CreateMinimapDrawer() override { return nullptr; }

private:
	Recording& recording_;
};

// Builds a CharInput event for one character; Type sends these, and this is how text reaches the
// input line.
SystemEvent Char(char c)
{
	SystemEvent event;
	event.type = SystemEvent::Type::CharInput;
	event.event.char_input.ch = c;
	return event;
}

// A press, or a release when pressed is false; the tests show that releases change nothing.
SystemEvent Key(KeyCode key, bool pressed = true)
{
	SystemEvent event;
	event.type = SystemEvent::Type::Key;
	event.event.key = {key, 0, pressed};
	return event;
}

class ConsoleTest : public ::testing::Test
{
protected:
	ConsoleTest()
	{
		// Time stands still except when Advance moves now_, which makes the slide position and
		// cursor blink exact.
		Time::SetClock([this] { return now_; });
		// Besides echo, which stores each call's arguments in echoed_, a command of 70 z's is
		// registered so that Tab completion can produce a name longer than the 64-character input
		// limit.
		commands_ = std::make_shared<CommandsMap>();
		(*commands_)["echo"] = [this](const CommandsArguments& arguments) { echoed_.push_back(arguments); };
		(*commands_)[std::string(70, 'z')] = [](const CommandsArguments&) {};
		processor_.RegisterCommands(commands_);
		// Built last, after its commands are registered, from the fixture's processor and drawers.
		console_ = std::make_unique<Console>(processor_, shared_drawers_);
	}

	~ConsoleTest() override
	{
		// The console is destroyed while the fixture's clock is still installed.
		console_.reset();
		Time::SetClock({});
	}

	void Type(const std::string& text)
	{
		SystemEvents events;
		// All characters go in one ProcessEvents call.
		for (const char c : text)
			events.push_back(Char(c));
		console_->ProcessEvents(events);
	}

	void Press(KeyCode key, int times = 1)
	{
		// One ProcessEvents call per press, each holding a single event.
		for (int i = 0; i < times; ++i)
			console_->ProcessEvents({Key(key)});
	}

	void Enter(const std::string& text)
	{
		Type(text);
		Press(KeyCode::Enter);
	}

	void Advance(double seconds) { now_ += Time::FromSeconds(seconds); }

	// Starts at 100 s; the drawing test's cursor arithmetic counts from this value.
	Time now_ = Time::FromSeconds(100);
	// Members are built in declaration order: recording_ before factory_, factory_ before
	// shared_drawers_, and settings_ before processor_, because each later member holds or uses
	// the earlier one.
	Recording recording_;
	RecordingFactory factory_{recording_};
	std::shared_ptr<SharedDrawers> shared_drawers_ = std::make_shared<SharedDrawers>(factory_);
	Settings settings_{"console_test.cfg"};
	CommandsProcessor processor_{settings_};
	CommandsMapPtr commands_;
	std::vector<CommandsArguments> echoed_;
	std::unique_ptr<Console> console_;
};

} // namespace

TEST_F(ConsoleTest, KeepsTheNewest127LogLinesAndNewLinesEndScrolling)
{
	for (int i = 0; i < 130; ++i)
		Log::Info("line ", i);
	ASSERT_EQ(console_->GetLines().size(), 127u);
	EXPECT_EQ(console_->GetLines().front(), "line 3");
	EXPECT_EQ(console_->GetLines().back(), "line 129");

	Press(KeyCode::PageUp);
	EXPECT_EQ(console_->GetScroll(), 3u);
	Log::Info("one more");
	EXPECT_EQ(console_->GetScroll(), 0u);
	EXPECT_EQ(console_->GetLines().front(), "line 4");
}

TEST_F(ConsoleTest, InputLineLimitsAndBackQuote)
{
	// Typing stops at 64 characters; after one backspace leaves 63, the back quotes in `b` are not
	// taken as text, so only b is added.
	Type(std::string(70, 'a'));
	EXPECT_EQ(console_->GetInputLine(), std::string(64, 'a'));
	Press(KeyCode::Backspace);
	Type("`b`");
	EXPECT_EQ(console_->GetInputLine(), std::string(63, 'a') + "b");

	// 70 backspaces on 64 characters empty the line and do not go past its start.
	Press(KeyCode::Backspace, 70);
	EXPECT_EQ(console_->GetInputLine(), "");
	// Releases and keys without a meaning here change nothing.
	console_->ProcessEvents({Key(KeyCode::Enter, false), Key(KeyCode::A), Key(KeyCode::BackQuote)});
	// The line list is still empty, so neither the Enter release nor the other presses logged
	// anything.
	EXPECT_TRUE(console_->GetLines().empty());
}

TEST_F(ConsoleTest, EnterLogsTheLineAndRunsTheCommand)
{
	Enter("echo hi there");
	ASSERT_EQ(echoed_.size(), 1u);
	// The words after the command name reach it as separate arguments.
	EXPECT_EQ(echoed_[0], (CommandsArguments{"hi", "there"}));
	EXPECT_EQ(console_->GetLines().front(), "echo hi there");
	EXPECT_EQ(console_->GetInputLine(), "");

	// An empty line is logged, runs nothing and does not enter the history.
	Press(KeyCode::Enter);
	EXPECT_EQ(console_->GetLines().back(), "");
	// Two Ups with a single history entry stay on that entry, which shows the empty line was not
	// stored.
	Press(KeyCode::Up, 2);
	EXPECT_EQ(console_->GetInputLine(), "echo hi there");
}

TEST_F(ConsoleTest, HistoryRingEdges)
{
	// Nothing entered yet: Up and Down leave the line empty.
	Press(KeyCode::Up);
	Press(KeyCode::Down);
	EXPECT_EQ(console_->GetInputLine(), "");

	// With 70 entries the ring keeps the newest 64, echo 6 to echo 69, so 1 + 63 Ups reach echo 6
	// and 5 more stay there.
	for (int i = 0; i < 70; ++i)
		Enter("echo " + std::to_string(i));
	Press(KeyCode::Up);
	EXPECT_EQ(console_->GetInputLine(), "echo 69");
	Press(KeyCode::Up, 63);
	EXPECT_EQ(console_->GetInputLine(), "echo 6"); // the oldest still in the ring
	Press(KeyCode::Up, 5);
	EXPECT_EQ(console_->GetInputLine(), "echo 6");
	// Down moves toward newer entries: first echo 7, then 62 more reach echo 69.
	Press(KeyCode::Down);
	EXPECT_EQ(console_->GetInputLine(), "echo 7");

	// Down from the most recent entry clears the line instead of showing one.
	Press(KeyCode::Down, 62);
	EXPECT_EQ(console_->GetInputLine(), "echo 69");
	Press(KeyCode::Down);
	EXPECT_EQ(console_->GetInputLine(), "");
	Press(KeyCode::Up);
	EXPECT_EQ(console_->GetInputLine(), "echo 69");
}

TEST_F(ConsoleTest, HistoryWithFewEntriesStopsAtTheOldest)
{
	Enter("echo a");
	Enter("echo b");
	Press(KeyCode::Up, 5);
	EXPECT_EQ(console_->GetInputLine(), "echo a");
	Press(KeyCode::Down);
	EXPECT_EQ(console_->GetInputLine(), "echo b");
}

TEST_F(ConsoleTest, PageUpAndPageDown)
{
	for (int i = 0; i < 5; ++i)
		Log::Info("line ", i);
	struct Step
	{
		KeyCode key;
		uint32_t scroll;
	};
	// PageUp adds 3 and stops at the 5 lines there are; PageDown takes off 3 and stops at 0: 0, 3,
	// 5, 5, 2, 0, 0.
	const Step steps[]{
		{KeyCode::PageUp, 3}, {KeyCode::PageUp, 5}, {KeyCode::PageUp, 5},
		{KeyCode::PageDown, 2}, {KeyCode::PageDown, 0}, {KeyCode::PageDown, 0},
	};
	for (const Step& step : steps)
	{
		Press(step.key);
		EXPECT_EQ(console_->GetScroll(), step.scroll);
	}
}

TEST_F(ConsoleTest, TabCompletionIsCutTo64Characters)
{
	// zz matches only the 70-character z command, whose completion is cut to the 64-character
	// limit; later, ec completes to echo.
	Type("zz");
	Press(KeyCode::Tab);
	EXPECT_EQ(console_->GetInputLine(), std::string(64, 'z'));
	// A full line still takes no more characters.
	Type("q");
	EXPECT_EQ(console_->GetInputLine().size(), 64u);

	Press(KeyCode::Backspace, 64);
	Type("ec");
	Press(KeyCode::Tab);
	EXPECT_EQ(console_->GetInputLine(), "echo");
}

TEST_F(ConsoleTest, SlidesAtOneScreenPerSecond)
{
	// Toggle starts the slide, but a Draw with no time passed leaves the position at 0, so the
	// console is inactive and no background is drawn.
	EXPECT_FALSE(console_->IsActive());
	console_->Toggle();
	console_->Draw(); // no time has passed
	EXPECT_FALSE(console_->IsActive());
	EXPECT_TRUE(recording_.backgrounds.empty());

	// At one screen per second, 0.25 s gives position 0.25, which Draw passes on to
	// DrawConsoleBackground.
	Advance(0.25);
	console_->Draw();
	EXPECT_TRUE(console_->IsActive());
	EXPECT_FLOAT_EQ(console_->GetPosition(), 0.25f);
	ASSERT_EQ(recording_.backgrounds.size(), 1u);
	EXPECT_FLOAT_EQ(recording_.backgrounds[0], 0.25f);

	// 0.25 + 1.0 would be 1.25; the position stops at 1.
	Advance(1.0);
	console_->Draw();
	EXPECT_FLOAT_EQ(console_->GetPosition(), 1.0f);

	// Esc while sliding out makes it slide in again.
	Press(KeyCode::Escape);
	// After Escape the position runs down from 1, reaching 0.5 after 0.5 s, and a partly open
	// console still counts as active.
	Advance(0.5);
	console_->Draw();
	EXPECT_FLOAT_EQ(console_->GetPosition(), 0.5f);
	EXPECT_TRUE(console_->IsActive());
	// A second Escape turns it around again: 0.5 + 0.25 = 0.75.
	Press(KeyCode::Escape);
	Advance(0.25);
	console_->Draw();
	EXPECT_FLOAT_EQ(console_->GetPosition(), 0.75f);

	// Toggle sends it back in; 2 s is more than the 0.75 left, and at 0 the console is inactive.
	console_->Toggle();
	Advance(2.0);
	console_->Draw();
	EXPECT_FLOAT_EQ(console_->GetPosition(), 0.0f);
	EXPECT_FALSE(console_->IsActive());
}

TEST_F(ConsoleTest, DrawsInputLineWithBlinkingCursorAndLinesUpwards)
{
	// 127 lines fill the buffer, more than fit on the screen.
	for (int i = 0; i < 127; ++i)
		Log::Info("line ", i);
	Type("echo");
	console_->Toggle();
	Advance(1.4); // 101.4 s: 304.2 thirds, even, no cursor
	console_->Draw();
	ASSERT_FALSE(recording_.prints.empty());
	// Input line at (240 * 1 - 9 * 2) - 4 * 2, scale 2, x 5 * 2.
	const PrintCall& input = recording_.prints[0];
	EXPECT_EQ(input.text, ">echo");
	EXPECT_EQ(input.x, 10);
	EXPECT_EQ(input.y, 214);
	EXPECT_EQ(input.scale, 2u);
	EXPECT_EQ(input.color, ITextDrawer::FontColor::Color2);
	EXPECT_EQ(input.alignment, ITextDrawer::Alignment::Left);

	// Newest line first, 18 pixels apart, while y is not below -18: 12 lines.
	ASSERT_EQ(recording_.prints.size(), 13u);
	EXPECT_EQ(recording_.prints[1].text, "line 126");
	EXPECT_EQ(recording_.prints[1].y, 214 - 22);
	EXPECT_EQ(recording_.prints[1].color, ITextDrawer::FontColor::Color0);
	EXPECT_EQ(recording_.prints[12].text, "line 115");
	EXPECT_EQ(recording_.prints[12].y, 214 - 22 - 11 * 18);

	// A third of a second later the cursor shows; scrolled back, a row of carets comes first.
	recording_.prints.clear();
	Press(KeyCode::PageUp);
	// 101.4 + 1/3 s is about 305.2 thirds of a second, an odd count, so the cursor _ is drawn.
	Advance(1.0 / 3.0);
	console_->Draw();
	EXPECT_EQ(recording_.prints[0].text, ">echo_");
	std::string carets;
	for (int i = 0; i < 24; ++i)
		carets += "  ^  ";
	EXPECT_EQ(recording_.prints[1].text, carets);
	EXPECT_EQ(recording_.prints[2].text, "line 123");
	EXPECT_EQ(recording_.prints[2].y, 214 - 22 - 18);
}

// Runs without the fixture so that the console's lifetime can end inside the test.
TEST(Console, StopsListeningWhenDestroyed)
{
	Recording recording;
	RecordingFactory factory(recording);
	auto shared_drawers = std::make_shared<SharedDrawers>(factory);
	Settings settings("console_test.cfg");
	CommandsProcessor processor(settings);
	{
		Console console(processor, shared_drawers);
		Log::Info("Initialize console");
		// While the console exists it receives Log::Info lines: one logged line gives one console
		// line.
		EXPECT_EQ(console.GetLines().size(), 1u);
	}
	// Would reach a destroyed console (the sanitizer reports it) if it still listened.
	Log::Info("after the console");
}

} // namespace Varkhold
