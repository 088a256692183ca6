#pragma once

#include "client/i_menu_drawer.h"
#include "client/i_text_drawer.h"
#include "system/system_event.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace Varkhold
{

namespace Sound
{
class SoundEngine;
}

// Global sounds of the menus, played at the listener.
namespace MenuSound
{
constexpr uint32_t c_slider = 2;
constexpr uint32_t c_back = 3;
constexpr uint32_t c_move = 4;
constexpr uint32_t c_choose = 5;
} // namespace MenuSound

// One page of the menu tree. A page answers every event with the page that is
// current next: itself, its parent, a child, or none to close the menu.
class MenuBase
{
public:
	// The sound engine is the host's member, read at every use: it may be absent.
	MenuBase(MenuBase* parent, const std::shared_ptr<Sound::SoundEngine>& sound_engine);
	virtual ~MenuBase() = default;

	MenuBase(const MenuBase&) = delete;
	MenuBase& operator=(const MenuBase&) = delete;

	// The page Esc leads to.
	virtual MenuBase* GetParent();
	virtual void OnActivated();
	virtual void Draw(IMenuDrawer& menu_drawer, ITextDrawer& text_drawer) = 0;
	virtual MenuBase* ProcessEvent(const SystemEvent& event) = 0;

	void PlayMenuSound(uint32_t sound_id);

protected:
	MenuBase* const parent_;

private:
	const std::shared_ptr<Sound::SoundEngine>& sound_engine_;
};

// The measures every page lays itself out with.
struct MenuMeasures
{
	int scale = 1; // menu scale
	int line_height = 0; // text line height at scale 1
	int width = 0; // viewport
	int height = 0;

	// Distance between two rows of text.
	int RowStep() const { return scale * line_height; }
};

MenuMeasures GetMenuMeasures(IMenuDrawer& menu_drawer, ITextDrawer& text_drawer);

// Top-left corner of a text page's content.
struct MenuPanel
{
	int x0 = 0;
	int y0 = 0;
};

// Background panel of the given content size centred on the viewport, with the title above.
MenuPanel DrawTextPage(IMenuDrawer& menu_drawer, ITextDrawer& text_drawer, const MenuMeasures& measures,
	int width, int height, const char* title);

// A picture page: panel, title and the picture with one colour per row.
void DrawPicturePage(IMenuDrawer& menu_drawer, ITextDrawer& text_drawer, IMenuDrawer::MenuPicture picture,
	const char* title, std::span<const IMenuDrawer::PictureColor> row_colors);

void PrintText(ITextDrawer& text_drawer, const MenuMeasures& measures, int x, int y, const char* text,
	uint32_t font_color, ITextDrawer::Alignment alignment);

// Font colours of a current and another row.
inline uint32_t RowColor(bool current, uint32_t current_color, uint32_t other_color)
{
	return current ? current_color : other_color;
}

// The key of a pressed key event; nothing for releases and other events.
std::optional<KeyCode> GetPressedKey(const SystemEvent& event);
// The character of a CharInput event.
std::optional<char> GetCharInput(const SystemEvent& event);

// Cyclic row movement.
uint32_t PreviousRow(uint32_t row, uint32_t row_count);
uint32_t NextRow(uint32_t row, uint32_t row_count);

} // namespace Varkhold
