/*
 * Helpers shared by every menu page: the base page's parent link and empty activation hook, layout
 * measures read from the drawers, centred text and picture pages with their titles, key and
 * character extraction from system events, and cyclic row movement. Pages call GetMenuMeasures
 * once per Draw and pass the result to DrawTextPage and PrintText, so all text and layout use the
 * same menu scale.
 */
#include "host/menu_base.h"

#include <algorithm>
#include <vector>

namespace Varkhold
{

namespace
{

// Menu pictures are made of rows of this many pixel lines.
constexpr uint32_t c_picture_row_height = 20;

} // namespace

// Only a reference to the caller's shared pointer is kept, so that pointer object must outlive the
// page.
MenuBase::MenuBase(MenuBase* const parent, const std::shared_ptr<Sound::SoundEngine>& sound_engine)
	: parent_(parent), sound_engine_(sound_engine)
{
}

MenuBase* MenuBase::GetParent()
{
	return parent_;
}

void MenuBase::OnActivated()
{
}

MenuMeasures GetMenuMeasures(IMenuDrawer& menu_drawer, ITextDrawer& text_drawer)
{
	const ViewportSize viewport = menu_drawer.GetViewportSize();
	MenuMeasures measures;
	measures.scale = int(menu_drawer.GetMenuScale());
	measures.line_height = int(text_drawer.GetLineHeight());
	measures.width = int(viewport.width);
	measures.height = int(viewport.height);
	return measures;
}

MenuPanel DrawTextPage(IMenuDrawer& menu_drawer, ITextDrawer& text_drawer, const MenuMeasures& measures,
	const int width, const int height, const char* const title)
{
	MenuPanel panel;
	// With a 640-wide viewport and a 200-wide panel, x0 is 320 - 100 = 220; integer division drops
	// the remainder of odd sizes.
	panel.x0 = measures.width / 2 - width / 2;
	panel.y0 = measures.height / 2 - height / 2;
	menu_drawer.DrawMenuBackground(panel.x0, panel.y0, uint32_t(width), uint32_t(height));
	// The title sits one scaled text row plus two scaled pixels above the panel's top edge,
	// centred on the viewport.
	PrintText(text_drawer, measures, measures.width / 2, panel.y0 - measures.scale * (measures.line_height + 2),
		title, 0, ITextDrawer::Alignment::Center);
	return panel;
}

void DrawPicturePage(IMenuDrawer& menu_drawer, ITextDrawer& text_drawer, const IMenuDrawer::MenuPicture picture,
	const char* const title, const std::span<const IMenuDrawer::PictureColor> row_colors)
{
	const MenuMeasures m = GetMenuMeasures(menu_drawer, text_drawer);
	const PictureSize size = menu_drawer.GetPictureSize(picture);
	const int width = m.scale * int(size.width);
	const int height = m.scale * int(size.height);
	const int x = m.width / 2 - width / 2;
	const int y = m.height / 2 - height / 2;
	menu_drawer.DrawMenuBackground(x, y, uint32_t(width), uint32_t(height));
	PrintText(text_drawer, m, m.width / 2, y - m.scale * (m.line_height + 2), title, 0, ITextDrawer::Alignment::Center);

	// The drawer takes a colour for every row the picture has, and a replaced picture
	// may have more rows than the page knows: those are drawn as normal rows.
	std::vector<IMenuDrawer::PictureColor> colors(row_colors.begin(), row_colors.end());
	// The count is one colour per 20-line row plus one. A 70-line picture gives 70 / 20 + 1 = 4
	// entries, so three given colours get one Normal added; extra given colours are kept.
	colors.resize(std::max(colors.size(), size_t(size.height / c_picture_row_height) + 1), IMenuDrawer::PictureColor::Normal);
	menu_drawer.DrawMenuPicture(x, y, picture, colors.data());
}

void PrintText(ITextDrawer& text_drawer, const MenuMeasures& measures, const int x, const int y, const char* const text,
	const uint32_t font_color, const ITextDrawer::Alignment alignment)
{
	text_drawer.Print(x, y, text, uint32_t(measures.scale), ITextDrawer::FontColor(font_color), alignment);
}

std::optional<KeyCode> GetPressedKey(const SystemEvent& event)
{
	// Only presses count: key releases and all other event types give nothing.
	if (event.type != SystemEvent::Type::Key || !event.event.key.pressed)
		return std::nullopt;
	return event.event.key.key_code;
}

std::optional<char> GetCharInput(const SystemEvent& event)
{
	if (event.type != SystemEvent::Type::CharInput)
		return std::nullopt;
	return event.event.char_input.ch;
}

uint32_t PreviousRow(const uint32_t row, const uint32_t row_count)
{
	// With three rows, row 0 wraps to 2 and row 2 goes to 1.
	return row == 0 ? row_count - 1 : row - 1;
}

uint32_t NextRow(const uint32_t row, const uint32_t row_count)
{
	// With three rows, row 2 wraps to 0; any row at or past the count also gives 0.
	return row + 1 >= row_count ? 0 : row + 1;
}

} // namespace Varkhold
