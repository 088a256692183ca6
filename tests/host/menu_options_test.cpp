/*
 * Tests the options page and its subpages: sliders, switches, key binding on the controls page,
 * the video page and the graphics page. Most tests press keys from the main menu at start-up into
 * OptionsMenu and check stored settings and recorded draw calls. VideoMenuTest builds a VideoMenu
 * on its own from a given list of modes for each display, so display handling is tested without a
 * window. A slider has 16 positions, 0 to 15, and each Left or Right press stores the value of the
 * new position at once.
 */
#include "menu_test_fixture.h"

#include "host/menu_options.h"

#include <cmath>

namespace Varkhold::MenuTest
{

namespace
{

class OptionsMenuTest : public MenuFixture
{
protected:
	// From the main menu at start-up to the options page, on the given row.
	OptionsMenu& OpenOptions(uint32_t row = 0)
	{
		// Up twice from the first main-menu row wraps round to child 4, the options entry.
		Press({KeyCode::Up, KeyCode::Up, KeyCode::Enter});
		OptionsMenu& options = *static_cast<OptionsMenu*>(GetMainMenu().GetChild(4));
		EXPECT_EQ(GetMenu().GetCurrentPage(), &options);
		PressTimes(KeyCode::Down, int(row));
		return options;
	}

	// The knob's x on the options page at menu scale 2: value position + s * (position * 15 / 4).
	static int KnobX(int position) { return 320 - 210 + 280 + 2 * (position * 15 / 4); }
};

// Row numbers on the 13-row options page; the slider index passed to GetSliderPosition is a
// separate count, with brightness as 0, volume 1 and field of view 4.
constexpr uint32_t c_brightness_row = 8;
constexpr uint32_t c_fov_row = 12;

} // namespace

TEST_F(OptionsMenuTest, FieldOfViewSliderSteps)
{
	struct Case
	{
		const char* stored;
		int position;
		KeyCode key;
		float expected;
	};
	// The field of view spans 75 to 100 in 15 steps of 5/3. A stored 90 sits at (90 - 75) * 15 /
	// 25 = 9, and Right stores position 10, 75 + 16.667. 120 clamps to 15 and 10 clamps to 0, so
	// one step gives 98.333 and 76.667.
	for (const Case c : {Case{"90", 9, KeyCode::Right, 91.6667f}, Case{"120", 15, KeyCode::Left, 98.3333f}, Case{"10", 0, KeyCode::Right, 76.6667f}})
	{
		settings_.SetString("cl_fov", c.stored);
		RebuildMenu();
		OptionsMenu& options = OpenOptions(c_fov_row);
		EXPECT_EQ(options.GetSliderPosition(4), c.position) << c.stored;
		Press({c.key});
		EXPECT_NEAR(settings_.GetFloat("cl_fov"), c.expected, 0.001f) << c.stored;
	}
}

TEST_F(OptionsMenuTest, SliderStopsAtItsEndsWithoutStoring)
{
	settings_.SetFloat("r_brightness", 1.0f);
	OptionsMenu& options = OpenOptions(c_brightness_row);
	EXPECT_EQ(options.GetSliderPosition(0), 15);
	settings_.SetString("r_brightness", "marker");
	// At position 15 Right has nowhere to go and stores nothing, so the marker string stays; Left
	// then stores 14 / 15.
	Press({KeyCode::Right});
	EXPECT_STREQ(settings_.GetString("r_brightness"), "marker");
	Press({KeyCode::Left});
	EXPECT_NEAR(settings_.GetFloat("r_brightness"), 14.0f / 15.0f, 1e-6f);

	const DrawRecording& r = Draw();
	const PrintCall* label = r.Find("Brightness ");
	ASSERT_NE(label, nullptr);
	EXPECT_EQ(label->color, 3u);
	// 13 rows of 18 centred at 240 put row 8 at 240 - 117 + 144 = 267.
	EXPECT_EQ(label->y, 240 - 13 * 18 / 2 + 8 * 18);
	std::vector<int> knobs;
	for (const PrintCall& print : r.prints)
		if (print.text == "\x03" && print.y == label->y)
			knobs.push_back(print.x);
	// Only one knob glyph is drawn on the brightness row, at position 14.
	EXPECT_EQ(knobs, std::vector<int>{KnobX(14)});
}

TEST_F(OptionsMenuTest, SliderValuesFromTheSettingsFileStayOnTheBar)
{
	struct Case
	{
		const char* stored;
		int position;
	};
	// The stored value times 15 is rounded to a position, so 0.5 gives 7.5 and then 8. Values
	// above 1 clamp to 15 and below 0 to 0, and unreadable text lands on 8.
	for (const Case c : {Case{"0.5", 8}, Case{"0.3", 5}, Case{"7", 15}, Case{"-2", 0}, Case{"100000000000000000000000000000000000000", 15},
			 Case{"not a number", 8}})
	{
		settings_.SetString("s_volume", c.stored);
		RebuildMenu();
		EXPECT_EQ(OpenOptions().GetSliderPosition(1), c.position) << c.stored;
	}
}

TEST_F(OptionsMenuTest, SwitchesFlipAndStore)
{
	OptionsMenu& options = OpenOptions(3);
	// Stored when the page is built, except the perspective switch.
	EXPECT_STREQ(settings_.GetString("sv_always_run"), "1");
	EXPECT_STREQ(settings_.GetString("in_reverse_mouse"), "0");
	EXPECT_FALSE(settings_.IsValue("cl_old_style_perspective"));

	const DrawRecording& r = Draw();
	EXPECT_EQ(r.Find("Alaways Run")->color, 0u);
	ASSERT_EQ(r.prints.size(), 1u + 13u + 5u + 2u * 5u);

	// Enter, Left and Right each flip the switch and store it.
	for (const KeyCode key : {KeyCode::Enter, KeyCode::Left, KeyCode::Right})
	{
		const bool before = settings_.GetBool("sv_always_run");
		Press({key});
		EXPECT_EQ(settings_.GetBool("sv_always_run"), !before);
	}
	// Four Downs from row 3 reach the perspective switch on row 7.
	PressTimes(KeyCode::Down, 4);
	Press({KeyCode::Right});
	EXPECT_STREQ(settings_.GetString("cl_old_style_perspective"), "1");
	// Up and Down cycle over the 13 rows.
	PressTimes(KeyCode::Down, 6);
	Press({KeyCode::Enter});
	EXPECT_EQ(GetMenu().GetCurrentPage(), options.GetPage(0));
}

TEST_F(OptionsMenuTest, ControlsPageStoresDefaultsWhenDrawnAndBindsTheNextKey)
{
	OpenOptions();
	Press({KeyCode::Enter});
	// Opening the page alone stores no binding; the first Draw stores the defaults.
	EXPECT_FALSE(settings_.IsValue("in_key_forward"));
	const DrawRecording& r = Draw();
	EXPECT_EQ(settings_.GetInt("in_key_forward"), 35);
	EXPECT_EQ(settings_.GetInt("in_key_jump"), 3);
	EXPECT_EQ(r.Find("Move Forward")->color, 3u);
	EXPECT_TRUE(r.Printed(GetKeyName(KeyCode::W)));

	// Enter waits; the row shows "?"; a mouse move and a typed character do not end the waiting.
	Press({KeyCode::Down, KeyCode::Enter});
	// While the row is waiting, neither a typed character nor a key event with false ends the
	// wait; only the Q press after it binds.
	GetMenu().ProcessEvents({Char('q'), Key(KeyCode::Q, false)});
	EXPECT_EQ(Draw().Find("?")->color, 2u);
	EXPECT_EQ(Draw().Find("Move Backward")->color, 2u);
	Press({KeyCode::Q});
	EXPECT_EQ(settings_.GetInt("in_key_backward"), int(KeyCode::Q));

	// Esc while waiting cancels and keeps the page; the back-quote key can be bound.
	Press({KeyCode::Enter, KeyCode::Escape});
	EXPECT_EQ(settings_.GetInt("in_key_backward"), int(KeyCode::Q));
	EXPECT_EQ(GetMenu().GetCurrentPage()->GetParent(), GetMainMenu().GetChild(4));
	Press({KeyCode::Enter, KeyCode::BackQuote});
	EXPECT_EQ(settings_.GetInt("in_key_backward"), int(KeyCode::BackQuote));
	Press({KeyCode::Escape});
	EXPECT_EQ(GetMenu().GetCurrentPage(), GetMainMenu().GetChild(4));
}

TEST_F(OptionsMenuTest, ControlsPageShowsUnknownCodesEmpty)
{
	settings_.SetInt("in_key_forward", -7);
	settings_.SetInt("in_key_backward", 1000);
	OpenOptions();
	Press({KeyCode::Enter});
	const DrawRecording& r = Draw();
	size_t empty_names = 0;
	for (const PrintCall& print : r.prints)
		empty_names += print.text.empty();
	// The codes -7 and 1000 have no key name, so exactly these two rows print an empty name.
	EXPECT_EQ(empty_names, 2u);
}

class VideoMenuTest : public MenuFixture
{
protected:
	static VideoModes TwoDisplays()
	{
		// One list per display, each entry a width, a height and its refresh rates.
		return {
			{{640, 480, {60, 75}}, {800, 600, {60}}, {1024, 768, {60, 70, 75}}},
			{{800, 600, {50, 60}}, {1920, 1080, {60, 144}}},
		};
	}

	std::unique_ptr<VideoMenu> Make(VideoModes modes)
	{
		// Built without a parent page, straight from the given modes.
		return std::make_unique<VideoMenu>(nullptr, sound_engine_, host_, std::move(modes));
	}

	void Send(VideoMenu& menu, std::initializer_list<SystemEvent> events)
	{
		for (const SystemEvent& event : events)
			menu.ProcessEvent(event);
	}

	const DrawRecording& DrawPage(VideoMenu& menu)
	{
		// The recording is cleared first so it holds only this page's draw calls.
		recording_.Clear();
		menu.Draw(drawers_->GetMenu(), drawers_->GetText());
		return recording_;
	}

	// Send has a vector overload so the results of Times can be passed.
	static std::vector<SystemEvent> Times(KeyCode key, int times) { return std::vector<SystemEvent>(size_t(times), Key(key)); }

	void Send(VideoMenu& menu, const std::vector<SystemEvent>& events)
	{
		for (const SystemEvent& event : events)
			menu.ProcessEvent(event);
	}
};

TEST_F(VideoMenuTest, ChosenModeIsFoundFromTheSettings)
{
	settings_.SetInt("r_fullscreen_display", 7);
	settings_.SetInt("r_fullscreen_width", 1920);
	settings_.SetInt("r_fullscreen_height", 1080);
	settings_.SetInt("r_fullscreen_frequency", 144);
	auto menu = Make(TwoDisplays());
	// Display 7 does not exist; the size and rate 1920x1080 at 144 are found on display 1 as
	// resolution 1 and rate 1.
	EXPECT_EQ(menu->GetDisplayIndex(), 1u);
	EXPECT_EQ(menu->GetResolutionIndex(), 1u);
	EXPECT_EQ(menu->GetRateIndex(), 1u);
	// r_fullscreen is stored as 0 when the menu is built.
	EXPECT_STREQ(settings_.GetString("r_fullscreen"), "0");
	const DrawRecording& r = DrawPage(*menu);
	for (const char* value : {"Off", "1", "1920x1080", "144"})
		EXPECT_TRUE(r.Printed(value)) << value;
	// The Apply Now label is centred on the value columns: 60 + (360 + 380) / 2 = 430.
	EXPECT_EQ(r.Find("Apply Now")->x, 320 - 260 + (360 + 380) / 2);
}

TEST_F(VideoMenuTest, DisplayChangeKeepsTheSizeAndRateWhereOffered)
{
	settings_.SetInt("r_fullscreen_width", 800);
	settings_.SetInt("r_fullscreen_height", 600);
	settings_.SetInt("r_fullscreen_frequency", 60);
	auto menu = Make(TwoDisplays());
	ASSERT_EQ(menu->GetResolutionIndex(), 1u);
	// Start is the fullscreen row, so Down reaches the display row; with two displays Left moves
	// from 0 to 1.
	Send(*menu, {Key(KeyCode::Down), Key(KeyCode::Left)});
	EXPECT_EQ(menu->GetDisplayIndex(), 1u);
	// On display 1, 800x600 is entry 0 and 60 its rate index 1, so both the size and the rate are
	// kept.
	EXPECT_EQ(menu->GetResolutionIndex(), 0u);
	EXPECT_EQ(menu->GetRateIndex(), 1u);
	EXPECT_EQ(settings_.GetInt("r_fullscreen_display"), 1);
	EXPECT_EQ(settings_.GetInt("r_fullscreen_frequency"), 60);

	// 1920 x 1080 at 144 is not on display 0: its first entry, with the rate index cut to its two rates.
	Send(*menu, {Key(KeyCode::Down), Key(KeyCode::Left), Key(KeyCode::Down), Key(KeyCode::Left)});
	ASSERT_EQ(menu->GetResolutionIndex(), 1u);
	ASSERT_EQ(menu->GetRateIndex(), 1u);
	Send(*menu, {Key(KeyCode::Up), Key(KeyCode::Up), Key(KeyCode::Right)});
	EXPECT_EQ(menu->GetDisplayIndex(), 0u);
	EXPECT_EQ(menu->GetResolutionIndex(), 0u);
	EXPECT_EQ(menu->GetRateIndex(), 1u);
	EXPECT_EQ(settings_.GetInt("r_fullscreen_width"), 640);
	EXPECT_EQ(settings_.GetInt("r_fullscreen_frequency"), 75);

	// To 800 x 600 with one rate, then to the 1024 x 768 entry: the rate index follows the rate.
	Send(*menu, {Key(KeyCode::Down), Key(KeyCode::Left), Key(KeyCode::Left)});
	EXPECT_EQ(menu->GetResolutionIndex(), 2u);
	EXPECT_EQ(menu->GetRateIndex(), 0u);
	Send(*menu, {Key(KeyCode::Down), Key(KeyCode::Left)});
	EXPECT_EQ(settings_.GetInt("r_fullscreen_frequency"), 70);
}

TEST_F(VideoMenuTest, SingleDisplayAndSingleEntriesDoNotChange)
{
	auto menu = Make({{{800, 600, {60}}}});
	settings_.SetString("r_fullscreen_display", "marker");
	// Rows 1 to 3 are display, size and rate; with one entry each, neither Left nor Right stores
	// anything.
	for (int row = 1; row <= 3; ++row)
		Send(*menu, {Key(KeyCode::Down), Key(KeyCode::Left), Key(KeyCode::Right)});
	EXPECT_STREQ(settings_.GetString("r_fullscreen_display"), "marker");

	// Without a window there are no modes and no values to show.
	auto empty = Make({});
	settings_.SetString("r_fullscreen_display", "marker");
	Send(*empty, {Key(KeyCode::Down), Key(KeyCode::Left), Key(KeyCode::Down), Key(KeyCode::Left)});
	EXPECT_STREQ(settings_.GetString("r_fullscreen_display"), "marker");
	const DrawRecording& r = DrawPage(*empty);
	EXPECT_EQ(r.Find("Fullscreen Resolution")->color, 3u);
	size_t empty_values = 0;
	for (const PrintCall& print : r.prints)
		empty_values += print.text.empty();
	EXPECT_EQ(empty_values, 2u);
}

TEST_F(VideoMenuTest, WindowSizeFieldsTakeFiveDigits)
{
	settings_.SetInt("r_window_width", 640);
	settings_.SetInt("r_window_height", 123456);
	auto menu = Make({});
	// Four Downs from the fullscreen row reach the window width field.
	Send(*menu, Times(KeyCode::Down, 4));
	EXPECT_TRUE(DrawPage(*menu).Printed("640_"));
	std::vector<std::string> stored;
	for (int i = 0; i < 3; ++i)
	{
		Send(*menu, {Key(KeyCode::Backspace)});
		stored.push_back(settings_.GetString("r_window_width"));
	}
	// Each edit stores at once; the third Backspace empties the field and stores nothing, so 6
	// stays.
	EXPECT_EQ(stored, (std::vector<std::string>{"64", "6", "6"}));
	stored.clear();
	for (const char c : std::string("1x920"))
	{
		Send(*menu, {Char(c)});
		stored.push_back(settings_.GetString("r_window_width"));
	}
	// The letter x is ignored, leaving "1".
	EXPECT_EQ(stored, (std::vector<std::string>{"1", "1", "19", "192", "1920"}));
	Send(*menu, {Char('1'), Char('2')});
	// A sixth digit is refused, so the second typed character is lost.
	EXPECT_STREQ(settings_.GetString("r_window_width"), "19201");

	// A height that does not fit the field shows empty and is not stored over.
	Send(*menu, {Key(KeyCode::Down)});
	// 123456 has six digits and does not fit the five-digit field.
	EXPECT_TRUE(DrawPage(*menu).Printed("_"));
	Send(*menu, {Key(KeyCode::Backspace)});
	EXPECT_EQ(settings_.GetInt("r_window_height"), 123456);
}

TEST_F(VideoMenuTest, FullscreenFlipsAndApplyRestartsVideo)
{
	auto menu = Make({});
	Send(*menu, {Key(KeyCode::Enter)});
	EXPECT_TRUE(settings_.GetBool("r_fullscreen"));
	Send(*menu, {Key(KeyCode::Left)});
	EXPECT_FALSE(settings_.GetBool("r_fullscreen"));
	EXPECT_TRUE(host_.calls.empty());
	// Up from the fullscreen row wraps to Apply Now, and only its Enter calls the host.
	Send(*menu, {Key(KeyCode::Up), Key(KeyCode::Enter)});
	EXPECT_EQ(host_.calls, std::vector<std::string>{"VidRestart"});
}

class GraphicsMenuTest : public OptionsMenuTest
{
protected:
	void OpenGraphics()
	{
		// Row 2 of the options page opens the graphics page.
		OpenOptions(2);
		Press({KeyCode::Enter});
	}

	std::vector<std::string> Labels()
	{
		std::vector<std::string> labels;
		// Right-aligned prints are the row labels; Apply Now is added because its alignment is not
		// Right.
		for (const PrintCall& print : Draw().prints)
			if (print.alignment == ITextDrawer::Alignment::Right || print.text == "Apply Now")
				labels.push_back(print.text);
		return labels;
	}
};

TEST_F(GraphicsMenuTest, RendererSwitchChangesTheRowsAndStoresAtOnce)
{
	OpenGraphics();
	EXPECT_EQ(Labels(), (std::vector<std::string>{"Renderer", "Dynamic lighting", "Shadows", "Textures filtering",
		"Menu textures filtering", "HUD textures filtering", "msaa", "Apply Now"}));
	EXPECT_TRUE(Draw().Printed("4x"));
	// Right on the renderer row stores the software setting at once and changes the rows shown
	// below.
	Press({KeyCode::Right});
	EXPECT_STREQ(settings_.GetString("r_software_rendering"), "1");
	EXPECT_EQ(Labels(), (std::vector<std::string>{"Renderer", "Pixel size", "Shadows", "Apply Now"}));
	// The panel keeps the height of eight rows.
	EXPECT_EQ(Draw().backgrounds.at(0).height, 8u * 18u);

	// Up from the renderer row wraps to Apply Now.
	Press({KeyCode::Up, KeyCode::Enter});
	EXPECT_EQ(host_.calls, std::vector<std::string>{"VidRestart"});
}

TEST_F(GraphicsMenuTest, PixelSizeAndMsaaStayInTheirRanges)
{
	settings_.SetBool("r_software_rendering", true);
	settings_.SetInt("r_software_scale", -2147483647 - 1);
	OpenGraphics();
	// The most negative int is clamped so that one Left stores 1; seven Rights stop at 5.
	Press({KeyCode::Down, KeyCode::Left});
	EXPECT_EQ(settings_.GetInt("r_software_scale"), 1);
	PressTimes(KeyCode::Right, 7);
	EXPECT_EQ(settings_.GetInt("r_software_scale"), 5);

	// To the OpenGL rows: msaa from a far too big number, then within 0 and 4.
	settings_.SetInt("r_msaa_level", 40);
	// Up from Pixel size returns to the renderer row and Enter switches back to OpenGL.
	Press({KeyCode::Up, KeyCode::Enter});
	// Two Ups from the renderer row pass Apply Now, wrapping round, to the msaa row.
	PressTimes(KeyCode::Up, 2);
	// A stored 40 is shown as the top level, 16x, and Left from it stores 3.
	EXPECT_TRUE(Draw().Printed("16x"));
	Press({KeyCode::Left});
	EXPECT_EQ(settings_.GetInt("r_msaa_level"), 3);
	PressTimes(KeyCode::Left, 5);
	EXPECT_EQ(settings_.GetInt("r_msaa_level"), 0);
	EXPECT_TRUE(Draw().Printed("Off"));
	// Six Rights from 0 stop at 4, the top level.
	PressTimes(KeyCode::Right, 6);
	EXPECT_EQ(settings_.GetInt("r_msaa_level"), 4);
}

TEST_F(GraphicsMenuTest, OpenGLSwitchesFlipTheirSettings)
{
	OpenGraphics();
	struct Case
	{
		uint32_t row;
		const char* setting;
		bool default_value;
	};
	uint32_t row = 0;
	for (const Case c : {Case{1, "r_dynamic_lighting", true}, Case{2, "r_shadows", true}, Case{3, "r_filter_textures", false},
			 Case{4, "r_filter_menu_textures", false}, Case{5, "r_filter_hud_textures", false}})
	{
		PressTimes(KeyCode::Down, int(c.row - row));
		row = c.row;
		Press({KeyCode::Enter});
		// GetBool gets the default because a switch may not be stored yet; Enter flips the value
		// and Left flips it back.
		EXPECT_EQ(settings_.GetBool(c.setting, c.default_value), !c.default_value) << c.setting;
		Press({KeyCode::Left});
		EXPECT_EQ(settings_.GetBool(c.setting, c.default_value), c.default_value) << c.setting;
	}
	// Switch rows store settings only, and no call reaches the host without Apply Now.
	EXPECT_TRUE(host_.calls.empty());
}

} // namespace Varkhold::MenuTest
