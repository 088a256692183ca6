/*
 * Plays a cutscene script one frame at a time. Process ticks the scene's map state and counts this
 * call's key presses. Escape instead moves current_action_ past the last action. Then it either
 * resumes the waiting action through FinishWaitingAction or runs further actions. RunActions
 * starts actions in order through StartAction until one returns a positive wait or a wait_key
 * finds no press. The waiting action is then the one just before current_action_, and
 * action_wait_start_ marks when it began. Hold records the frame time at which playing stopped.
 */
#include "client/cutscene_player.h"

#include "client/map_state.h"
#include "common/log.h"
#include "resources/model.h"
#include "sound/sound_engine.h"

#include <cmath>

namespace Varkhold
{

namespace
{

using Action = CutsceneScript::Action;
using Command = Action::Command;

// The draw code uses the same rate to pick frames, so a SetAni wait lasts exactly one pass of the
// animation on screen.
constexpr float c_animation_frames_per_second = 20.0f;

// Waits are taken as written, however long: Escape ends any cutscene. They
// stay floats compared with the elapsed time and never become Time values.
float DelaySeconds(const Action& action)
{
	// A missing or non-numeric first parameter reads as 0, which StartAction returns as no wait at
	// all.
	return ScriptParamToFloat(action.params[0]);
}

float MoveCamToSeconds(const Action& action)
{
	// The fifth parameter of movecamto is its duration in seconds, after x, y, z and the angle.
	return ScriptParamToFloat(action.params[4]);
}

CutscenePlayer::Camera Interpolate(const CutscenePlayer::Camera& a, const CutscenePlayer::Camera& b, const float t)
{
	// A linear blend of position and angle: t 0 gives a, t 1 gives b, and t 0.25 lies a quarter of
	// the way from a.
	return CutscenePlayer::Camera{a.pos * (1.0f - t) + b.pos * t, a.angle * (1.0f - t) + b.angle * t};
}

} // namespace

void CutscenePlayer::Process(const SystemEvents& events)
{
	// Without a script there is nothing to tick, count or run.
	if (script_ == nullptr)
		return;

	const Time now = Time::CurrentTime();
	// The map ticks before the over check, so the scene keeps advancing on every call while a
	// script is set.
	scene_map_state_->Tick(now);
	if (IsOver())
		return;

	// Key presses count for this call only.
	uint32_t pending_key_presses = 0;
	for (const SystemEvent& event : events)
	{
		if (event.type != SystemEvent::Type::Key || !event.event.key.pressed)
			continue;
		if (event.event.key.key_code == KeyCode::Escape)
		{
			// Past the last action RunActions starts nothing more; the rest of this call's events
			// are dropped.
			current_action_ = uint32_t(script_->actions.size());
			return;
		}
		++pending_key_presses;
	}

	// While an action still waits nothing further runs, and this frame's key presses are dropped,
	// so a key pressed during a delay does not satisfy a later wait_key.
	if (action_waiting_ && !FinishWaitingAction(now))
		return;
	// Also reached when nothing was waiting; clearing here ends the finished wait before the next
	// actions start.
	action_waiting_ = false;
	RunActions(now, pending_key_presses);
}

bool CutscenePlayer::FinishWaitingAction(const Time now)
{
	// RunActions advanced current_action_ past the waiting action before its wait began, hence the
	// -1.
	const Action& action = script_->actions[current_action_ - 1];
	const float elapsed = (now - action_wait_start_).ToSeconds();
	switch (action.command)
	{
	case Command::SetAni:
	{
		const uint32_t character = uint32_t(ScriptParamToInt(action.params[0]));
		const Model* const model = CharacterModel(character);
		if (model == nullptr)
			break;
		CharacterState& state = characters_states_[character];
		// An animation index outside the model's list counts as zero frames, which ends the wait
		// at once.
		const uint32_t frames_count = state.animation < model->animations.size() ? model->animations[state.animation].frames_count : 0;
		// Counts whole frames shown so far: a 30-frame animation ends its wait once elapsed
		// reaches 1.5 s, since trunc(1.5 * 20) is 30.
		if (std::trunc(elapsed * c_animation_frames_per_second) < float(frames_count))
		{
			Hold(now);
			return false;
		}
		// After one pass the character falls back to its idle animation, whose clock starts now.
		state = CharacterState{IdleAnimation(character), now};
		break;
	}
	case Command::MoveCamTo:
	{
		const float duration = MoveCamToSeconds(action);
		if (elapsed < duration)
		{
			// A 2 s move at 0.5 s elapsed gives t 0.25.
			camera_now_ = Interpolate(camera_start_, camera_target_, elapsed / duration);
			Hold(now);
			return false;
		}
		// Snapping to the target keeps the camera from stopping short when the last frame came
		// before the duration.
		camera_now_ = camera_target_;
		break;
	}
	case Command::Delay:
		if (elapsed < DelaySeconds(action))
		{
			Hold(now);
			return false;
		}
		break;
	default:
		break;
	}
	return true;
}

void CutscenePlayer::RunActions(const Time now, uint32_t pending_key_presses)
{
	// Any number of actions without a wait, such as say lines and voices, run in one frame until
	// one needs time or a key.
	while (current_action_ < script_->actions.size())
	{
		const Action& action = script_->actions[current_action_];
		if (action.command == Command::WaitKey)
		{
			// Tried again next frame until a key is pressed.
			if (pending_key_presses == 0)
			{
				Hold(now);
				return;
			}
			// Each press satisfies one wait_key, so two presses in one frame pass two wait_keys in
			// a row.
			--pending_key_presses;
		}
		const float wait = StartAction(action, now);
		// Advanced before the wait is recorded, so FinishWaitingAction finds this action at
		// current_action_ - 1.
		++current_action_;
		if (wait > 0.0f)
		{
			action_wait_start_ = now;
			action_waiting_ = true;
			Hold(now);
			return;
		}
	}
}

float CutscenePlayer::StartAction(const Action& action, const Time now)
{
	switch (action.command)
	{
	case Command::Delay:
		return DelaySeconds(action);
	case Command::Say:
		// say_lines_ works as a ring: line number c_say_lines + 1 overwrites the slot of the
		// first.
		say_lines_[next_say_line_] = action.params[0];
		next_say_line_ = (next_say_line_ + 1) % c_say_lines;
		return 0.0f;
	case Command::Voice:
		// The sound name is the second parameter; an empty one plays nothing.
		if (sound_engine_ != nullptr && !action.params[1].empty())
			sound_engine_->PlayOneTimeSound(action.params[1].c_str());
		return 0.0f;
	case Command::SetAni:
		return StartSetAni(action, now);
	case Command::MoveCamTo:
		return StartMoveCamTo(action);
	case Command::WaitKey:
		return 0.0f;
	}
	// Commands outside the switch start nothing and need no wait.
	return 0.0f;
}

float CutscenePlayer::StartSetAni(const Action& action, const Time now)
{
	const int32_t character = ScriptParamToInt(action.params[0]);
	const int32_t animation = ScriptParamToInt(action.params[1]);
	// A negative number never reaches CharacterModel, whose parameter is unsigned.
	const Model* const model = character >= 0 ? CharacterModel(uint32_t(character)) : nullptr;
	if (model == nullptr || model->animations.empty())
		return 0.0f;
	// An animation the model lacks would be drawn from frames it does not have.
	if (animation < 0 || uint32_t(animation) >= model->animations.size())
	{
		// The character keeps its current animation, and the action needs no wait.
		Log::Info("Warning, cutscene character ", character, " has no animation ", animation);
		return 0.0f;
	}
	characters_states_[uint32_t(character)] = CharacterState{uint32_t(animation), now};
	// The wait is one pass of the animation: 40 frames at 20 per second give 2 s, and a zero-frame
	// animation waits for nothing.
	return float(model->animations[uint32_t(animation)].frames_count) / c_animation_frames_per_second;
}

float CutscenePlayer::StartMoveCamTo(const Action& action)
{
	const Vec3 target(
		ScriptCoordToCells(ScriptParamToFloat(action.params[0]), CutsceneScript::c_camera_units_per_cell),
		ScriptCoordToCells(ScriptParamToFloat(action.params[1]), CutsceneScript::c_camera_units_per_cell),
		ScriptCoordToCells(ScriptParamToFloat(action.params[2]), CutsceneScript::c_camera_units_per_cell));
	// Each move starts from the previous target, not from camera_now_.
	camera_start_ = camera_target_;
	// The fourth parameter is the camera angle in degrees.
	camera_target_ = ToRoom(target, ScriptDegreesToRadians(ScriptParamToFloat(action.params[3])));
	// A move without a positive duration waits for nothing and leaves the camera
	// where it is; the next move starts from this target.
	return MoveCamToSeconds(action);
}

void CutscenePlayer::Hold(const Time now)
{
	// CharacterFrame measures animation progress against this time rather than the draw time, so
	// animations advance only in processed frames.
	last_process_time_ = now;
}

} // namespace Varkhold
