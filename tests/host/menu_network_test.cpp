/*
 * Tests the network submenu's connect, server and player-setup pages. Each test drives key presses
 * from the main menu as it opens at start-up, then checks the drawn text positions and colours,
 * the calls recorded by the test host, stored settings and log lines. The fixture collects every
 * log line into log_ so that refusals can be matched against "Invalid port number". RebuildMenu
 * starts a fresh menu when one test runs several cases.
 */
#include "menu_test_fixture.h"

#include "common/log.h"
#include "host/menu_network.h"

namespace Varkhold::MenuTest
{

namespace
{

class NetworkMenuTest : public MenuFixture
{
protected:
	NetworkMenuTest()
	{
		// The listener captures this; the destructor clears it so no later log line writes into a
		// destroyed vector.
		Log::SetLogListener([this](std::string line) { log_.push_back(std::move(line)); });
	}
	~NetworkMenuTest() override { Log::SetLogListener({}); }

	// From the main menu at start-up to the network page's row.
	void OpenNetworkPage(uint32_t row)
	{
		// Down and Enter open main-menu child 1, the network page; then Down row times and Enter
		// open that page's child.
		Press({KeyCode::Down, KeyCode::Enter});
		PressTimes(KeyCode::Down, int(row));
		Press({KeyCode::Enter});
		ASSERT_EQ(GetMenu().GetCurrentPage(), static_cast<NetworkMenu*>(GetMainMenu().GetChild(1))->GetChild(row));
	}

	void ReplaceField(const std::string& text)
	{
		// 25 backspaces are more than any field here holds, so the field is empty before typing.
		PressTimes(KeyCode::Backspace, 25);
		Type(text);
	}

	std::vector<std::string> log_;
};

} // namespace

TEST_F(NetworkMenuTest, NetworkPageDrawsItsFourthRowUnavailable)
{
	// Up from the first row lands on the third, Current in the colour list, so wrapping skips the
	// unavailable fourth row.
	Press({KeyCode::Down, KeyCode::Enter, KeyCode::Up});
	const DrawRecording& r = Draw();
	ASSERT_EQ(r.pictures.size(), 1u);
	EXPECT_EQ(r.pictures[0].picture, IMenuDrawer::MenuPicture::Network);
	using Color = IMenuDrawer::PictureColor;
	EXPECT_EQ(r.pictures[0].colors, (std::vector<Color>{Color::Normal, Color::Normal, Color::Current, Color::Unavailable}));
	EXPECT_TRUE(r.Printed("Network"));
}

TEST_F(NetworkMenuTest, ConnectWithStartingValuesBindsUdp6667AndTcp9000)
{
	OpenNetworkPage(0);
	Press({KeyCode::Up}); // row 4, "connect"
	const DrawRecording& r = Draw();
	// The labels say which local port each field binds.
	const int x0 = 320 - 280;
	const int y0 = 240 - 5 * 18 / 2;
	for (const auto& [label, value, row] : {std::tuple{"served ip address:", "127.0.0.1", 0}, std::tuple{"server tcp port:", "6666", 1},
			 std::tuple{"client udp port:", "6667", 2}, std::tuple{"client tcp port:", "9000", 3}})
	{
		const PrintCall* label_print = r.Find(label);
		const PrintCall* value_print = r.Find(value);
		ASSERT_TRUE(label_print && value_print) << label;
		EXPECT_EQ(label_print->x, x0 + 270);
		EXPECT_EQ(label_print->y, y0 + 18 * row);
		EXPECT_EQ(label_print->alignment, ITextDrawer::Alignment::Right);
		EXPECT_EQ(value_print->x, x0 + 290);
		EXPECT_EQ(value_print->y, y0 + 18 * row);
		EXPECT_EQ(value_print->color, 1u);
	}
	EXPECT_EQ(r.Find("connect")->color, 2u);
	// The page title sits 22 pixels above the first row.
	EXPECT_EQ(r.Find("Join setup")->y, y0 - 22);

	Press({KeyCode::Enter});
	// Format: address joined to the server tcp port with ":", then the client udp and tcp ports.
	EXPECT_EQ(host_.calls, std::vector<std::string>{"Connect 127.0.0.1:6666 6667 9000"});
	EXPECT_FALSE(GetMenu().IsActive());
}

TEST_F(NetworkMenuTest, ConnectFieldsAreEditedWithinTheirLimit)
{
	OpenNetworkPage(0);
	// Address field: current, with the cursor, in colour 2.
	EXPECT_EQ(Draw().Find("127.0.0.1_")->color, 2u);
	ReplaceField("192.168.100.200:1234567"); // 23 characters: 19 are taken
	EXPECT_TRUE(Draw().Printed("192.168.100.200:123_"));
	// Enter on a field row does nothing.
	Press({KeyCode::Enter});
	EXPECT_TRUE(host_.calls.empty());

	// An empty server port leaves the address ending in ":" for the host to refuse.
	Press({KeyCode::Down});
	PressTimes(KeyCode::Backspace, 5);
	Press({KeyCode::Down, KeyCode::Down, KeyCode::Down, KeyCode::Enter});
	EXPECT_EQ(host_.calls, std::vector<std::string>{"Connect 192.168.100.200:123: 6667 9000"});
}

TEST_F(NetworkMenuTest, ConnectRefusesLocalPortsBeyond16Bits)
{
	struct Case
	{
		std::string udp, tcp;
		std::string call; // empty: refused
	};
	for (const Case& c : {
			 // 65535 and 0 are the 16-bit ends and are accepted. 70000, a 17-digit number and -1
			 // are refused. Text with no leading number gives 0 and " 12x" gives 12, so those
			 // pass.
			 Case{"65535", "0", "Connect 127.0.0.1:6666 65535 0"},
			 Case{"70000", "9000", ""},
			 Case{"6667", "99999999999999999", ""},
			 Case{"-1", "9000", ""},
			 Case{"port", " 12x", "Connect 127.0.0.1:6666 0 12"},
		 })
	{
		// A fresh menu per case puts every field back at its starting value before it is replaced.
		RebuildMenu();
		host_.calls.clear();
		log_.clear();
		OpenNetworkPage(0);
		// Two Downs move from the address row to the client udp port row.
		Press({KeyCode::Down, KeyCode::Down});
		ReplaceField(c.udp);
		Press({KeyCode::Down});
		ReplaceField(c.tcp);
		Press({KeyCode::Down, KeyCode::Enter});
		if (c.call.empty())
		{
			EXPECT_TRUE(host_.calls.empty()) << c.udp << " " << c.tcp;
			EXPECT_EQ(log_, std::vector<std::string>{"Invalid port number"});
			EXPECT_TRUE(GetMenu().IsActive());
		}
		else
			EXPECT_EQ(host_.calls, std::vector<std::string>{c.call});
	}
}

TEST_F(NetworkMenuTest, ServerStartsWithStartingValues)
{
	OpenNetworkPage(1);
	Press({KeyCode::Up}); // row 6, "start"
	const DrawRecording& r = Draw();
	// Seven rows: y0 = 240 - 7 * 18 / 2 = 240 - 63 = 177, and x0 = 110. Labels end at 330 and
	// values start at 350.
	const int x0 = 320 - 210;
	const int y0 = 240 - 7 * 18 / 2;
	int row = 0;
	for (const auto& [label, value] : {std::pair{"map:", "map01"}, std::pair{"difficulty:", "normal"}, std::pair{"game type:", "deathmatch"},
			 std::pair{"dedicated:", "no"}, std::pair{"tcp port:", "6666"}, std::pair{"base udp port:", "8000"}})
	{
		const PrintCall* label_print = r.Find(label);
		const PrintCall* value_print = r.Find(value);
		ASSERT_TRUE(label_print && value_print) << label;
		EXPECT_EQ(label_print->x, x0 + 220);
		EXPECT_EQ(value_print->x, x0 + 240);
		EXPECT_EQ(value_print->y, y0 + 18 * row++);
		EXPECT_EQ(value_print->color, 1u);
	}
	EXPECT_EQ(r.Find("start")->color, 2u);
	EXPECT_EQ(r.Find("start")->x, 320);
	EXPECT_EQ(r.Find("start")->y, y0 + 18 * 6);
	Press({KeyCode::Enter});
	// Fields in order: map, difficulty, game type, local or dedicated, tcp port, udp port. Read
	// together with the later call, difficulty easy is 1 and normal 2, and deathmatch is 2 and
	// cooperative 1.
	EXPECT_EQ(host_.calls, std::vector<std::string>{"StartServer 1 2 2 local 6666 8000"});
	EXPECT_FALSE(GetMenu().IsActive());
}

TEST_F(NetworkMenuTest, ServerChoicesStayInRangeAndCycle)
{
	OpenNetworkPage(1);
	// Map: Left stops at 1, Right and Enter at 99.
	Press({KeyCode::Left});
	EXPECT_TRUE(Draw().Printed("map01"));
	// 100 steps up from map 1 stop at 99, so Right and Enter both step up and clamp.
	PressTimes(KeyCode::Right, 50);
	PressTimes(KeyCode::Enter, 50);
	EXPECT_TRUE(Draw().Printed("map99"));
	Press({KeyCode::Left});
	EXPECT_TRUE(Draw().Printed("map98"));

	// Difficulty: Enter and Right go easy -> normal -> hard -> easy, Left the other way.
	Press({KeyCode::Down});
	// Starting from normal, Enter goes to hard, wraps to easy, then back to normal.
	for (const char* expected : {"hard", "easy", "normal"})
	{
		Press({KeyCode::Enter});
		EXPECT_TRUE(Draw().Printed(expected)) << expected;
	}
	Press({KeyCode::Right});
	EXPECT_TRUE(Draw().Printed("hard"));
	// Right made it hard; the first Left goes back to normal and the second to easy.
	Press({KeyCode::Left, KeyCode::Left});
	EXPECT_TRUE(Draw().Printed("easy"));

	// Game type flips on Left or Right only; dedicated also on Enter.
	Press({KeyCode::Down, KeyCode::Enter});
	EXPECT_TRUE(Draw().Printed("deathmatch"));
	Press({KeyCode::Left});
	EXPECT_TRUE(Draw().Printed("cooperative"));
	Press({KeyCode::Down, KeyCode::Enter});
	EXPECT_TRUE(Draw().Printed("yes"));

	// From dedicated, row 3, three Downs pass the two port rows to start, row 6.
	Press({KeyCode::Down, KeyCode::Down, KeyCode::Down, KeyCode::Enter});
	EXPECT_EQ(host_.calls, std::vector<std::string>{"StartServer 98 1 1 dedicated 6666 8000"});
}

TEST_F(NetworkMenuTest, ServerPortFieldsTakeSevenCharactersAndRefuseBeyond16Bits)
{
	OpenNetworkPage(1);
	// Four Downs go from map to the tcp port row.
	Press({KeyCode::Down, KeyCode::Down, KeyCode::Down, KeyCode::Down});
	ReplaceField("abcdefghij");
	EXPECT_TRUE(Draw().Printed("abcdefg_"));
	Press({KeyCode::Down});
	ReplaceField("9999999");
	Press({KeyCode::Down, KeyCode::Enter});
	EXPECT_TRUE(host_.calls.empty());
	EXPECT_EQ(log_, std::vector<std::string>{"Invalid port number"});

	// Letters read as 0, the host's default port.
	Press({KeyCode::Up});
	// Up from the start row returns to the base udp port row to replace the refused value; the tcp
	// field still holds "abcdefg".
	ReplaceField("8001");
	Press({KeyCode::Down, KeyCode::Enter});
	EXPECT_EQ(host_.calls, std::vector<std::string>{"StartServer 1 2 2 local 0 8001"});
}

TEST_F(NetworkMenuTest, PlayerSetupShowsFifteenCharactersOfTheStoredName)
{
	settings_.SetString("cl_name", "abcdefghijklmnopqrst");
	settings_.SetInt("cl_color", 3);
	OpenNetworkPage(2);
	const DrawRecording& r = Draw();
	const int x0 = 320 - 210;
	// The row step here is 28, so five rows give y0 = 240 - 70 = 170. Accept is row 0, the name
	// row 1 and the colour torso row 2.
	const int step = 2 * (9 + 5);
	const int y0 = 240 - 5 * step / 2;
	EXPECT_EQ(r.Find("Accept")->color, 2u);
	EXPECT_EQ(r.Find("Accept")->x, x0 + 150);
	const PrintCall* name = r.Find("abcdefghijklmno");
	ASSERT_NE(name, nullptr);
	EXPECT_EQ(name->x, x0 + 170);
	EXPECT_EQ(name->y, y0 + step);
	ASSERT_EQ(r.torsos.size(), 1u);
	EXPECT_EQ(r.torsos[0].x, x0 + 170);
	EXPECT_EQ(r.torsos[0].y, y0 + 2 * step);
	EXPECT_EQ(r.torsos[0].color, 3);

	Press({KeyCode::Enter});
	// Accept stores the 15 characters shown, not the 20 stored before, and returns to the network
	// page.
	EXPECT_STREQ(settings_.GetString("cl_name"), "abcdefghijklmno");
	EXPECT_EQ(GetMenu().GetCurrentPage(), GetMainMenu().GetChild(1));
}

TEST_F(NetworkMenuTest, PlayerSetupStoresOnlyOnAccept)
{
	OpenNetworkPage(2);
	EXPECT_STREQ(settings_.GetString("cl_name"), "n00b");
	Press({KeyCode::Down});
	Type("0123456789abcdef"); // the name takes 14 characters
	EXPECT_TRUE(Draw().Printed("n00b0123456789_"));
	PressTimes(KeyCode::Backspace, 20);
	Type("Zed");
	// Colour: Left from 0 wraps to 10, Right from 10 to 0.
	Press({KeyCode::Down, KeyCode::Left});
	EXPECT_EQ(Draw().torsos.at(0).color, 10);
	Press({KeyCode::Right, KeyCode::Right});
	EXPECT_EQ(Draw().torsos.at(0).color, 1);

	Press({KeyCode::Escape});
	EXPECT_STREQ(settings_.GetString("cl_name"), "n00b");
	EXPECT_EQ(settings_.GetInt("cl_color"), 0);

	// Down from the colour row, where the page was left, wraps round to Accept.
	Press({KeyCode::Enter}); // back on the page, as it was left
	Press({KeyCode::Down, KeyCode::Enter});
	EXPECT_STREQ(settings_.GetString("cl_name"), "Zed");
	EXPECT_EQ(settings_.GetInt("cl_color"), 1);
}

TEST_F(NetworkMenuTest, PlayerSetupColourFromTheSettingsIsKeptWithinTheElevenColours)
{
	// A stored colour is taken modulo 11 before Left subtracts one. -3 + 11 = 8, so Left gives 7.
	// 2147483647 = 11 * 195225786 + 1, so Left gives 0. 15 - 11 = 4, so Left gives 3.
	for (const auto& [stored, expected_after_left] : {std::pair{-3, 7}, std::pair{2147483647, 0}, std::pair{15, 3}})
	{
		settings_.SetInt("cl_color", stored);
		RebuildMenu();
		OpenNetworkPage(2);
		// Up from Accept wraps to the colour row.
		Press({KeyCode::Up, KeyCode::Left});
		EXPECT_EQ(Draw().torsos.at(0).color, expected_after_left) << stored;
	}
}

} // namespace Varkhold::MenuTest
