/*
 * Tests the two background sound processors against a manual clock. AmbientSoundsProcessor takes
 * its sound from the cell the listener stands in: on a change of cell it fades the old sound to
 * zero, switches, and fades the new one up, at two volume units per second. Positions off the grid
 * or out of the table give sound 0. ObjectsSoundsProcessor picks the nearest level object whose
 * kind has a playable sound, places it at the middle of the object's model height, and fades in
 * the same way. SetMap resets both processors.
 */
#include "sound/ambient_sounds_processor.h"
#include "sound/objects_sounds_processor.h"
#include "sound_test_world.h"

#include <gtest/gtest.h>

#include <limits>

namespace Varkhold::Sound
{

namespace
{

using SoundTestWorld::ManualClock;
using SoundTestWorld::ModelKindWithSound;
using SoundTestWorld::StaticModelAt;

std::shared_ptr<MapData> MakeAmbientMap()
{
	auto map = std::make_shared<MapData>();
	// The map is indexed x + 64 * y, so these are cells (5, 5), (6, 5), (7, 5) and (63, 63).
	map->ambient_sound_map[5 + 64 * 5] = 3;
	map->ambient_sound_map[6 + 64 * 5] = 5;
	map->ambient_sound_map[7 + 64 * 5] = 200; // beyond the level's 32 ambient sounds
	map->ambient_sound_map[63 + 64 * 63] = 9;
	return map;
}

struct AmbientState
{
	uint32_t number;
	float volume;
};

// The caller's __LINE__ is printed so a failure names the checked step, not this helper.
void ExpectAmbient(const AmbientSoundsProcessor& processor, AmbientState expected, int line)
{
	EXPECT_EQ(processor.GetCurrentSoundNumber(), expected.number) << "line " << line;
	EXPECT_NEAR(processor.GetVolume(), expected.volume, 1e-4f) << "line " << line;
}

} // namespace

TEST(AmbientSoundsProcessorTest, FadesOutSwitchesAndFadesIn)
{
	ManualClock clock;
	AmbientSoundsProcessor processor;
	processor.SetMap(MakeAmbientMap());

	// The volume starts at 0, is 0.5 after 0.25 s, and after a further second is capped at 1.0;
	// (5.9, 5.0) is still cell (5, 5).
	processor.Update(5.5f, 5.5f);
	ExpectAmbient(processor, {3, 0.0f}, __LINE__);
	clock.Advance(0.25);
	processor.Update(5.5f, 5.5f);
	ExpectAmbient(processor, {3, 0.5f}, __LINE__);
	clock.Advance(1.0);
	processor.Update(5.9f, 5.0f);
	ExpectAmbient(processor, {3, 1.0f}, __LINE__);

	clock.Advance(0.25);
	// In cell (6, 5) the old sound 3 fades first, from 1.0 to 0.5 in 0.25 s. Once it reaches 0 the
	// number switches to 5 and the volume rises again.
	processor.Update(6.5f, 5.5f);
	ExpectAmbient(processor, {3, 0.5f}, __LINE__);
	clock.Advance(0.25);
	processor.Update(6.5f, 5.5f);
	ExpectAmbient(processor, {5, 0.0f}, __LINE__);
	clock.Advance(0.25);
	processor.Update(6.5f, 5.5f);
	ExpectAmbient(processor, {5, 0.5f}, __LINE__);

	// A long pause fades completely at once.
	clock.Advance(10.0);
	processor.Update(5.5f, 5.5f);
	ExpectAmbient(processor, {3, 0.0f}, __LINE__);

	// Setting a map again clears the current sound and volume.
	processor.SetMap(MakeAmbientMap());
	ExpectAmbient(processor, {0, 0.0f}, __LINE__);
}

TEST(AmbientSoundsProcessorTest, NothingOutsideTheMapOrTheTable)
{
	ManualClock clock;
	AmbientSoundsProcessor processor;
	processor.SetMap(MakeAmbientMap());
	processor.Update(63.5f, 63.5f);
	ASSERT_EQ(processor.GetCurrentSoundNumber(), 9u);

	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float big = 1e30f;
	const struct
	{
		float x, y;
	} nowhere[] = {{-0.5f, 5.5f}, {64.0f, 5.5f}, {5.5f, -0.01f}, {5.5f, 64.0f}, {nan, 5.5f}, {5.5f, -big}, {7.5f, 5.5f}};
	for (const auto& p : nowhere)
	{
		processor.Update(63.5f, 63.5f);
		processor.Update(p.x, p.y); // no time passed: fading out ends at once
		EXPECT_EQ(processor.GetCurrentSoundNumber(), 0u) << p.x << " " << p.y;
		// A second lets sound 9 come back before the next point is tried.
		clock.Advance(1.0);
		processor.Update(63.5f, 63.5f);
	}
}

TEST(AmbientSoundsProcessorTest, WithoutLevelNothingPlaysButTheVolumeRises)
{
	ManualClock clock;
	AmbientSoundsProcessor processor;
	clock.Advance(0.3);
	// Even with no map the volume rises at the same rate, 0.3 s giving 0.6, while the number stays
	// 0.
	processor.Update(5.5f, 5.5f);
	ExpectAmbient(processor, {0, 0.6f}, __LINE__);
}

namespace
{

// Level object kinds: 0 silent, 1 sound 4 (a model 0.2 to 1.0 high), 2 sound 7
// (no model), 3 sound 40 (no such ambient sound).
std::shared_ptr<MapData> MakeObjectsMap()
{
	auto map = std::make_shared<MapData>();
	// Kind n of models_description gets the n-th listed sound number.
	for (uint32_t number : {0u, 4u, 7u, 40u})
		map->models_description.push_back(ModelKindWithSound(number));
	// Only kinds 0 and 1 have a model entry; kind 1's spans 0.2 to 1.0.
	map->models.resize(2);
	map->models[1].z_min = 0.2f;
	map->models[1].z_max = 1.0f;
	// Objects stand on row 10 at x 20, 10, 15, 13 and 14, with kinds 2, 1, 0, 3 and 200, the last
	// outside the kind table.
	map->static_models = {StaticModelAt(20, 10, 2), StaticModelAt(10, 10, 1), StaticModelAt(15, 10, 0),
		StaticModelAt(13, 10, 3), StaticModelAt(14, 10, 200)};
	return map;
}

} // namespace

TEST(ObjectsSoundsProcessorTest, NearestSoundingObjectWithFades)
{
	ManualClock clock;
	const std::shared_ptr<MapData> map = MakeObjectsMap();
	// The processor reads object positions from this state, built with empty resources at the
	// clock's time.
	const MapState map_state(map, std::make_shared<GameResources>(), clock.Now());
	ObjectsSoundsProcessor processor;
	processor.SetMap(map);

	// Objects 3 and 200 are nearer but have no playable sound.
	const Vec3 listener(13.5f, 10.0f, 0.3f);
	// From x 13.5 the nearest playable object is kind 1 at x 10, 3.5 away, ahead of kind 2 at 6.5.
	processor.Update(map_state, listener);
	EXPECT_EQ(processor.GetCurrentSoundNumber(), 4u);
	EXPECT_EQ(processor.GetVolume(), 0.0f);
	EXPECT_EQ(processor.GetPosition(), Vec3()); // the new sound's position comes with the next update
	clock.Advance(0.1);
	processor.Update(map_state, listener);
	// z 0.6 is the middle of kind 1's model, 0.2 to 1.0. After 0.1 s of fade the volume is 0.2.
	EXPECT_EQ(processor.GetPosition(), Vec3(10.0f, 10.0f, 0.6f));
	EXPECT_NEAR(processor.GetVolume(), 0.2f, 1e-4f);

	// Equally far (object 2 has no model to raise its sound): the first in the list wins.
	clock.Advance(1.0);
	// From x 15 both objects are 5 away across and 0.3 away in height: below kind 1's 0.6 and
	// above kind 2's 0.
	processor.Update(map_state, Vec3(15.0f, 10.0f, 0.3f));
	EXPECT_EQ(processor.GetCurrentSoundNumber(), 7u);
	clock.Advance(0.1);
	processor.Update(map_state, Vec3(15.0f, 10.0f, 0.3f));
	EXPECT_EQ(processor.GetPosition(), Vec3(20.0f, 10.0f, 0.0f));

	processor.SetMap(map);
	EXPECT_EQ(processor.GetCurrentSoundNumber(), 0u);
	EXPECT_EQ(processor.GetVolume(), 0.0f);
	EXPECT_EQ(processor.GetPosition(), Vec3());
}

TEST(ObjectsSoundsProcessorTest, NoLevelNoSound)
{
	ManualClock clock;
	const std::shared_ptr<MapData> map = MakeObjectsMap();
	const MapState map_state(map, std::make_shared<GameResources>(), clock.Now());
	ObjectsSoundsProcessor processor;
	// Without SetMap the update reports sound 0, even though a sounding object stands at the
	// listener's position.
	processor.Update(map_state, Vec3(10.0f, 10.0f, 0.0f));
	EXPECT_EQ(processor.GetCurrentSoundNumber(), 0u);
}

} // namespace Varkhold::Sound
