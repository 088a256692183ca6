/*
 * Tests the main menu page and its child pages by pressing keys through MenuFixture and reading
 * what the recording drawers and the recording host captured. SetUp builds the menu and takes the
 * page it opens on as the root, so every test starts on the main page at row 0. Each test changes
 * host state such as single_player between presses to decide which rows are available, then checks
 * the current page and row, the recorded draw calls or the list of host calls. The draw tests work
 * out positions from the fixture's 640 x 480 viewport, menu scale 2 and line height 9.
 */
#include "menu_test_fixture.h"

#include "host/menu_main.h"

namespace Varkhold::MenuTest
{

namespace
{

using Color = IMenuDrawer::PictureColor;

// Each test reads the root page through main_menu_, which SetUp captures from a freshly built
// menu.
class MainMenuTest : public MenuFixture
{
protected:
	// The page of a main menu row.
	MenuBase* Child(uint32_t row) { return main_menu_->GetChild(row); }

	// The cast holds only because a new menu opens on the main page, which the first test checks.
	// Calling GetMenu here builds the tree before any test body runs, so these tests cannot put
	// settings in place ahead of construction.
	void SetUp() override { main_menu_ = static_cast<MainMenu*>(GetMenu().GetCurrentPage()); }

	MainMenu* main_menu_ = nullptr;
};

} // namespace

TEST_F(MainMenuTest, OpensAtStartAndEscClosesAndReopens)
{
	EXPECT_TRUE(GetMenu().IsActive());
	// A released Esc and other events do nothing.
	GetMenu().ProcessEvents({Key(KeyCode::Escape, false), Char('x')});
	EXPECT_EQ(GetMenu().GetCurrentPage(), main_menu_);

	Press({KeyCode::Escape});
	EXPECT_FALSE(GetMenu().IsActive());
	EXPECT_TRUE(Draw().prints.empty());
	// While the menu is closed, keys other than Esc leave it closed.
	Press({KeyCode::Down, KeyCode::Enter});
	EXPECT_FALSE(GetMenu().IsActive());

	Press({KeyCode::Escape});
	// The row is still 0, so the Down pressed while the menu was closed did not reach the page.
	EXPECT_EQ(GetMenu().GetCurrentPage(), main_menu_);
	// Rows are kept while the program runs.
	EXPECT_EQ(main_menu_->GetCurrentRow(), 0u);
}

// The rows run from 0 to 5, and row 2 is the save row. Without a single player game, Down from 1
// jumps to 3 and Up from 3 jumps back to 1. Up from 0 wraps to 5 and Down from 5 wraps to 0. Each
// case starts from the row the previous case left.
TEST_F(MainMenuTest, SaveRowIsSkippedAndUnavailableWithoutSinglePlayerGame)
{
	struct Case
	{
		bool single_player;
		KeyCode key;
		uint32_t from_row;
		uint32_t expected_row;
	};
	for (const Case c : {
			 Case{false, KeyCode::Down, 1, 3},
			 Case{false, KeyCode::Up, 3, 1},
			 Case{true, KeyCode::Down, 1, 2},
			 Case{true, KeyCode::Up, 3, 2},
			 Case{false, KeyCode::Up, 0, 5},
			 Case{false, KeyCode::Down, 5, 0},
		 })
	{
		host_.single_player = c.single_player;
		// Only Down is used to reach from_row, and it works because Down wraps from row 5 to row
		// 0. A skipped row could never be reached this way, so no case starts on row 2 while
		// single_player is false.
		while (main_menu_->GetCurrentRow() != c.from_row)
			Press({KeyCode::Down});
		Press({c.key});
		EXPECT_EQ(main_menu_->GetCurrentRow(), c.expected_row) << c.from_row;
	}

	// On the save row while a game runs; the game ends: the row is unavailable, also as the current one.
	host_.single_player = true;
	while (main_menu_->GetCurrentRow() != 2)
		Press({KeyCode::Down});
	EXPECT_EQ(Draw().pictures.at(0).colors, (std::vector<Color>{Color::Normal, Color::Normal, Color::Current, Color::Normal, Color::Normal, Color::Normal}));
	host_.single_player = false;
	// The row's availability is read at draw time. The same current row 2 now draws as Unavailable
	// instead of Current.
	EXPECT_EQ(Draw().pictures.at(0).colors, (std::vector<Color>{Color::Normal, Color::Normal, Color::Unavailable, Color::Normal, Color::Normal, Color::Normal}));

	// Esc there still just closes the menu.
	Press({KeyCode::Escape});
	EXPECT_FALSE(GetMenu().IsActive());
}

TEST_F(MainMenuTest, PicturePageIsCentredWithTitleAbove)
{
	const DrawRecording& r = Draw();
	// Main picture 160 x 120 at scale 2: 320 x 240 centred in 640 x 480.
	ASSERT_EQ(r.backgrounds.size(), 1u);
	// The main picture is 160 x 120 at scale 2, so it covers 320 x 240. Its left edge is (640 -
	// 320) / 2 = 160 and its top is (480 - 240) / 2 = 120.
	EXPECT_EQ(r.backgrounds[0].x, 160);
	EXPECT_EQ(r.backgrounds[0].y, 120);
	EXPECT_EQ(r.backgrounds[0].width, 320u);
	EXPECT_EQ(r.backgrounds[0].height, 240u);
	ASSERT_EQ(r.pictures.size(), 1u);
	EXPECT_EQ(r.pictures[0].x, 160);
	EXPECT_EQ(r.pictures[0].y, 120);
	EXPECT_EQ(r.pictures[0].picture, IMenuDrawer::MenuPicture::Main);
	EXPECT_EQ(r.pictures[0].colors[0], Color::Current);
	const PrintCall* title = r.Find("Main");
	ASSERT_NE(title, nullptr);
	EXPECT_EQ(title->x, 320);
	// The title sits 2 * (9 + 2) = 22 pixels above the picture's top, at y 98. That is one scaled
	// line plus a two-pixel gap.
	EXPECT_EQ(title->y, 120 - 2 * (9 + 2));
	EXPECT_EQ(title->color, 0u);
	EXPECT_EQ(title->alignment, ITextDrawer::Alignment::Center);
}

TEST_F(MainMenuTest, EnterOpensTheRowsPageAndEscGoesBack)
{
	host_.single_player = true;
	// single_player is true, so the save row can be reached and every row gets a turn.
	for (uint32_t row = 0; row < MainMenu::c_rows; ++row)
	{
		while (main_menu_->GetCurrentRow() != row)
			Press({KeyCode::Down});
		Press({KeyCode::Enter});
		EXPECT_EQ(GetMenu().GetCurrentPage(), Child(row)) << row;
		Press({KeyCode::Escape});
		EXPECT_EQ(GetMenu().GetCurrentPage(), main_menu_) << row;
	}
}

// The rows of the new game page pass flags 1, 2 and 4 for rows 0, 1 and 2, and the page opens on
// row 1. Trace: no move gives 2. Up goes to row 0 and gives 1. Up again wraps to row 2 and gives
// 4. Down wraps back to row 0 and gives 1. Three Downs on a three-row page return to row 0 and
// give 1.
TEST_F(MainMenuTest, NewGameStartsWithTheRowsDifficultyAndCloses)
{
	struct Case
	{
		std::vector<KeyCode> moves;
		std::string call;
	};
	// The row is kept between openings.
	for (const Case& c : {
			 Case{{}, "NewGame 2"},
			 Case{{KeyCode::Up}, "NewGame 1"},
			 Case{{KeyCode::Up}, "NewGame 4"}, // cyclic: easy -> hard
			 Case{{KeyCode::Down}, "NewGame 1"}, // and back
			 Case{{KeyCode::Down, KeyCode::Down, KeyCode::Down}, "NewGame 1"},
		 })
	{
		host_.calls.clear();
		// Each earlier case closed the menu through the host's NewGame, so Esc is needed to reopen
		// it.
		if (!GetMenu().IsActive())
			Press({KeyCode::Escape});
		// Reopening lands on the main page, even though the menu closed while the new game page
		// was current.
		ASSERT_EQ(GetMenu().GetCurrentPage(), main_menu_);
		Press({KeyCode::Enter});
		ASSERT_EQ(GetMenu().GetCurrentPage(), Child(0));
		for (const KeyCode key : c.moves)
			Press({key});
		Press({KeyCode::Enter});
		EXPECT_EQ(host_.calls, std::vector<std::string>{c.call});
		EXPECT_FALSE(GetMenu().IsActive());
	}
}

TEST_F(MainMenuTest, NewGamePageDrawsItsPictureWithTheCurrentRow)
{
	Press({KeyCode::Enter});
	const DrawRecording& r = Draw();
	ASSERT_EQ(r.pictures.size(), 1u);
	EXPECT_EQ(r.pictures[0].picture, IMenuDrawer::MenuPicture::NewGame);
	// The new game page opens on its middle row, which matches the default difficulty seen in the
	// previous test.
	EXPECT_EQ(r.pictures[0].colors, (std::vector<Color>{Color::Normal, Color::Current, Color::Normal}));
	EXPECT_TRUE(r.Printed("Difficulty"));
}

TEST_F(MainMenuTest, LoadPageIgnoresEmptySlotsAndRereadsCommentsOnEveryOpening)
{
	// From row 0, Down goes to 1, and the next Down skips the save row and reaches 3.
	Press({KeyCode::Down, KeyCode::Down, KeyCode::Enter}); // row 3, load: the save row is skipped
	ASSERT_EQ(GetMenu().GetCurrentPage(), Child(3));
	// Slot 0 is empty, so Enter there only leaves the comments read at opening in the host's call
	// list.
	Press({KeyCode::Enter});
	EXPECT_EQ(GetMenu().GetCurrentPage(), Child(3));
	EXPECT_EQ(host_.calls, std::vector<std::string>{"GetSaveComments"});

	host_.SetComment(1, "Level 2 at 10:42");
	// The comments were read when the page opened, so a comment set afterwards shows only after
	// reopening.
	EXPECT_FALSE(Draw().Printed("Level 2 at 10:42"));
	Press({KeyCode::Escape, KeyCode::Enter});
	const DrawRecording& r = Draw();
	ASSERT_TRUE(r.Printed("Level 2 at 10:42"));
	// Panel 180s x 10sh; slot i at (x0 + 20s, y0 + s h i), the current one in colour 1.
	const int x0 = 320 - 180 * 2 / 2;
	const int y0 = 240 - 10 * 2 * 9 / 2;
	EXPECT_EQ(r.Find("Load")->y, y0 - 2 * 11);
	const PrintCall* comment = r.Find("Level 2 at 10:42");
	EXPECT_EQ(comment->x, x0 + 40);
	EXPECT_EQ(comment->y, y0 + 18);
	EXPECT_EQ(comment->color, 0u);
	size_t empty_slots = 0;
	for (const PrintCall& print : r.prints)
		if (print.text == "...")
		{
			++empty_slots;
			EXPECT_EQ(print.color, print.y == y0 ? 1u : 0u);
		}
	// Ten slots minus the one with a comment leave nine printed as "...". Only the one at y0, slot
	// 0 (the current slot), uses colour 1.
	EXPECT_EQ(empty_slots, 9u);

	host_.calls.clear();
	Press({KeyCode::Down, KeyCode::Enter});
	EXPECT_EQ(host_.calls, std::vector<std::string>{"LoadGame 1"});
	EXPECT_FALSE(GetMenu().IsActive());
}

TEST_F(MainMenuTest, SavePageWritesEmptySlotsAndCloses)
{
	host_.single_player = true;
	Press({KeyCode::Down, KeyCode::Down, KeyCode::Enter});
	ASSERT_EQ(GetMenu().GetCurrentPage(), Child(2));
	EXPECT_TRUE(Draw().Printed("Save"));
	// From slot 0, Up wraps to slot 9. Saving needs no filled slot.
	Press({KeyCode::Up, KeyCode::Enter}); // cyclic: slot 0 -> 9
	EXPECT_EQ(host_.calls, (std::vector<std::string>{"GetSaveComments", "SaveGame 9"}));
	EXPECT_FALSE(GetMenu().IsActive());
}

TEST_F(MainMenuTest, SaveCommentWithoutTerminatorIsShownWithinItsBytes)
{
	// With every byte filled and no terminator, the page is expected to print exactly 32 bytes of
	// each slot and not run into the next slot's 'B's.
	host_.comments[0].fill('A');
	host_.comments[1].fill('B');
	Press({KeyCode::Down, KeyCode::Down, KeyCode::Enter});
	EXPECT_TRUE(Draw().Printed(std::string(32, 'A')));
	EXPECT_TRUE(Draw().Printed(std::string(32, 'B')));
}

TEST_F(MainMenuTest, QuitPageQuitsOnEnterOnly)
{
	// From row 0, Up wraps to the quit row 5.
	Press({KeyCode::Up, KeyCode::Enter});
	ASSERT_EQ(GetMenu().GetCurrentPage(), Child(5));
	Press({KeyCode::Up, KeyCode::Down, KeyCode::Left, KeyCode::Space});
	GetMenu().ProcessEvents({Key(KeyCode::Enter, false)});
	EXPECT_TRUE(host_.calls.empty());

	const DrawRecording& r = Draw();
	ASSERT_EQ(r.backgrounds.size(), 1u);
	EXPECT_EQ(r.backgrounds[0].width, 280u);
	EXPECT_EQ(r.backgrounds[0].height, 54u);
	const PrintCall* question = r.Find("Do you really want\nto quit this game?\n(enter/esc)");
	EXPECT_EQ(question->x, 320);
	// The question is centred at the screen's middle, shifted up by half of the 54-pixel
	// background.
	EXPECT_EQ(question->y, 240 - 27);

	Press({KeyCode::Enter});
	EXPECT_EQ(host_.calls, std::vector<std::string>{"Quit"});
	// Quitting is left to the host, so the page stays current after Enter.
	EXPECT_EQ(GetMenu().GetCurrentPage(), Child(5));
	Press({KeyCode::Escape});
	EXPECT_EQ(GetMenu().GetCurrentPage(), main_menu_);
}

// Only presses are sent here, with no releases. Trace: the first Enter opens the new game page.
// The second starts difficulty 2, which closes the menu. The third finds the menu closed. Esc
// reopens it on the main page, and Down moves its row from 0 to 1.
TEST_F(MainMenuTest, EventsAfterAClosingAnswerWaitForEsc)
{
	// The game start closes the menu; the rest of the frame's keys reach no page.
	SystemEvents events = {Key(KeyCode::Enter), Key(KeyCode::Enter), Key(KeyCode::Enter), Key(KeyCode::Escape), Key(KeyCode::Down)};
	GetMenu().ProcessEvents(events);
	EXPECT_EQ(host_.calls, std::vector<std::string>{"NewGame 2"});
	EXPECT_EQ(GetMenu().GetCurrentPage(), main_menu_);
	EXPECT_EQ(main_menu_->GetCurrentRow(), 1u);
}

} // namespace Varkhold::MenuTest
