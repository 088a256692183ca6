/*
 * Serves one page for both saving and loading. The mode fixed at construction picks the title and
 * what Enter does. The slot comments are fetched from the host each time the page is activated,
 * and both Draw and the load check read that cached copy.
 */
#include "host/menu_save_load.h"

#include "host/host_commands.h"

#include <cstring>

namespace Varkhold
{

SaveLoadMenu::SaveLoadMenu(MenuBase* const parent, const std::shared_ptr<Sound::SoundEngine>& sound_engine,
	HostCommands& host_commands, const Mode mode)
	: MenuBase(parent, sound_engine), host_commands_(host_commands), mode_(mode)
{
}

void SaveLoadMenu::OnActivated()
{
	host_commands_.GetSaveComments(comments_);
}

void SaveLoadMenu::Draw(IMenuDrawer& menu_drawer, ITextDrawer& text_drawer)
{
	const MenuMeasures m = GetMenuMeasures(menu_drawer, text_drawer);
	const MenuPanel panel = DrawTextPage(menu_drawer, text_drawer, m, 180 * m.scale, int(c_save_slots) * m.RowStep(),
		mode_ == Mode::Save ? "Save" : "Load");
	for (uint32_t slot = 0; slot < c_save_slots; ++slot)
	{
		// Empty slots show three dots in place of a comment.
		const std::string text = IsSlotEmpty(slot) ? "..." : GetCommentText(slot);
		PrintText(text_drawer, m, panel.x0 + 20 * m.scale, panel.y0 + m.RowStep() * int(slot), text.c_str(),
			RowColor(slot == current_slot_, 1, 0), ITextDrawer::Alignment::Left);
	}
}

MenuBase* SaveLoadMenu::ProcessEvent(const SystemEvent& event)
{
	const std::optional<KeyCode> key = GetPressedKey(event);
	if (key == KeyCode::Up)
	{
		PlayMenuSound(MenuSound::c_move);
		current_slot_ = PreviousRow(current_slot_, c_save_slots);
	}
	else if (key == KeyCode::Down)
	{
		PlayMenuSound(MenuSound::c_move);
		current_slot_ = NextRow(current_slot_, c_save_slots);
	}
	else if (key == KeyCode::Enter && mode_ == Mode::Save)
	{
		// Saving is allowed into any slot, whether empty or not.
		PlayMenuSound(MenuSound::c_choose);
		host_commands_.SaveGame(uint8_t(current_slot_));
		return nullptr;
	}
	else if (key == KeyCode::Enter && !IsSlotEmpty(current_slot_))
	{
		// Only a slot with a comment can be loaded; Enter on an empty slot leaves the page as it
		// is.
		host_commands_.LoadGame(uint8_t(current_slot_));
		return nullptr;
	}
	return this;
}

bool SaveLoadMenu::IsSlotEmpty(const uint32_t slot) const
{
	// A slot counts as empty when its comment starts with a zero byte.
	return comments_[slot][0] == '\0';
}

std::string SaveLoadMenu::GetCommentText(const uint32_t slot) const
{
	const SaveComment& comment = comments_[slot];
	return std::string(comment.data(), strnlen(comment.data(), comment.size()));
}

} // namespace Varkhold
