/*
 * Spawns the client's short-lived effects (sprite effects, light flashes and gibs), each stamped
 * with the map state's current time. AddParticles turns a particle kind into a fixed burst
 * pattern, draws positions and speeds from the shared random generator, and passes each piece to
 * AddSpriteEffect or straight into the gib list. Each adder checks HasRoom against its table's
 * limit and drops the piece when the table is full, so a burst can come out short.
 */
#include "client/map_state.h"

#include "resources/game_resources.h"

#include <cmath>

namespace Varkhold
{

namespace
{

// Kinds from 5 up that no fixed pattern handles name sprite effect kind - 5; for example, kind 5
// gives effect 0.
constexpr uint32_t c_first_sprite_effect_particles = 5;
// Kinds from 76 up name gib kind - 76 (78 gives gib 2), but only after the sprite effect test has
// failed.
constexpr uint32_t c_first_gib_particles = 76;

} // namespace

bool MapState::IsValidSpriteEffect(uint32_t effect_id) const
{
	// Valid only when the id indexes both the description table and the sprite-number table, and
	// the sprite number it finds indexes the sprites list.
	return effect_id < game_resources_->sprites_effects_description.size() &&
		effect_id < game_resources_->effects_sprites.size() &&
		game_resources_->effects_sprites[effect_id] < game_resources_->sprites.size();
}

void MapState::AddSpriteEffect(const Vec3& pos, const Vec3& speed, uint8_t effect_id)
{
	// The built-in patterns name fixed effects that small resource sets may lack.
	if (!IsValidSpriteEffect(effect_id) || !HasRoom(Table::SpriteEffects, sprite_effects_.size(), c_max_sprite_effects))
		return;

	SpriteEffect effect;
	effect.birth_time = current_time_;
	effect.pos = pos;
	effect.speed = speed;
	effect.frame = 0.0f;
	effect.effect_id = effect_id;
	sprite_effects_.push_back(effect);
}

void MapState::AddLightFlash(const Vec3& pos)
{
	if (!HasRoom(Table::LightFlashes, light_flashes_.size(), c_max_light_flashes))
		return;
	LightFlash flash;
	flash.pos = pos.xy();
	flash.birth_time = current_time_;
	flash.intensity = 0.0f;
	light_flashes_.push_back(flash);
}

// The random draws follow the written order, particle by particle.
void MapState::AddParticles(const Vec3& pos, uint32_t kind)
{
	LongRand& rand = random_generator_;
	const Vec3 smoke_lift(0.0f, 0.0f, 0.05f);

	switch (kind)
	{
	case 0:
		return;

	case 1: // Sparks.
		for (unsigned i = 0; i < 12; ++i)
		{
			// Sparks use effect 5 or 6, chosen by the low bit of one draw.
			const uint8_t effect_id = uint8_t(5u + (rand.Rand() & 1u));
			Vec3 direction = rand.RandDirection();
			// Folding z keeps every spark flying level or upward.
			direction.z = std::abs(direction.z);
			const float speed = rand.RandValue(0.8f, 1.2f);
			// Each spark starts a sixteenth of its velocity out from the hit point.
			AddSpriteEffect(pos + direction * speed * 0.0625f, direction * speed, effect_id);
		}
		return;

	case 2:
		AddSpriteEffect(pos, Vec3(), 0);
		for (unsigned i = 0; i < 3; ++i)
		{
			const Vec3 offset = rand.RandPointInSphere(0.05f);
			AddSpriteEffect(pos + offset + smoke_lift, Vec3(0.0f, 0.0f, 0.25f), 12);
		}
		AddLightFlash(pos);
		return;

	case 3:
		for (unsigned i = 0; i < 48; ++i)
		{
			Vec3 direction = rand.RandDirection();
			// Doubling z stretches the burst vertically, so the direction is no longer unit
			// length.
			direction.z *= 2.0f;
			const float speed = rand.RandValue(1.0f, 2.0f);
			AddSpriteEffect(pos, direction * speed, 1);
		}
		for (unsigned i = 0; i < 5; ++i)
		{
			const float speed = rand.RandValue(0.5f, 1.5f);
			const Vec3 offset = rand.RandPointInSphere(0.05f);
			AddSpriteEffect(pos + offset + smoke_lift, Vec3(0.0f, 0.0f, speed), 12);
		}
		AddLightFlash(pos);
		return;

	case 4:
		for (unsigned i = 0; i < 16; ++i)
		{
			const float speed = rand.RandValue(0.3f, 0.5f);
			const Vec3 offset = rand.RandPointInSphere(0.3f);
			AddSpriteEffect(pos + offset, Vec3(0.0f, 0.0f, speed), 8);
		}
		AddLightFlash(pos);
		return;

	default:
		break;
	}

	// Kinds 0 to 4 never reach here, so the subtraction stays non-negative. Kind 76 gives id 71,
	// which fails when there are fewer than 72 effects and falls through to the gibs.
	if (IsValidSpriteEffect(kind - c_first_sprite_effect_particles))
	{
		for (unsigned i = 0; i < 16; ++i)
		{
			const Vec3 direction = rand.RandDirection();
			const float speed = rand.RandValue(0.5f, 2.5f);
			const Vec3 offset = rand.RandPointInSphere(0.01f);
			AddSpriteEffect(pos + offset, direction * speed, uint8_t(kind - c_first_sprite_effect_particles));
		}
		return;
	}

	// Gib kinds beyond the gibs list name nothing the drawers could show.
	if (kind >= c_first_gib_particles && kind - c_first_gib_particles < game_resources_->gibs_models.size())
	{
		for (unsigned i = 0; i < 8; ++i)
		{
			Gib gib;
			gib.birth_time = current_time_;
			const Vec3 direction = rand.RandDirection();
			const float speed = rand.RandValue(1.0f, 1.5f);
			gib.speed = direction * speed;
			// The draws come in a fixed order for each gib: direction, speed, offset, then phase.
			gib.pos = pos + rand.RandPointInSphere(0.01f);
			gib.angle1 = gib.angle2 = 0.0f;
			gib.phase = rand.RandValue(0.0f, 16.0f);
			gib.gib_id = kind - c_first_gib_particles;
			// A full gib table drops this gib, but its random draws have already happened, so
			// later draws keep the same sequence.
			if (HasRoom(Table::Gibs, gibs_.size(), c_max_gibs))
				gibs_.push_back(gib);
		}
	}
}

} // namespace Varkhold
