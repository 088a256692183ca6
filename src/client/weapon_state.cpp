/*
 * Keeps the own weapon's index, animation and frame from server messages. A message with an
 * out-of-range weapon is dropped, and an out-of-range animation or frame falls back to 0.
 */
#include "client/weapon_state.h"

#include "net/message_encoding.h"
#include "resources/game_resources.h"

#include <algorithm>

namespace Varkhold
{

WeaponState::WeaponState(std::shared_ptr<const GameResources> game_resources)
	: game_resources_(std::move(game_resources))
{
}

void WeaponState::ProcessPlayerWeapon(const Messages::PlayerWeapon& message)
{
	// The drawers index the weapon models with these values.
	const size_t weapon_count = std::min(size_t(c_max_weapons), game_resources_->weapons_models.size());
	if (message.current_weapon >= weapon_count)
		return;

	const Model& model = game_resources_->weapons_models[message.current_weapon];
	current_weapon_index_ = message.current_weapon;
	current_animation_ = 0;
	current_animation_frame_ = 0;
	// An unknown animation leaves both animation and frame at 0, even when the frame alone would
	// fit.
	if (message.animation < model.animations.size())
	{
		current_animation_ = message.animation;
		if (message.animation_frame < model.animations[message.animation].frames_count)
			current_animation_frame_ = message.animation_frame;
	}
	switch_stage_ = ByteToFraction(message.switch_stage);
}

} // namespace Varkhold
