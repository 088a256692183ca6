/*
 * Declares the client's record of its own weapon view. ProcessPlayerWeapon fills it from
 * PlayerWeapon messages checked against the shared weapon models, and the getters expose the
 * values.
 */
#pragma once

#include "net/messages.h"

#include <cstdint>
#include <memory>

namespace Varkhold
{

struct GameResources;

// The own player's weapon view as the server describes it.
class WeaponState
{
public:
	// Weapon indices at or above this are rejected even when more models are loaded.
	static constexpr uint32_t c_max_weapons = 8;

	explicit WeaponState(std::shared_ptr<const GameResources> game_resources);

	void ProcessPlayerWeapon(const Messages::PlayerWeapon& message);

	uint32_t CurrentWeaponIndex() const { return current_weapon_index_; }
	uint32_t CurrentAnimation() const { return current_animation_; }
	uint32_t CurrentAnimationFrame() const { return current_animation_frame_; }
	// 0 lowered to 1 fully raised.
	float GetSwitchStage() const { return switch_stage_; }

private:
	const std::shared_ptr<const GameResources> game_resources_;
	uint32_t current_weapon_index_ = 0;
	uint32_t current_animation_ = 0;
	uint32_t current_animation_frame_ = 0;
	// Starts fully raised until the first message arrives.
	float switch_stage_ = 1.0f;
};

} // namespace Varkhold
