/*
 * Tests MapState, the client's picture of the level: it starts from the test level data and
 * resources, then changes through Process* message handlers and through Tick, which takes absolute
 * times. The fixture builds every state at c_start, and MakePopulatedState adds one entity of each
 * kind that messages create. Describe flattens everything a drawer reads into one string, so a
 * test that expects no change compares two strings. Time-based tests pass At(seconds), which makes
 * each age a number of seconds after the state was created.
 */
#include "client/map_state.h"
#include "common/math_utils.h"
#include "net/message_encoding.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>

namespace Varkhold
{

namespace
{

using namespace ClientTests;

// Creation time of every state in these tests; At measures ages from here.
const Time c_start = Time::FromSeconds(100);

Time At(double seconds)
{
	return c_start + Time::FromSeconds(seconds);
}

// Messages carry positions in their encoded form, so test coordinates are converted the way a
// sender would convert them.
MessagePosition Pos(float x, float y, float z)
{
	return PositionToMessagePosition(Vec3(x, y, z));
}

// Everything a drawer could read, as text, so that "nothing changed" is one comparison.
std::string Describe(const MapState& state)
{
	std::ostringstream out;
	const auto vec = [&](const Vec3& v) { out << v.x << ',' << v.y << ',' << v.z << ' '; };
	for (const auto& wall : state.GetDynamicWalls())
		out << "W" << wall.vert_pos[0].x << ',' << wall.vert_pos[0].y << ',' << wall.vert_pos[1].x << ',' << wall.vert_pos[1].y
			<< ',' << int(wall.texture_id) << ',' << wall.z << ' ';
	for (const auto& model : state.GetStaticModels())
	{
		out << "S" << model.model_id << ',' << model.animation_frame << ',' << model.visible << ',' << model.angle << ' ';
		vec(model.pos);
	}
	for (const auto& item : state.GetItems())
	{
		out << "I" << int(item.item_id) << ',' << item.picked_up << ' ';
		vec(item.pos);
	}
	// Copying into std::map orders entries by id, so the text does not depend on the container's
	// iteration order.
	for (const auto& [id, monster] : std::map(state.GetMonsters().begin(), state.GetMonsters().end()))
	{
		out << "M" << id << ',' << int(monster.monster_id) << ',' << monster.animation << ',' << monster.animation_frame << ' ';
		vec(monster.pos);
	}
	for (const auto& [id, rocket] : std::map(state.GetRockets().begin(), state.GetRockets().end()))
	{
		out << "R" << id << ',' << int(rocket.rocket_id) << ' ';
		vec(rocket.pos);
	}
	for (const auto& [id, item] : std::map(state.GetDynamicItems().begin(), state.GetDynamicItems().end()))
	{
		out << "D" << id << ',' << int(item.item_type_id) << ' ';
		vec(item.pos);
	}
	for (const auto& [id, light] : std::map(state.GetLightSources().begin(), state.GetLightSources().end()))
		out << "L" << id << ',' << light.brightness << ',' << light.radius << ' ';
	for (const auto& [id, light] : std::map(state.GetModelLightSources().begin(), state.GetModelLightSources().end()))
		out << "ML" << id << ',' << light.brightness << ' ';
	// Short-lived effects are compared by count only; their contents are checked in the dedicated
	// tests below.
	out << "E" << state.GetSpriteEffects().size() << " G" << state.GetGibs().size()
		<< " B" << state.GetMonstersBodyParts().size() << " F" << state.GetLightFlashes().size()
		<< " FB" << state.GetFullscreenBlendEffects().size();
	return out.str();
}

class MapStateTest : public testing::Test
{
protected:
	// Each call builds a new state, so tests never share entities or effect lists.
	MapState MakeState(const TestResourcesParams& params = {})
	{
		return MapState(MakeTestMapData(), MakeTestResources(params), c_start);
	}

	// A state with one of everything that messages create.
	MapState MakePopulatedState()
	{
		MapState state = MakeState();
		// The ids used here (monster 7, rocket 5, dynamic item 9, light 4, model light on static
		// model 1) are the known ids that the out-of-range cases below pass, or step one past.
		Messages::MonsterBirth monster;
		monster.monster_id = 7;
		monster.initial_state.monster_id = 7;
		monster.initial_state.monster_type = 1;
		monster.initial_state.position = Pos(3, 4, 0);
		state.ProcessMonsterBirth(monster);

		Messages::RocketBirth rocket;
		rocket.rocket_id = 5;
		rocket.position = Pos(1, 1, 1);
		state.ProcessRocketBirth(rocket);

		Messages::DynamicItemBirth item;
		item.item_id = 9;
		item.item_type_id = 30;
		item.position = Pos(2, 2, 0);
		state.ProcessDynamicItemBirth(item);

		Messages::LightSourceBirth light;
		light.light_source_id = 4;
		light.brightness = 100;
		state.ProcessLightSourceBirth(light);

		Messages::ModelLightSourceBirth model_light;
		// The test level has two static models, so index 1 is the last valid one and index 2 is
		// out of range.
		model_light.static_model_index = 1;
		model_light.brightness = 50;
		state.ProcessModelLightSourceBirth(model_light);
		return state;
	}
};

// Counts come from the test level: two dynamic walls, two static models and two items, and no
// monsters until a birth message arrives.
TEST_F(MapStateTest, StartsFromTheLevel)
{
	const MapState state = MakeState();
	ASSERT_EQ(state.GetDynamicWalls().size(), 2u);
	EXPECT_EQ(state.GetDynamicWalls()[1].vert_pos[0], Vec2(20, 30));
	EXPECT_EQ(state.GetDynamicWalls()[1].texture_id, 4);
	ASSERT_EQ(state.GetStaticModels().size(), 2u);
	EXPECT_EQ(state.GetStaticModels()[1].pos, Vec3(5.5f, 6.5f, 0.0f));
	EXPECT_EQ(state.GetStaticModels()[1].model_id, 1);
	EXPECT_TRUE(state.GetStaticModels()[1].visible);
	ASSERT_EQ(state.GetItems().size(), 2u);
	EXPECT_EQ(state.GetItems()[0].angle, 0.5f);
	EXPECT_FALSE(state.GetItems()[0].picked_up);
	EXPECT_TRUE(state.GetMonsters().empty());
}

// Each case gets its own fresh populated state, and Describe before and after must match, so a
// handler that applies even part of a bad message fails here.
TEST_F(MapStateTest, OutOfRangeMessagesChangeNothing)
{
	using Apply = std::function<void(MapState&)>;
	// A known id with bad data is also rejected: a second birth for rocket 5 or dynamic item 9
	// does not move or retype it, which differs from a second monster birth, which updates the
	// monster (see BirthsAndDeaths).
	const std::pair<const char*, Apply> cases[]{
		{"monster state of an unknown id", [](MapState& s) { Messages::MonsterState m; m.monster_id = 8; s.ProcessMonsterState(m); }},
		{"monster state with a bad type", [](MapState& s) { Messages::MonsterState m; m.monster_id = 7; m.monster_type = 2; m.position = Pos(9, 9, 9); s.ProcessMonsterState(m); }},
		{"monster birth with a bad type", [](MapState& s) { Messages::MonsterBirth m; m.monster_id = 8; m.initial_state.monster_type = 200; s.ProcessMonsterBirth(m); }},
		{"dynamic wall index", [](MapState& s) { Messages::DynamicWallState m; m.wall_index = 2; s.ProcessDynamicWallState(m); }},
		{"dynamic wall texture", [](MapState& s) { Messages::DynamicWallState m; m.wall_index = 0; m.texture_id = 200; s.ProcessDynamicWallState(m); }},
		{"static model index", [](MapState& s) { Messages::StaticModelState m; m.static_model_index = 2; s.ProcessStaticModelState(m); }},
		{"item index", [](MapState& s) { Messages::ItemState m; m.item_index = 2; m.picked_up = 1; s.ProcessItemState(m); }},
		{"rocket state of an unknown id", [](MapState& s) { Messages::RocketState m; m.rocket_id = 6; s.ProcessRocketState(m); }},
		{"rocket birth with a bad type", [](MapState& s) { Messages::RocketBirth m; m.rocket_id = 6; m.rocket_type = 2; s.ProcessRocketBirth(m); }},
		{"rocket birth of a known id", [](MapState& s) { Messages::RocketBirth m; m.rocket_id = 5; m.position = Pos(7, 7, 7); s.ProcessRocketBirth(m); }},
		{"dynamic item birth with a bad kind", [](MapState& s) { Messages::DynamicItemBirth m; m.item_id = 10; m.item_type_id = 32; s.ProcessDynamicItemBirth(m); }},
		{"dynamic item birth of a known id", [](MapState& s) { Messages::DynamicItemBirth m; m.item_id = 9; m.item_type_id = 1; s.ProcessDynamicItemBirth(m); }},
		{"dynamic item update of an unknown id", [](MapState& s) { Messages::DynamicItemUpdate m; m.item_id = 10; s.ProcessDynamicItemUpdate(m); }},
		{"light birth of a known id", [](MapState& s) { Messages::LightSourceBirth m; m.light_source_id = 4; m.brightness = 1; s.ProcessLightSourceBirth(m); }},
		{"model light of a bad index", [](MapState& s) { Messages::ModelLightSourceBirth m; m.static_model_index = 2; s.ProcessModelLightSourceBirth(m); }},
		{"sprite effect id", [](MapState& s) { Messages::SpriteEffectBirth m; m.effect_id = 16; s.ProcessSpriteEffectBirth(m); }},
		{"particles of kind 0", [](MapState& s) { Messages::ParticleEffectBirth m; m.effect = 0; s.ProcessParticleEffectBirth(m); }},
		{"particles beyond the effects", [](MapState& s) { Messages::ParticleEffectBirth m; m.effect = 5 + 16; s.ProcessParticleEffectBirth(m); }},
		{"gibs beyond the gibs list", [](MapState& s) { Messages::ParticleEffectBirth m; m.effect = 76 + 6; s.ProcessParticleEffectBirth(m); }},
		{"body part of a bad monster type", [](MapState& s) { Messages::MonsterPartBirth m; m.monster_type = 2; s.ProcessMonsterPartBirth(m); }},
		{"body part of a bad part", [](MapState& s) { Messages::MonsterPartBirth m; m.monster_type = 1; m.part_id = 2; s.ProcessMonsterPartBirth(m); }},
		{"body part without frames", [](MapState& s) { Messages::MonsterPartBirth m; m.monster_type = 1; m.part_id = 1; s.ProcessMonsterPartBirth(m); }},
		{"deaths of unknown ids", [](MapState& s)
			{
				// None of these ids exists in the populated state; its model light sits on static
				// model 1, so index 0 is unknown.
				Messages::MonsterDeath a; a.monster_id = 8; s.ProcessMonsterDeath(a);
				Messages::RocketDeath b; b.rocket_id = 6; s.ProcessRocketDeath(b);
				Messages::DynamicItemDeath c; c.item_id = 10; s.ProcessDynamicItemDeath(c);
				Messages::LightSourceDeath d; d.light_source_id = 5; s.ProcessLightSourceDeath(d);
				Messages::ModelLightSourceDeath e; e.static_model_index = 0; s.ProcessModelLightSourceDeath(e);
			}},
	};
	// The case name is streamed into the failure message so that a failure shows which message
	// broke the state.
	for (const auto& [name, apply] : cases)
	{
		MapState state = MakePopulatedState();
		const std::string before = Describe(state);
		apply(state);
		EXPECT_EQ(Describe(state), before) << name;
	}
}

// For monster type 1 the cases show: animation 1 with frame 3 keeps the animation and resets the
// frame to 0, a bad animation 2 resets both to 0, and animation 0 accepts frame 4. The flags word
// sets the dead bit and puts colour 5 above c_color_shift.
TEST_F(MapStateTest, MonsterAnimationAndFrameAreChecked)
{
	struct Case
	{
		uint16_t animation, frame;
		uint32_t expected_animation, expected_frame;
	};
	for (const Case& c : {Case{1, 2, 1, 2}, Case{1, 3, 1, 0}, Case{2, 1, 0, 0}, Case{0, 4, 0, 4}})
	{
		MapState state = MakePopulatedState();
		Messages::MonsterState m;
		m.monster_id = 7;
		m.monster_type = 1;
		m.animation = c.animation;
		m.animation_frame = c.frame;
		m.flags = Messages::MonsterState::c_flag_dead | (5 << Messages::MonsterState::c_color_shift);
		state.ProcessMonsterState(m);
		const MapState::Monster& monster = state.GetMonsters().at(7);
		EXPECT_EQ(monster.animation, c.expected_animation);
		EXPECT_EQ(monster.animation_frame, c.expected_frame);
		EXPECT_TRUE(monster.is_fully_dead);
		EXPECT_FALSE(monster.is_invisible);
		EXPECT_EQ(monster.color, 5);
	}
}

// model_id is stored even when invalid (255 stays 255), but the frame is kept only when the model
// has it: model 0 accepts frame 4 and resets frame 5 to 0. visible = 0 always clears visibility.
TEST_F(MapStateTest, StaticModelFrameOnlyForAValidModel)
{
	for (const auto& [model_id, frame, expected] : {std::tuple{0, 4, 4}, std::tuple{0, 5, 0}, std::tuple{1, 0, 0}, std::tuple{255, 3, 0}})
	{
		MapState state = MakeState();
		Messages::StaticModelState m;
		m.static_model_index = 0;
		m.model_id = uint8_t(model_id);
		m.animation_frame = uint16_t(frame);
		m.visible = 0;
		state.ProcessStaticModelState(m);
		EXPECT_EQ(state.GetStaticModels()[0].model_id, model_id);
		EXPECT_EQ(state.GetStaticModels()[0].animation_frame, expected);
		EXPECT_FALSE(state.GetStaticModels()[0].visible);
	}
}

// Deaths remove entities by id, and a birth for an id that already exists overwrites the monster
// instead of adding a second one.
TEST_F(MapStateTest, BirthsAndDeaths)
{
	MapState state = MakePopulatedState();
	ASSERT_EQ(state.GetRockets().size(), 1u);
	EXPECT_EQ(state.GetRockets().at(5).pos, Vec3(1, 1, 1));
	EXPECT_EQ(state.GetDynamicItems().at(9).item_type_id, 30);
	EXPECT_EQ(state.GetLightSources().at(4).brightness, 100.0f);
	EXPECT_EQ(state.GetModelLightSources().at(1).brightness, 50.0f);

	Messages::RocketDeath rocket_death;
	rocket_death.rocket_id = 5;
	state.ProcessRocketDeath(rocket_death);
	Messages::MonsterDeath monster_death;
	monster_death.monster_id = 7;
	state.ProcessMonsterDeath(monster_death);
	EXPECT_TRUE(state.GetRockets().empty());
	EXPECT_TRUE(state.GetMonsters().empty());

	// A birth for a known monster updates it.
	MapState other = MakePopulatedState();
	Messages::MonsterBirth birth;
	birth.monster_id = 7;
	birth.initial_state.monster_type = 1;
	birth.initial_state.position = Pos(10, 11, 0);
	other.ProcessMonsterBirth(birth);
	EXPECT_EQ(other.GetMonsters().at(7).pos, Vec3(10, 11, 0));
	EXPECT_EQ(other.GetMonsters().size(), 1u);
}

// A kind can mean a fixed burst (kinds 1 to 4, some with one light flash), a sprite effect or
// gibs. The last two rows show that the number of sprite-effect descriptions decides which: kind
// 80 gives 8 gibs with 16 descriptions but 16 sprite effects with 76.
TEST_F(MapStateTest, ParticleCountsPerKind)
{
	struct Case
	{
		unsigned sprite_effect_descriptions;
		uint8_t kind;
		size_t effects, flashes, gibs;
	};
	const Case cases[]{
		{16, 1, 12, 0, 0},
		{16, 2, 4, 1, 0},
		{16, 3, 53, 1, 0},
		{16, 4, 16, 1, 0},
		{16, 5, 16, 0, 0},
		{16, 20, 16, 0, 0},
		{16, 80, 0, 0, 8},
		{76, 80, 16, 0, 0},
	};
	for (const Case& c : cases)
	{
		TestResourcesParams params;
		params.sprite_effects = c.sprite_effect_descriptions;
		MapState state = MakeState(params);
		Messages::ParticleEffectBirth m;
		m.position = Pos(1, 2, 0.5f);
		m.effect = c.kind;
		state.ProcessParticleEffectBirth(m);
		EXPECT_EQ(state.GetSpriteEffects().size(), c.effects) << int(c.kind);
		EXPECT_EQ(state.GetLightFlashes().size(), c.flashes) << int(c.kind);
		EXPECT_EQ(state.GetGibs().size(), c.gibs) << int(c.kind);
	}
}

// The expectations replay a LongRand seeded with 0 in the same order as the state draws: effect id
// 5 or 6 from the low bit, then a direction with z forced upwards, then a speed in [0.8, 1.2].
// They hold only while the state's generator starts from that seed and the draw order is
// unchanged.
TEST_F(MapStateTest, ParticlesDrawRandomNumbersInOrder)
{
	MapState state = MakeState();
	Messages::ParticleEffectBirth m;
	m.position = Pos(1, 2, 0.5f);
	m.effect = 1;
	state.ProcessParticleEffectBirth(m);

	LongRand rand(0);
	const uint8_t effect_id = uint8_t(5 + (rand.Rand() & 1));
	Vec3 direction = rand.RandDirection();
	direction.z = std::abs(direction.z);
	const float speed = rand.RandValue(0.8f, 1.2f);
	const MapState::SpriteEffect& first = state.GetSpriteEffects().front();
	EXPECT_EQ(first.effect_id, effect_id);
	EXPECT_NEAR(first.speed.x, direction.x * speed, 1e-6f);
	EXPECT_NEAR(first.speed.z, direction.z * speed, 1e-6f);
	EXPECT_GE(first.speed.z, 0.0f);
	// The first position is already one step of 1/16 of the speed away from the birth point at x =
	// 1.
	EXPECT_NEAR(first.pos.x, 1.0f + direction.x * speed * 0.0625f, 1e-5f);
}

// The flash peaks at 1.0 at 0.2 s and is 0.25 at both 0.1 s and 0.3 s, half-way up and half-way
// down, and it is gone by 0.41 s.
TEST_F(MapStateTest, LightFlashRisesAndFades)
{
	MapState state = MakeState();
	Messages::ParticleEffectBirth m;
	m.effect = 2;
	state.ProcessParticleEffectBirth(m);
	for (const auto& [age, intensity] : {std::pair{0.1, 0.25f}, std::pair{0.2, 1.0f}, std::pair{0.3, 0.25f}})
	{
		state.Tick(At(age));
		ASSERT_EQ(state.GetLightFlashes().size(), 1u);
		EXPECT_NEAR(state.GetLightFlashes()[0].intensity, intensity, 1e-3f) << age;
	}
	state.Tick(At(0.41));
	EXPECT_TRUE(state.GetLightFlashes().empty());
}

// With no effects, alpha is reported as 0 and overwrites the -1 sentinel. Expected channels are
// averages over both effects' colours. At 0.5 s, 2·e^-1.25 ≈ 0.573 is below the 0.8 cap, so the
// cap does not apply there. By 4.01 s both effects have been removed.
TEST_F(MapStateTest, FullscreenBlendsAverageColoursAndFade)
{
	MapState state = MakeState();
	float color[3], alpha = -1.0f;
	state.GetFullscreenBlend(color, alpha);
	EXPECT_EQ(alpha, 0.0f);

	for (const uint8_t index : {uint8_t(10), uint8_t(30)})
	{
		Messages::FullscreenBlendEffectBirth m;
		m.color_index = index;
		m.intensity = 255;
		state.ProcessFullscreenBlendEffectBirth(m);
	}
	state.Tick(At(0.5));
	state.GetFullscreenBlend(color, alpha);
	EXPECT_NEAR(color[0], 20.0f / 255.0f, 1e-5f);
	EXPECT_NEAR(color[1], 235.0f / 255.0f, 1e-5f);
	EXPECT_NEAR(alpha, std::min(2.0f * std::exp(-2.5f * 0.5f), 0.8f), 1e-5f);

	state.Tick(At(1.0));
	state.GetFullscreenBlend(color, alpha);
	EXPECT_NEAR(alpha, 2.0f * std::exp(-2.5f), 1e-5f);

	state.Tick(At(4.01));
	EXPECT_TRUE(state.GetFullscreenBlendEffects().empty());
}

// Sprite frames advance at 15 per second: 0.3 s gives frame 4.5, and the non-looped 6-frame effect
// ends after 0.4 s. The looped one wraps, fmod(6.15, 6) = 0.15 at 0.41 s, and lasts 10 s. Gibs of
// kind 76 live between 7.9 s and 8.1 s.
TEST_F(MapStateTest, EffectLifetimes)
{
	MapState state = MakeState();
	Messages::SpriteEffectBirth plain;
	plain.effect_id = 0; // 6 frames, not looped: gone after 0.4 s
	plain.position = Pos(1, 1, 1);
	state.ProcessSpriteEffectBirth(plain);
	Messages::SpriteEffectBirth looped = plain;
	looped.effect_id = 2; // looped: lives 10 s
	state.ProcessSpriteEffectBirth(looped);
	Messages::ParticleEffectBirth gibs;
	gibs.effect = 76;
	gibs.position = Pos(1, 1, 1);
	state.ProcessParticleEffectBirth(gibs);

	state.Tick(At(0.3));
	EXPECT_EQ(state.GetSpriteEffects().size(), 2u);
	EXPECT_NEAR(state.GetSpriteEffects()[0].frame, 4.5f, 1e-3f);
	state.Tick(At(0.41));
	ASSERT_EQ(state.GetSpriteEffects().size(), 1u);
	EXPECT_EQ(state.GetSpriteEffects()[0].effect_id, 2);
	EXPECT_NEAR(state.GetSpriteEffects()[0].frame, std::fmod(0.41f * 15.0f, 6.0f), 1e-3f);

	state.Tick(At(7.9));
	EXPECT_EQ(state.GetGibs().size(), 8u);
	state.Tick(At(8.1));
	EXPECT_TRUE(state.GetGibs().empty());
	EXPECT_EQ(state.GetSpriteEffects().size(), 1u);
	state.Tick(At(10.1));
	EXPECT_TRUE(state.GetSpriteEffects().empty());
}

// Entities whose sprite or model has no frames must report frame 0 rather than compute a frame
// from a zero frame count.
TEST_F(MapStateTest, ZeroFrameCountsGiveFrameZero)
{
	MapState state = MakeState();
	Messages::SpriteEffectBirth no_frames;
	no_frames.effect_id = 3; // looped, falling, sprite without frames
	no_frames.position = Pos(1, 1, 5);
	state.ProcessSpriteEffectBirth(no_frames);
	Messages::RocketBirth rocket;
	rocket.rocket_id = 1;
	rocket.rocket_type = 1; // model without frames
	state.ProcessRocketBirth(rocket);
	Messages::DynamicItemBirth item;
	item.item_id = 1;
	item.item_type_id = 31; // model without frames
	state.ProcessDynamicItemBirth(item);

	state.Tick(At(0.5));
	ASSERT_EQ(state.GetSpriteEffects().size(), 1u);
	EXPECT_EQ(state.GetSpriteEffects()[0].frame, 0.0f);
	EXPECT_EQ(state.GetRockets().at(1).frame, 0u);
	EXPECT_EQ(state.GetDynamicItems().at(1).frame, 0u);
	EXPECT_EQ(state.GetItems()[1].animation_frame, 0); // item 31 has no frames
	// Item 0 has 4 frames, so at 0.5 s it shows frame 10 % 4 = 2.
	EXPECT_EQ(state.GetItems()[0].animation_frame, 10 % 4);
}

TEST_F(MapStateTest, BodyPartsFlyRollAndStop)
{
	MapState state = MakeState();
	Messages::MonsterPartBirth m;
	m.monster_type = 1;
	m.part_id = 0;
	m.position = Pos(5, 5, 0);
	state.ProcessMonsterPartBirth(m);
	ASSERT_EQ(state.GetMonstersBodyParts().size(), 1u);
	const float speed = state.GetMonstersBodyParts()[0].speed.x;
	EXPECT_GE(speed, 0.3f);
	EXPECT_LT(speed, 0.6f);

	// Frames: 4 of the first animation, then the second one (3 frames) held at its end.
	for (const auto& [age, animation, frame] : {std::tuple{0.1, 0u, 2u}, std::tuple{0.25, 1u, 1u}, std::tuple{1.0, 1u, 2u}})
	{
		state.Tick(At(age));
		EXPECT_EQ(state.GetMonstersBodyParts()[0].animation, animation) << age;
		EXPECT_EQ(state.GetMonstersBodyParts()[0].animation_frame, frame) << age;
	}

	// Each floor contact takes a fifth of the horizontal speed until it stops.
	for (int i = 0; i < 200; ++i)
		state.Tick(At(1.0 + 0.05 * i));
	// After about ten seconds of contacts with the floor, the horizontal speed must be exactly
	// zero, not merely small.
	EXPECT_EQ(state.GetMonstersBodyParts()[0].speed.x, 0.0f);
	EXPECT_EQ(state.GetMonstersBodyParts()[0].speed.y, 0.0f);
	state.Tick(At(20.1));
	EXPECT_TRUE(state.GetMonstersBodyParts().empty());
}

// Dynamic item 30 blinks on and off (off at 1.4 s, on at 1.6 s, off at 2.1 s, on at 2.6 s) and
// never turns. Item 0 turns at π rad/s and never blinks.
TEST_F(MapStateTest, MineBlinksAndBackpackTurns)
{
	MapState state = MakeState();
	Messages::DynamicItemBirth mine;
	mine.item_id = 1;
	mine.item_type_id = 30;
	state.ProcessDynamicItemBirth(mine);
	Messages::DynamicItemBirth backpack;
	backpack.item_id = 2;
	backpack.item_type_id = 0;
	state.ProcessDynamicItemBirth(backpack);

	for (const auto& [age, blink] : {std::pair{0.5, false}, std::pair{1.4, false}, std::pair{1.6, true}, std::pair{2.1, false}, std::pair{2.6, true}})
	{
		state.Tick(At(age));
		EXPECT_EQ(state.GetDynamicItems().at(1).blink, blink) << age;
		EXPECT_EQ(state.GetDynamicItems().at(1).angle, 0.0f);
		EXPECT_NEAR(state.GetDynamicItems().at(2).angle, c_pi * float(age), 1e-4f);
		EXPECT_FALSE(state.GetDynamicItems().at(2).blink);
	}
}

// The model light takes its static model's angle during Tick. The tolerance allows for the
// precision of the message angle encoding.
TEST_F(MapStateTest, ModelLightFollowsItsModel)
{
	MapState state = MakePopulatedState();
	Messages::StaticModelState m;
	m.static_model_index = 1;
	m.angle = AngleToMessageAngle(1.5f);
	m.model_id = 1;
	state.ProcessStaticModelState(m);
	state.Tick(At(0.1));
	EXPECT_NEAR(state.GetModelLightSources().at(1).angle, 1.5f, 1e-3f);
}

// The sprite frame clock runs at 15 frames per second since creation: 2 s gives 30.
TEST_F(MapStateTest, SpritesFrameClock)
{
	MapState state = MakeState();
	state.Tick(At(2.0));
	EXPECT_NEAR(state.GetSpritesFrame(), 30.0f, 1e-3f);
}

} // namespace

} // namespace Varkhold
