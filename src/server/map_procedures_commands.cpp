/*
 * Each helper reads a procedure from map_data_ and changes the map's runtime copies:
 * static_models_, dynamic_walls_, light_sources_ and procedures_. Client-visible changes are
 * queued in events_ rather than sent. A command that targets a cell looks up its first two
 * arguments with CommandCellElement, and its kind and index are checked before any runtime array
 * is touched. Light ids are derived from the procedure number and the command index, so
 * TurnProcedureLightsOut finds exactly the lights that RunStartCommand created.
 */
#include "server/map.h"

#include "net/message_encoding.h"
#include "server/map_data_access.h"
#include "server/map_mechanics_helpers.h"

#include <algorithm>

// What a procedure does when its movement starts and ends: switch models,
// start commands (locks, animations, lights, zones, model and texture
// changes, explosions), the end of the forward movement, lights out and the
// procedure's sound.

namespace Varkhold
{

namespace
{

using CommandId = MapData::Procedure::ActionCommandId;

// These are the link_switch_state values. A model already in the wanted state is skipped, so
// repeated turns in the same direction do nothing.
constexpr uint8_t c_switch_forward = 1;
constexpr uint8_t c_switch_back = 0;
constexpr int32_t c_model_command_base = 33; // playani and stopani name model kind N - 33
constexpr int32_t c_change_model_base = 93; // change makes a model of kind N + 93

// Relies on the movement ids lying next to each other in the enum, from Move to Up.
bool IsMovementCommand(const CommandId id)
{
	return id >= CommandId::Move && id <= CommandId::Up;
}

bool HasCommand(const MapData::Procedure& procedure, const CommandId id)
{
	for (const MapData::Procedure::ActionCommand& command : procedure.action_commands)
		if (command.id == id)
			return true;
	return false;
}

// A light id names the command and its procedure.
uint16_t LightSourceId(const uint32_t procedure_number, const uint32_t command_index)
{
	// For example, procedure 3 and command 5 give 5 + 768 = 773.
	return uint16_t(command_index + 256u * procedure_number);
}

// Positions of 64 and more are given in 1/256 cell.
float LightCoordinate(const float value)
{
	// For example, 640 gives 2.5 and 64 gives 0.25, while 10 stays 10 cells.
	return value >= 64.0f ? value / 256.0f : value;
}

// The model kind a playani or stopani command names; false when it names none.
bool CommandModelKind(const float arg, uint8_t& out_model_id)
{
	// The argument is truncated first: 40.9 becomes 40, which names kind 7. Arguments below 33 and
	// kinds at or past c_invalid_model_id name no model.
	const int32_t id = TruncToInt(arg) - c_model_command_base;
	if (TruncToInt(arg) < c_model_command_base || id >= int32_t(MapStaticModel::c_invalid_model_id))
		return false;
	out_model_id = uint8_t(id);
	return true;
}

// A light's lifetime from the level: never negative, never so long that the end time wraps.
Time LightDuration(const float seconds)
{
	// A negative or NaN value fails the test and gives 0. The cap is 1e7 seconds.
	const double limited = seconds > 0.0f ? std::min(double(seconds), 1.0e7) : 0.0;
	return Time::FromSeconds(limited);
}

uint8_t ToBrightness(const float brightness)
{
	// Truncates and then clamps, so 300.5 gives 255 and -3 gives 0.
	return uint8_t(ClampInt(TruncToInt(brightness), 0, 255));
}

} // namespace

// For each linked switch cell that holds a static model, flips its switch state once, plays its
// event sound and, only if the model is stopped, starts a one-shot animation. Forward plays from
// frame 0, and back plays down from the last frame.
void Map::TurnSwitchModels(const uint32_t procedure_number, const bool forward, const Time now)
{
	const uint8_t direction = forward ? c_switch_forward : c_switch_back;
	for (const MapData::Procedure::CellPos& cell : map_data_->procedures[procedure_number].link_switch_pos)
	{
		const MapData::IndexElement element = CellElement(*map_data_, cell.x, cell.y);
		if (element.GetKind() != MapData::IndexElement::StaticModel || element.GetIndex() >= static_models_.size())
			continue;
		StaticModel& model = static_models_[element.GetIndex()];
		if (model.link_switch_state == direction)
			continue;
		model.link_switch_state = direction;

		const MapData::ModelDescription* description = GetModelDescription(model.model_id);
		uint8_t sound_id = 0;
		if (description != nullptr && ToSoundId(description->event_sfx_number, sound_id))
			PlayMapEventSound(Vec3(model.pos.xy(), 1.0f), sound_id);

		// A model that is already animating keeps its animation; only its switch state and its
		// sound change.
		if (model.animation_state != StaticModelAnimationState::Stopped)
			continue;
		model.animation_start_time = now;
		if (forward)
		{
			model.animation_state = StaticModelAnimationState::PlayOnceForward;
			model.animation_stop_frame = 0;
		}
		else
		{
			const Model* geometry = GetModel(model.model_id);
			model.animation_state = StaticModelAnimationState::PlayOnceBackward;
			// A missing geometry or one with no frames stops at frame 0.
			model.animation_stop_frame = geometry == nullptr || geometry->frames_count == 0 ? 0 : int32_t(geometry->frames_count - 1);
		}
	}
}

void Map::RunStartCommands(const uint32_t procedure_number, const Time now)
{
	const size_t count = map_data_->procedures[procedure_number].action_commands.size();
	// Commands run in list order, so a later Lock overrides an earlier Unlock of the same target.
	for (uint32_t i = 0; i < count; ++i)
		RunStartCommand(procedure_number, i, now);
}

void Map::RunStartCommand(const uint32_t procedure_number, const uint32_t command_index, const Time now)
{
	const ActionCommand& command = map_data_->procedures[procedure_number].action_commands[command_index];
	const float* a = command.args;
	// The cell lookup runs for every command. Only Light and Explode use at_model.
	const MapData::IndexElement element = CommandCellElement(*map_data_, a[0], a[1]);
	const bool at_model =
		element.GetKind() == MapData::IndexElement::StaticModel && element.GetIndex() < static_models_.size();

	switch (command.id)
	{
	case CommandId::Lock:
	case CommandId::Unlock:
	{
		// The target procedure number is in a[0]. Out-of-range numbers are ignored, and a
		// procedure may lock itself.
		const int32_t target = TruncToInt(a[0]);
		if (target >= 0 && uint32_t(target) < procedures_.size())
			procedures_[uint32_t(target)].locked = command.id == CommandId::Lock;
		break;
	}
	case CommandId::PlayAni:
	case CommandId::StopAni:
	{
		uint8_t model_id = 0;
		if (!CommandModelKind(a[0], model_id))
			break;
		// Acts on every model of that kind in the map, not only on the commanded cell.
		for (StaticModel& model : static_models_)
		{
			if (model.model_id != model_id)
				continue;
			if (command.id == CommandId::StopAni)
			{
				// A stopped model shows its animation_stop_frame on the next animation tick.
				model.animation_state = StaticModelAnimationState::Stopped;
				continue;
			}
			model.animation_state = StaticModelAnimationState::Looped;
			model.animation_stop_frame = 0;
			model.animation_start_time = now;
		}
		break;
	}
	case CommandId::Light:
	{
		// A model that is already lit keeps its light. Here a[2] is the lifetime in seconds, a[3]
		// the radius in 1/256 cell and a[4] the brightness.
		if (!at_model || static_models_[element.GetIndex()].light != nullptr)
			break;
		StaticModel& model = static_models_[element.GetIndex()];
		model.light = std::make_unique<ModelLight>();
		model.light->start_time = now;
		model.light->end_time = now + LightDuration(a[2]);
		model.light->radius = a[3] / 256.0f;
		model.light->brightness = a[4];

		Messages::ModelLightSourceBirth message;
		message.static_model_index = element.GetIndex();
		message.position = Position2ToMessagePosition(model.pos.xy());
		message.radius = CoordToMessageCoord(model.light->radius);
		message.brightness = ToBrightness(model.light->brightness);
		events_.model_light_source_birth.push_back(message);
		break;
	}
	case CommandId::Change:
		ChangeModelOrWall(command);
		break;
	case CommandId::Death:
		SetDamageZone(command, true);
		break;
	case CommandId::Wind:
		SetWindZone(command, true);
		break;
	case CommandId::Explode:
		if (at_model)
			DestroyModel(element.GetIndex());
		break;
	case CommandId::Source:
	{
		const uint16_t id = LightSourceId(procedure_number, command_index);
		// operator[] creates or overwrites the entry, so running the procedure again replaces its
		// light instead of adding a second one.
		LightSource& light = light_sources_[id];
		light.birth_time = now;
		light.pos = Vec2(LightCoordinate(a[0]), LightCoordinate(a[1]));
		light.radius = a[2] * 0.25f;
		light.brightness = a[3];
		light.turn_on_time_ms = uint16_t(ClampInt(TruncToInt(a[4]), 0, 0xFFFF));

		Messages::LightSourceBirth message;
		message.light_source_id = id;
		message.position = Position2ToMessagePosition(light.pos);
		message.radius = CoordToMessageCoord(light.radius);
		message.brightness = ToBrightness(light.brightness);
		message.action_parameter = light.turn_on_time_ms;
		events_.light_source_birth.push_back(message);
		break;
	}
	default: // movements, quake, ambient, waitout, nonstop: nothing at the start
		break;
	}
}

// On a model, args[2] + 93 becomes the new kind. On a dynamic wall, args[2] becomes the new
// texture. Any other cell is left alone.
void Map::ChangeModelOrWall(const ActionCommand& command)
{
	const MapData::IndexElement element = CommandCellElement(*map_data_, command.args[0], command.args[1]);
	const int32_t value = TruncToInt(command.args[2]);
	if (element.GetKind() == MapData::IndexElement::StaticModel && element.GetIndex() < static_models_.size())
	{
		const int32_t new_id = value + c_change_model_base;
		if (new_id < 0 || new_id > int32_t(MapStaticModel::c_invalid_model_id))
			return;
		StaticModel& model = static_models_[element.GetIndex()];
		const MapData::ModelDescription* description = GetModelDescription(model.model_id);
		// The animation state is chosen from the old model's description. With no description the
		// model loops, and with a kind code whose low byte is 0xFF it stops. Otherwise its state
		// is kept.
		if (description == nullptr)
		{
			model.animation_state = StaticModelAnimationState::Looped;
			model.animation_stop_frame = 0;
		}
		else if ((uint32_t(ModelKindCode(*description)) & 0xFFu) == 0xFFu)
		{
			model.animation_state = StaticModelAnimationState::Stopped;
			model.animation_stop_frame = 0;
		}
		model.model_id = uint8_t(new_id);
	}
	else if (element.GetKind() == MapData::IndexElement::DynamicWall && element.GetIndex() < dynamic_walls_.size())
	{
		// Wall textures index a table of 128.
		if (value >= 0 && value < int32_t(MapData::c_max_walls_textures))
			dynamic_walls_[element.GetIndex()].texture_id = uint8_t(value);
	}
}

// When the forward movement ends, the wind and damage zones are turned off, unless the procedure
// has a Nonstop command.
void Map::RunForwardEnd(const uint32_t procedure_number)
{
	const MapData::Procedure& procedure = map_data_->procedures[procedure_number];
	if (HasCommand(procedure, CommandId::Nonstop))
		return;
	for (const ActionCommand& command : procedure.action_commands)
	{
		if (command.id == CommandId::Wind)
			SetWindZone(command, false);
		else if (command.id == CommandId::Death)
			SetDamageZone(command, false);
	}
}

void Map::TurnProcedureLightsOut(const uint32_t procedure_number)
{
	const MapData::Procedure& procedure = map_data_->procedures[procedure_number];
	for (uint32_t i = 0; i < procedure.action_commands.size(); ++i)
	{
		if (procedure.action_commands[i].id != CommandId::Source)
			continue;
		const uint16_t id = LightSourceId(procedure_number, i);
		// A death event is queued only for lights that were actually present.
		if (light_sources_.erase(id) == 0)
			continue;
		Messages::LightSourceDeath message;
		message.light_source_id = id;
		events_.light_source_death.push_back(message);
	}
}

// The sound plays at the mean of the sfx_pos cell centres at height 1. For example, cells (2,3)
// and (4,3) give (3.5, 3.5, 1). Without such cells it plays at the mean of the targeted walls'
// midpoints and models' positions. If nothing is found, no sound plays.
void Map::PlayProcedureSound(const uint32_t procedure_number)
{
	const MapData::Procedure& procedure = map_data_->procedures[procedure_number];
	uint8_t sound_id = 0;
	if (!ToSoundId(procedure.sfx_id, sound_id))
		return;

	Vec3 sum;
	uint32_t count = 0;
	if (!procedure.sfx_pos.empty())
	{
		for (const MapData::Procedure::CellPos& cell : procedure.sfx_pos)
			sum += Vec3(float(cell.x) + 0.5f, float(cell.y) + 0.5f, 1.0f);
		count = uint32_t(procedure.sfx_pos.size());
	}
	else
		for (const ActionCommand& command : procedure.action_commands)
		{
			if (!IsMovementCommand(command.id))
				continue;
			const MapData::IndexElement element = CommandCellElement(*map_data_, command.args[0], command.args[1]);
			if (element.GetKind() == MapData::IndexElement::DynamicWall && element.GetIndex() < dynamic_walls_.size())
			{
				const DynamicWall& wall = dynamic_walls_[element.GetIndex()];
				sum += Vec3((wall.vert_pos[0] + wall.vert_pos[1]) * 0.5f, 1.0f);
				++count;
			}
			else if (element.GetKind() == MapData::IndexElement::StaticModel && element.GetIndex() < static_models_.size())
			{
				sum += static_models_[element.GetIndex()].pos;
				++count;
			}
		}
	if (count != 0)
		PlayMapEventSound(sum / float(count), sound_id);
}

} // namespace Varkhold
