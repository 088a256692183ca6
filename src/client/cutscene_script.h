#pragma once

#include "common/vec.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Varkhold
{

class Vfs;

// A level's cutscene as its SCRIPT file describes it: the characters placed in
// the scene level and the actions that move camera and characters, show text
// and play voices. Positions and angles are relative to the scene's room.
struct CutsceneScript
{
	// Character numbers stay below this: a scene holds a handful of characters,
	// and each one becomes a model of the scene level (at most 256 there).
	static constexpr uint32_t c_max_characters = 64;
	static constexpr uint32_t c_animations_per_character = 8;
	static constexpr uint32_t c_action_params = 6;
	static constexpr uint32_t c_name_size = 16;
	static constexpr float c_camera_units_per_cell = 64.0f;

	struct Character
	{
		char model_file_name[c_name_size]{};
		Vec3 pos;
		float angle = 0.0f; // radians
		char idle_animation_file_name[c_name_size]{};
		char animation_file_names[c_animations_per_character][c_name_size]{}; // empty names are absent
	};

	struct Action
	{
		enum class Command : int32_t
		{
			Delay = 1,
			Say = 2,
			Voice = 3,
			SetAni = 4,
			WaitKey = 5,
			MoveCamTo = 6,
		};

		Command command = Command::Delay;
		std::array<std::string, c_action_params> params;
	};

	int32_t ambient = 0; // read and kept; nothing uses it
	int32_t room = 0; // the number of the scene's player start that anchors the scene
	Vec3 camera_pos;
	float camera_angle = 0.0f; // radians
	std::vector<Character> characters;
	std::vector<Action> actions;
};

using CutsceneScriptPtr = std::shared_ptr<const CutsceneScript>;

// The script of the level with this number ("LEVELnn/SCRIPT.nn"); empty for
// numbers of 100 and above and for a missing or empty file.
CutsceneScriptPtr LoadCutsceneScript(const Vfs& vfs, uint32_t map_number);

// The "#setup" and "#action" sections of a script's text. Damaged lines are
// logged and skipped; the result always exists.
CutsceneScriptPtr ParseCutsceneScript(std::string_view text);

// Parameters of actions as numbers: a leading number is read, anything else
// (and a number that does not fit, or is not finite) reads as 0.
int32_t ScriptParamToInt(std::string_view param);
float ScriptParamToFloat(std::string_view param);

// Script distances are in 1/64 cell; the result is kept within one level's
// width around the room, so that no camera or character ends up far away.
float ScriptCoordToCells(float value, float units_per_cell);
float ScriptDegreesToRadians(float degrees);

} // namespace Varkhold
