/*
 * Each tick, ApplyProcedureMovements turns a procedure's state into a stage (0 at rest, 1 at full
 * extent) and a direction (+1, -1 or 0). Each movement command then composes an offset, a rotation
 * or a lift onto its target's transformation and adds to its velocity, z offset or angle offset.
 * Because the code adds to these values rather than setting them, several commands on one target
 * combine. TickModelAnimations separately turns the time since each model's animation start into a
 * frame at 20 frames per second.
 */
#include "server/map.h"

#include "common/math_utils.h"
#include "server/map_mechanics_helpers.h"

#include <algorithm>
#include <cmath>

// Running procedures move and turn dynamic walls and static models; static
// models play their animations.

namespace Varkhold
{

namespace
{

using CommandId = MapData::Procedure::ActionCommandId;
using State = ProcedureMovementState;

constexpr float c_animation_fps = 20.0f;
constexpr float c_fine_units = 1.0f / 256.0f; // movement arguments are in 1/256 cell

Mat3 Translation(const Vec2& offset)
{
	Mat3 m;
	m.Translate(offset);
	return m;
}

Mat3 Rotation(const float angle)
{
	Mat3 m;
	m.Rotate(angle);
	return m;
}

// Offset and velocity of move, xmove (first x, then y) and ymove (first y, then x).
void ComputeTranslation(
	const CommandId id, const Vec2& d, const float stage, const float direction, Vec2& out_offset, Vec2& out_velocity)
{
	// For example, XMove with d = (2, 1) gives an offset of (1, 0) at stage 0.25 and (2, 0.5) at
	// stage 0.75. The velocity follows whichever leg is active.
	const bool first_half = stage <= 0.5f;
	switch (id)
	{
	case CommandId::XMove:
		out_offset = first_half ? Vec2(d.x * 2.0f * stage, 0.0f) : Vec2(d.x, d.y * (2.0f * stage - 1.0f));
		out_velocity = first_half ? Vec2(d.x * direction, 0.0f) : Vec2(0.0f, d.y * direction);
		break;
	case CommandId::YMove:
		out_offset = first_half ? Vec2(0.0f, d.y * 2.0f * stage) : Vec2(d.x * (2.0f * stage - 1.0f), d.y);
		out_velocity = first_half ? Vec2(0.0f, d.y * direction) : Vec2(d.x * direction, 0.0f);
		break;
	default:
		out_offset = d * stage;
		out_velocity = d * direction;
		break;
	}
}

// Stage and direction of the movement a procedure shows in its state.
void MovementOf(const MapProcedureState& state, float& out_stage, float& out_direction)
{
	// Backward gives 1 - movement_stage, so a return retraces the forward path. StartWait and Idle
	// stay at rest, and BackWait holds at full extent with no velocity.
	out_stage = 0.0f;
	out_direction = 0.0f;
	switch (state.movement_state)
	{
	case State::Forward:
		out_stage = state.movement_stage;
		out_direction = 1.0f;
		break;
	case State::BackWait:
		out_stage = 1.0f;
		break;
	case State::Backward:
		out_stage = 1.0f - state.movement_stage;
		out_direction = -1.0f;
		break;
	case State::Idle:
	case State::StartWait:
		break;
	}
}

} // namespace

void Map::ApplyProcedureMovements(Time)
{
	for (uint32_t i = 0; i < procedures_.size(); ++i)
	{
		const MapData::Procedure& procedure = map_data_->procedures[i];
		const ProcedureState& state = procedures_[i];
		float stage = 0.0f, direction = 0.0f;
		MovementOf(state, stage, direction);
		// The flag is set only while the procedure is moving, so a target resting at an end is not
		// marked mortal.
		const bool mortal = procedure.mortal &&
			(state.movement_state == State::Forward || state.movement_state == State::Backward);
		for (const ActionCommand& command : procedure.action_commands)
			if (command.id >= CommandId::Move && command.id <= CommandId::Up)
				ApplyMovementCommand(command, stage, direction, mortal);
	}
}

void Map::ApplyMovementCommand(const ActionCommand& command, const float stage, const float direction, const bool mortal)
{
	const MapData::IndexElement element = CommandCellElement(*map_data_, command.args[0], command.args[1]);
	DynamicWall* wall = nullptr;
	StaticModel* model = nullptr;
	if (element.GetKind() == MapData::IndexElement::DynamicWall && element.GetIndex() < dynamic_walls_.size())
		wall = &dynamic_walls_[element.GetIndex()];
	else if (element.GetKind() == MapData::IndexElement::StaticModel && element.GetIndex() < static_models_.size())
		model = &static_models_[element.GetIndex()];
	else
		return;
	// Level files are outside input: a movement by no number moves nothing.
	for (int i = 2; i <= 4; ++i)
		if (!std::isfinite(command.args[i]))
			return;

	Mat3& transformation = wall != nullptr ? wall->transformation : model->transformation;
	const Vec2 d(command.args[2] * c_fine_units, command.args[3] * c_fine_units);
	switch (command.id)
	{
	case CommandId::Move:
	case CommandId::XMove:
	case CommandId::YMove:
	{
		Vec2 offset, velocity;
		ComputeTranslation(command.id, d, stage, direction, offset, velocity);
		transformation *= Translation(offset);
		if (wall != nullptr)
		{
			wall->vert_velocity[0] += velocity;
			wall->vert_velocity[1] += velocity;
		}
		else
			model->velocity += velocity;
		break;
	}
	case CommandId::Rotate:
	{
		const Vec2 center = d;
		const float angle = command.args[4] * (c_pi / 180.0f);
		// Shifting by -center, rotating and shifting back rotates the target about the point d.
		transformation *= Translation(-center) * Rotation(angle * stage) * Translation(center);
		if (wall != nullptr)
		{
			// Tangential velocity of each end about the center.
			const MapData::Wall& source = map_data_->dynamic_walls[element.GetIndex()];
			const Vec2 ends[2] = {Vec2(source.x0, source.y0) * transformation, Vec2(source.x1, source.y1) * transformation};
			for (int j = 0; j < 2; ++j)
				wall->vert_velocity[j] +=
					Vec2(-(ends[j].y - center.y), ends[j].x - center.x) * (c_two_pi * direction * angle);
		}
		else
			model->angle_offset += angle * stage;
		break;
	}
	case CommandId::Up:
		(wall != nullptr ? wall->z_offset : model->z_offset) += command.args[2] * stage / 64.0f;
		break;
	default:
		break;
	}
	if (mortal)
		(wall != nullptr ? wall->mortal : model->mortal) = true;
}

void Map::TickModelAnimations(const Time now)
{
	for (StaticModel& model : static_models_)
	{
		const Model* geometry = GetModel(model.model_id);
		const int64_t frames_count = geometry == nullptr ? 0 : int64_t(geometry->frames_count);
		// Start times in the future (restored saves) count as frame 0.
		const float f = std::max(0.0f, (now - model.animation_start_time).ToSeconds() * c_animation_fps);
		// The clamp to 1e15 keeps very old start times from overflowing the integer conversion.
		const int64_t whole = int64_t(std::min(std::floor(f), 1.0e15f));
		switch (model.animation_state)
		{
		case StaticModelAnimationState::Looped:
		{
			const int64_t nearest = int64_t(std::min(std::round(f), 1.0e15f));
			// Looped rounds to the nearest frame: f = 12.6 with 10 frames gives 13 % 10 = 3. A
			// model without frames shows frame 0.
			model.current_animation_frame = frames_count == 0 ? 0 : int32_t(nearest % frames_count);
			break;
		}
		case StaticModelAnimationState::PlayOnceForward:
			// With 5 frames, frames 0 to 3 are shown. Once whole reaches 4, the model stops with
			// stop frame 4, which the Stopped branch shows on the next tick. With no frames it
			// stops at once, at frame 0.
			if (whole < frames_count - 1)
				model.current_animation_frame = int32_t(whole);
			else
			{
				model.animation_state = StaticModelAnimationState::Stopped;
				model.animation_stop_frame = int32_t(std::max<int64_t>(0, frames_count - 1));
			}
			break;
		case StaticModelAnimationState::PlayOnceBackward:
		{
			// Counts down from the stop frame. When it reaches 0 the model stops there.
			const int64_t m = int64_t(model.animation_stop_frame) - whole;
			if (m >= 1)
				model.current_animation_frame = int32_t(m);
			else
			{
				model.animation_state = StaticModelAnimationState::Stopped;
				model.animation_stop_frame = 0;
			}
			break;
		}
		case StaticModelAnimationState::Stopped:
			model.current_animation_frame = model.animation_stop_frame;
			break;
		}
	}
}

} // namespace Varkhold
