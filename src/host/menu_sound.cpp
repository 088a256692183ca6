#include "host/menu_base.h"

namespace Varkhold
{

void MenuBase::PlayMenuSound(const uint32_t sound_id)
{
	// The sound engine is wired in once it exists.
	(void)sound_id;
	(void)sound_engine_;
}

} // namespace Varkhold
