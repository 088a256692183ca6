/*
 * Records everything the menu pages draw and ask of the host, so tests can compare plain lists of
 * calls. Three recording drawers write into one DrawRecording owned by the fixture, and
 * RecordingFactory hands them to SharedDrawers. MenuFixture builds the Menu only on first use,
 * from the recording host, those drawers and a sound engine that may be null, and lets the host
 * close that menu when a game starts. Press and Type send events in one batch per call. Draw
 * clears the recording, then draws one frame into it.
 */
#pragma once

#include "client/shared_drawers.h"
#include "common/settings.h"
#include "host/host_commands.h"
#include "host/menu.h"
#include "host/menu_base.h"
#include "host/menu_main.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Varkhold::MenuTest
{

// One Print call. The font colour is stored as its integer value so tests can compare it with
// plain numbers.
struct PrintCall
{
	int x, y;
	std::string text;
	uint32_t scale;
	uint32_t color;
	ITextDrawer::Alignment alignment;
};

// One DrawMenuPicture call, with the row colours copied out of the caller's array.
struct PictureCall
{
	int x, y;
	IMenuDrawer::MenuPicture picture;
	std::vector<IMenuDrawer::PictureColor> colors; // as many as the picture has rows
};

// One DrawMenuBackground call: its top-left corner and size in screen pixels.
struct BackgroundCall
{
	int x, y;
	uint32_t width, height;
};

// One DrawPlayerTorso call.
struct TorsoCall
{
	int x, y;
	uint8_t color;
};

// Everything the pages draw, through drawers of a 640 x 480 viewport at menu scale 2.
struct DrawRecording
{
	static constexpr uint32_t c_width = 640;
	static constexpr uint32_t c_height = 480;
	static constexpr uint32_t c_scale = 2;
	// Layout tests use this 9 in sums such as 2 * (9 + 2) for the gap above a title.
	static constexpr uint32_t c_line_height = 9;
	// Picture sizes: main 6 rows of 20 lines, new game 3, network 4.
	static constexpr PictureSize c_picture_sizes[3] = {{160, 120}, {150, 60}, {170, 80}};

	std::vector<PrintCall> prints;
	std::vector<PictureCall> pictures;
	std::vector<BackgroundCall> backgrounds;
	std::vector<TorsoCall> torsos;

	// Assigning a fresh value keeps this object's address. The drawers hold references to it, so
	// they stay valid.
	void Clear() { *this = DrawRecording(); }

	// The one print of this text; fails the test when there is none or several.
	const PrintCall* Find(const std::string& text) const
	{
		// When the text is printed more than once, a failure is recorded and the last print is
		// returned. When it is not printed, a failure is recorded and nullptr is returned.
		const PrintCall* found = nullptr;
		for (const PrintCall& print : prints)
			if (print.text == text)
			{
				EXPECT_EQ(found, nullptr) << "printed twice: " << text;
				found = &print;
			}
		EXPECT_NE(found, nullptr) << "not printed: " << text;
		return found;
	}

	// Records no failure, so tests can also use it to check that a text is absent.
	bool Printed(const std::string& text) const
	{
		for (const PrintCall& print : prints)
			if (print.text == text)
				return true;
		return false;
	}
};

class RecordingText final : public ITextDrawer
{
public:
	explicit RecordingText(DrawRecording& recording) : recording_(recording) {}
	uint32_t GetLineHeight() override { return DrawRecording::c_line_height; }
	void Print(int x, int y, const char* text, uint32_t scale, FontColor color, Alignment alignment) override
	{
		// The text is copied into a std::string at the call, so the record does not depend on the
		// page's buffer.
		recording_.prints.push_back({x, y, text, scale, uint32_t(color), alignment});
	}

private:
	DrawRecording& recording_;
};

class RecordingMenuDrawer final : public IMenuDrawer
{
public:
	explicit RecordingMenuDrawer(DrawRecording& recording) : recording_(recording) {}
	ViewportSize GetViewportSize() override { return {DrawRecording::c_width, DrawRecording::c_height}; }
	uint32_t GetMenuScale() override { return DrawRecording::c_scale; }
	uint32_t GetConsoleScale() override { return 1; }
	// The picture's enum value is used directly as an index into c_picture_sizes.
	PictureSize GetPictureSize(MenuPicture picture) override { return DrawRecording::c_picture_sizes[uint32_t(picture)]; }
	void DrawMenuBackground(int x, int y, uint32_t width, uint32_t height) override
	{
		recording_.backgrounds.push_back({x, y, width, height});
	}
	void DrawMenuPicture(int x, int y, MenuPicture picture, const PictureColor* row_colors) override
	{
		// Reads one colour per row of the picture, as the real drawers do.
		const uint32_t rows = GetPictureSize(picture).height / 20;
		// Rows are 20 pixels high, so main gives 120 / 20 = 6 colours, new game 60 / 20 = 3 and
		// network 80 / 20 = 4.
		recording_.pictures.push_back({x, y, picture, std::vector<PictureColor>(row_colors, row_colors + rows)});
	}
	// The screens drawn outside the menu are not recorded.
	void DrawConsoleBackground(float) override {}
	void DrawLoading(float) override {}
	void DrawPaused() override {}
	void DrawGameBackground() override {}
	void DrawBriefBar() override {}
	void DrawPlayerTorso(int x, int y, uint8_t color) override { recording_.torsos.push_back({x, y, color}); }

private:
	DrawRecording& recording_;
};

class RecordingFactory final : public IDrawersFactory
{
public:
	explicit RecordingFactory(DrawRecording& recording) : recording_(recording) {}
	ITextDrawerPtr CreateTextDrawer() override { return std::make_unique<RecordingText>(recording_); }
	IMenuDrawerPtr CreateMenuDrawer() override { return std::make_unique<RecordingMenuDrawer>(recording_); }
	// Only the text and menu drawers are created. The other drawers come back null.
	IHudDrawerPtr CreateHudDrawer(const std::shared_ptr<SharedDrawers>&) override { return nullptr; }
	IMapDrawerPtr CreateMapDrawer() override { return nullptr; }
	IMinimapDrawerPtr CreateMinimapDrawer() override { return nullptr; }

private:
	DrawRecording& recording_;
};

// The host's side, recording every call the menus make.
class RecordingHost final : public HostCommands
{
public:
	// Holds a reference to the fixture's settings, which must be declared before the host.
	explicit RecordingHost(Settings& settings) : settings_(settings) {}

	Settings& GetSettings() override { return settings_; }
	SystemWindow* GetSystemWindow() override { return nullptr; }
	void Quit() override { calls.push_back("Quit"); }
	void NewGame(uint32_t difficulty) override
	{
		calls.push_back("NewGame " + std::to_string(difficulty));
		// menu_to_close is set by MenuFixture::GetMenu. Closing the menu here is why tests press
		// Esc again after a new game.
		if (menu_to_close != nullptr)
			menu_to_close->Deactivate(); // as every game start does
	}
	void Connect(const char* address, uint16_t local_udp_port, uint16_t local_tcp_port) override
	{
		calls.push_back("Connect " + std::string(address) + " " + std::to_string(local_udp_port) + " " + std::to_string(local_tcp_port));
	}
	void StartServer(uint32_t map_number, uint32_t difficulty, GameMode game_mode, bool dedicated, uint16_t tcp_port,
		uint16_t first_udp_port) override
	{
		calls.push_back("StartServer " + std::to_string(map_number) + " " + std::to_string(difficulty) + " " +
			std::to_string(uint32_t(game_mode)) + " " + (dedicated ? "dedicated" : "local") + " " +
			std::to_string(tcp_port) + " " + std::to_string(first_udp_port));
	}
	void GetSaveComments(SaveComment (&out_comments)[10]) override
	{
		calls.push_back("GetSaveComments");
		// Every one of the 10 slots is copied, whether or not it is empty.
		for (size_t i = 0; i < 10; ++i)
			out_comments[i] = comments[i];
	}
	bool IsSingleplayerGameRunning() const override { return single_player; }
	void SaveGame(uint8_t slot) override { calls.push_back("SaveGame " + std::to_string(slot)); }
	void LoadGame(uint8_t slot) override { calls.push_back("LoadGame " + std::to_string(slot)); }
	void VidRestart() override { calls.push_back("VidRestart"); }

	// Host calls in order as text, such as "NewGame 2". Tests clear this list between steps.
	std::vector<std::string> calls;
	// Zero-filled at the start, so every slot is empty until SetComment or a fill writes it.
	SaveComment comments[10]{};
	bool single_player = false;
	Menu* menu_to_close = nullptr;

	void SetComment(size_t slot, const char* text)
	{
		// The slot is zeroed first, so a shorter text is followed by zeros. A text as long as the
		// slot or longer is cut at the slot's size with no terminator.
		comments[slot] = {};
		std::strncpy(comments[slot].data(), text, comments[slot].size());
	}

private:
	Settings& settings_;
};

inline SystemEvent Key(KeyCode key, bool pressed = true)
{
	SystemEvent event;
	event.type = SystemEvent::Type::Key;
	event.event.key = {key, 0, pressed};
	return event;
}

inline SystemEvent Char(char c)
{
	SystemEvent event;
	event.type = SystemEvent::Type::CharInput;
	event.event.char_input.ch = c;
	return event;
}

// Settings in the test's own directory, a recording host and drawers, and the whole menu tree.
class MenuFixture : public ::testing::Test
{
protected:
	// settings_ and factory_ are declared before host_ and drawers_, so both already exist when
	// these are built.
	MenuFixture() : host_(settings_), drawers_(std::make_shared<SharedDrawers>(factory_)) {}

	// The tree is built on first use, so a test can put settings in place before.
	Menu& GetMenu()
	{
		// Built once here. sound_engine_ is passed as it stands at this moment, which may be null.
		if (menu_ == nullptr)
		{
			menu_ = std::make_unique<Menu>(host_, drawers_, sound_engine_);
			// Lets the host's NewGame close this menu.
			host_.menu_to_close = menu_.get();
		}
		return *menu_;
	}

	// A new tree, with every page as at start-up.
	void RebuildMenu()
	{
		// The old tree is destroyed before the new one is built.
		menu_.reset();
		GetMenu();
	}

	MainMenu& GetMainMenu()
	{
		// The root is the parent of every page's parent chain.
		MenuBase* page = GetMenu().GetCurrentPage();
		// A closed menu has no current page. Esc opens it to read the page, and a second Esc
		// closes it again, so the open state is unchanged.
		if (page == nullptr)
		{
			Press({KeyCode::Escape});
			page = GetMenu().GetCurrentPage();
			Press({KeyCode::Escape});
		}
		// The climb stops at a page with no parent or one that is its own parent.
		while (page->GetParent() != nullptr && page->GetParent() != page)
			page = page->GetParent();
		return *static_cast<MainMenu*>(page);
	}

	// Each key is sent pressed and then released, and all keys go in one ProcessEvents call.
	void Press(std::initializer_list<KeyCode> keys)
	{
		SystemEvents events;
		for (const KeyCode key : keys)
		{
			events.push_back(Key(key, true));
			events.push_back(Key(key, false));
		}
		GetMenu().ProcessEvents(events);
	}

	void PressTimes(KeyCode key, int times)
	{
		// One ProcessEvents call per press, unlike a single Press with many keys.
		for (int i = 0; i < times; ++i)
			Press({key});
	}

	void Type(const std::string& text)
	{
		SystemEvents events;
		// Only character events, with no key events.
		for (const char c : text)
			events.push_back(Char(c));
		GetMenu().ProcessEvents(events);
	}

	// Returns the shared recording. The next Draw clears it, so a reference held earlier sees the
	// new frame.
	const DrawRecording& Draw()
	{
		recording_.Clear();
		GetMenu().Draw();
		return recording_;
	}

	Settings settings_{"menu_test.cfg"};
	RecordingHost host_;
	DrawRecording recording_;
	RecordingFactory factory_{recording_};
	SharedDrawersPtr drawers_;
	// Null unless a test creates one. The menu sound tests replace or reset it after the menu is
	// built.
	std::shared_ptr<Sound::SoundEngine> sound_engine_;
	// Declared last so it is destroyed first, before the host, the drawers and the recording it
	// uses.
	std::unique_ptr<Menu> menu_;
};

} // namespace Varkhold::MenuTest
