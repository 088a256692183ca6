/*
 * Breaks static models and removes model light sources whose time is up. DestroyModel shows the
 * destruction effect and sound, then switches the model to the next model kind with that kind's
 * hit points. TickModelLights queues a death message for each light it removes. Both work on
 * static_models_ by index.
 */
#include "server/map.h"

#include "net/message_encoding.h"
#include "server/map_data_access.h"
#include "server/map_mechanics_helpers.h"

// Breaking static models and the expiry of model lights.

namespace Varkhold
{

namespace
{

constexpr uint8_t c_first_sprite_effect_particle = 5; // particle kinds from 5 name sprite effects

} // namespace

void Map::DestroyModel(const uint32_t model_index)
{
	if (model_index >= static_models_.size())
		return;
	StaticModel& model = static_models_[model_index];
	const MapData::ModelDescription* description = GetModelDescription(model.model_id);
	// An absent model has nothing to break.
	if (description == nullptr)
		return;

	const Model* geometry = GetModel(model.model_id);
	// Without geometry the effect starts at the model's base. For example, z_min 0, z_max 1 and a
	// height of 64 place the effect at pos.z + 0.5 + 0.5.
	const float middle = geometry == nullptr ? 0.0f : (geometry->z_min + geometry->z_max) * 0.5f;
	const Vec3 effect_position(
		model.pos.xy(), model.pos.z + middle + float(ModelDestructionHeight(*description)) / 128.0f);
	// The double modulo keeps negative codes within 0 to 99: -7 becomes 93.
	const int32_t effect = ((ModelDestructionCode(*description) % 100) + 100) % 100;
	AddParticleEffect(effect_position, uint8_t(effect + c_first_sprite_effect_particle));
	uint8_t sound_id = 0;
	if (ToSoundId(description->event_sfx_number, sound_id))
		PlayMapEventSound(effect_position, sound_id);

	// The next kind is the broken form.
	model.current_animation_frame = 0;
	model.animation_stop_frame = 0;
	model.animation_state = StaticModelAnimationState::Looped;
	// The id wraps within the byte. The broken form's hit points become the health, or 0 when that
	// kind has no description.
	model.model_id = uint8_t(model.model_id + 1);
	const MapData::ModelDescription* broken = GetModelDescription(model.model_id);
	model.health = broken == nullptr ? 0 : ModelHitPoints(*broken);
}

void Map::TickModelLights(const Time now)
{
	for (uint32_t i = 0; i < static_models_.size(); ++i)
	{
		StaticModel& model = static_models_[i];
		// A light is kept until now reaches its end_time.
		if (model.light == nullptr || now < model.light->end_time)
			continue;
		Messages::ModelLightSourceDeath message;
		message.static_model_index = uint16_t(i);
		events_.model_light_source_death.push_back(message);
		model.light.reset();
	}
}

} // namespace Varkhold
