#pragma once

#include <cstdint>

namespace Varkhold
{

enum class GameMode : uint32_t
{
	SinglePlayer = 0,
	Cooperative = 1,
	Deathmatch = 2,
};

// Difficulty flags of placements; deathmatch adds its own bit to the placement mask.
constexpr uint32_t c_difficulty_easy = 1;
constexpr uint32_t c_difficulty_normal = 2;
constexpr uint32_t c_difficulty_hard = 4;
constexpr uint32_t c_deathmatch_placement_flag = 8;

} // namespace Varkhold
