/*
 * Fades background sounds between choices. ApplyFade lowers the volume while the wanted number
 * differs, switches at zero, then raises the volume back toward 1; TakeTimeDelta supplies the
 * seconds between calls.
 */
#include "sound/sound_fade.h"

#include <algorithm>

namespace Varkhold::Sound
{

namespace
{

constexpr float c_fade_speed = 2.0f; // volume per second

} // namespace

void ApplyFade(uint32_t wanted, uint32_t& current, float& volume, float dt)
{
	if (wanted == current)
	{
		volume = std::min(1.0f, volume + c_fade_speed * dt);
		return;
	}
	volume -= c_fade_speed * dt;
	if (volume <= 0.0f)
	{
		current = wanted;
		volume = 0.0f;
	}
}

float TakeTimeDelta(Time& last_update)
{
	const Time now = Time::CurrentTime();
	const float dt = (now - last_update).ToSeconds();
	last_update = now;
	return dt;
}

} // namespace Varkhold::Sound
