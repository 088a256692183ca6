#pragma once

#include "common/save_file.h"
#include "host/menu_base.h"

#include <string>

namespace Varkhold
{

class HostCommands;

// The ten save slots with their comments, to save into or to load from.
class SaveLoadMenu final : public MenuBase
{
public:
	enum class Mode
	{
		Save = 0,
		Load = 1,
	};

	SaveLoadMenu(MenuBase* parent, const std::shared_ptr<Sound::SoundEngine>& sound_engine, HostCommands& host_commands, Mode mode);

	// Rereads the comments, so the slots show what is stored now.
	void OnActivated() override;
	void Draw(IMenuDrawer& menu_drawer, ITextDrawer& text_drawer) override;
	MenuBase* ProcessEvent(const SystemEvent& event) override;

private:
	bool IsSlotEmpty(uint32_t slot) const;
	// The comment's text, never read past its 32 bytes.
	std::string GetCommentText(uint32_t slot) const;

	HostCommands& host_commands_;
	const Mode mode_;
	uint32_t current_slot_ = 0;
	SaveComment comments_[c_save_slots]{}; // the host fills them as an array
};

} // namespace Varkhold
