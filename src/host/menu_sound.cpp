#include "host/menu_base.h"

#include "sound/sound_engine.h"

namespace Varkhold
{

void MenuBase::PlayMenuSound(const uint32_t sound_id)
{
	// Read at every use: the host may run without a sound engine.
	if (sound_engine_ != nullptr)
		sound_engine_->PlayHeadSound(sound_id);
}

} // namespace Varkhold
