/*
 * Tests WeaponState: its state before any message, how a PlayerWeapon message is applied, and what
 * happens to fields outside the models. Every case uses three weapon models with 10 frames in two
 * animations. Each case builds a fresh state, so cases are independent.
 */
#include "client/weapon_state.h"
#include "resources/game_resources.h"

#include <gtest/gtest.h>

namespace Varkhold
{

namespace
{

// Three weapons; each has a rest animation of 4 frames and a shot of 6.
std::shared_ptr<const GameResources> MakeResources()
{
	auto resources = std::make_shared<GameResources>();
	for (unsigned i = 0; i < 3; ++i)
	{
		Model model;
		model.frames_count = 10;
		// Animation 0 covers frames 0 to 3, and animation 1 covers frames 4 to 9.
		model.animations = {{0, 0, 4}, {1, 4, 6}};
		resources->weapons_models.push_back(model);
	}
	return resources;
}

Messages::PlayerWeapon MakeMessage(uint8_t weapon, uint8_t animation, uint8_t frame, uint8_t stage)
{
	Messages::PlayerWeapon message;
	message.current_weapon = weapon;
	message.animation = animation;
	message.animation_frame = frame;
	message.switch_stage = stage;
	return message;
}

TEST(WeaponState, StartsRaisedWithWeaponZero)
{
	const WeaponState state(MakeResources());
	EXPECT_EQ(state.CurrentWeaponIndex(), 0u);
	EXPECT_EQ(state.CurrentAnimation(), 0u);
	EXPECT_EQ(state.CurrentAnimationFrame(), 0u);
	EXPECT_EQ(state.GetSwitchStage(), 1.0f);
}

TEST(WeaponState, TakesValidValuesAndChecksTheRest)
{
	struct Case
	{
		Messages::PlayerWeapon message;
		uint32_t weapon, animation, frame;
		float stage;
	};
	// The stage byte is divided by 255: 255 gives 1.0, 127 gives about 0.498, and 0 gives 0. Frame
	// 4 is past animation 0, whose frames are 0 to 3.
	const Case cases[]{
		{MakeMessage(2, 1, 5, 255), 2, 1, 5, 1.0f},
		{MakeMessage(1, 0, 3, 127), 1, 0, 3, 127.0f / 255.0f},
		// Frame beyond the animation: frame 0.
		{MakeMessage(1, 0, 4, 0), 1, 0, 0, 0.0f},
		// Animation beyond the model: animation and frame 0.
		{MakeMessage(2, 2, 1, 255), 2, 0, 0, 1.0f},
	};
	// Each case starts from a new WeaponState, so no case sees values from an earlier one.
	for (const Case& c : cases)
	{
		WeaponState state(MakeResources());
		state.ProcessPlayerWeapon(c.message);
		EXPECT_EQ(state.CurrentWeaponIndex(), c.weapon);
		EXPECT_EQ(state.CurrentAnimation(), c.animation);
		EXPECT_EQ(state.CurrentAnimationFrame(), c.frame);
		EXPECT_FLOAT_EQ(state.GetSwitchStage(), c.stage);
	}
}

TEST(WeaponState, WeaponBeyondTheListIsIgnored)
{
	// Weapons 3, 8 and 255 are all at or past the three models. The whole message is dropped, so
	// animation 1 and frame 2 stay as well.
	for (const uint8_t weapon : {uint8_t(3), uint8_t(8), uint8_t(255)})
	{
		WeaponState state(MakeResources());
		state.ProcessPlayerWeapon(MakeMessage(1, 1, 2, 100));
		state.ProcessPlayerWeapon(MakeMessage(weapon, 0, 0, 0));
		EXPECT_EQ(state.CurrentWeaponIndex(), 1u);
		EXPECT_EQ(state.CurrentAnimation(), 1u);
		EXPECT_EQ(state.CurrentAnimationFrame(), 2u);
	}
}

} // namespace

} // namespace Varkhold
