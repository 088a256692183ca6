#pragma once

#include <cstdint>

namespace Varkhold::Sound
{

// One space of sound identifiers for everything the game plays.
constexpr uint32_t c_max_global_sounds = 80; // 0 to 79: the description file's sounds
constexpr uint32_t c_first_map_sound = 80; // 80 to 111: the level's own sounds
constexpr uint32_t c_first_ambient_sound = 112; // 112 to 143: the level's ambient sounds
constexpr uint32_t c_map_sounds_count = 32;
constexpr uint32_t c_first_monster_sound = 144; // 144 + 8 * monster type + sound number
constexpr uint32_t c_max_monster_types = 24;
constexpr uint32_t c_sounds_per_monster = 8;
constexpr uint32_t c_max_sounds = c_first_monster_sound + c_max_monster_types * c_sounds_per_monster; // 336

constexpr uint32_t c_text_message_sound = 61; // played at the head with a level message

} // namespace Varkhold::Sound
