/*
 * Tests CutscenePlayer on its own. It loads scene level 99 and a level's script, and gives a map
 * drawer a copy of the scene with the script's characters appended; each Process call advances the
 * script by the test clock and that frame's events. CutsceneFixture writes the sample archive as
 * DRK.BIN and lets tests add loose files under addon, mostly a script for c_test_level. Play then
 * builds the resources, the loader and the player from those files. SceneDrawer records what the
 * player asks of the map drawer. Project and InRoom turn the recorded views and room-relative
 * points into values the tests can compare.
 */
#include "client/cutscene_player.h"
#include "client/i_map_drawer.h"
#include "client/map_state.h"
#include "client_fixture.h"
#include "common/math_utils.h"
#include "common/settings.h"
#include "resources/map_data.h"
#include "resources/map_loader.h"
#include "resources/model_loader.h"
#include "resources/vfs.h"
#include "sample_data/sample_data.h"
#include "sound/sound_engine.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace Varkhold
{

namespace
{

using namespace ClientTests;

// One degree in radians.
constexpr float c_deg = 0.017453292f;
constexpr uint32_t c_test_level = 5; // has no level files: the script alone matters

// Writes down what the cutscene asks of the map drawer.
class SceneDrawer final : public IMapDrawer
{
public:
	// Each map handed over is kept, so tests can count the calls and inspect the scene copy.
	void SetMap(const std::shared_ptr<const MapData>& map_data) override { maps.push_back(map_data); }
	void Draw(const MapState& map_state, const Mat4& view_matrix, const Vec3& camera_position, const ViewClipPlanes& planes, uint16_t skip) override
	{
		drawn_state = &map_state;
		scene = {view_matrix, camera_position, planes};
		// The skip starts at 0xFFFF, so a recorded 0 shows that Draw ran and asked for no monster
		// to be skipped.
		skipped_monster = skip;
	}
	// The count lets tests check that a cutscene never draws a weapon.
	void DrawWeapon(const WeaponState&, const Mat4&, const Vec3&, float, float, uint8_t) override { ++weapon_draws; }
	void DrawActiveFullscreenBlend(const MapState&) override {}
	void DrawMapRelatedModels(const MapRelatedModel* models, uint32_t count, const Mat4& view_matrix, const Vec3& camera_position, const ViewClipPlanes& planes) override
	{
		// The count models behind the pointer are copied, so tests can read them after the call.
		characters.assign(models, models + count);
		characters_view = {view_matrix, camera_position, planes};
	}

	struct View
	{
		Mat4 matrix;
		Vec3 eye;
		ViewClipPlanes planes;
	};

	std::vector<std::shared_ptr<const MapData>> maps;
	const MapState* drawn_state = nullptr;
	View scene;
	uint16_t skipped_monster = 0xFFFF;
	std::vector<MapRelatedModel> characters;
	View characters_view;
	int weapon_draws = 0;
};

const std::vector<uint8_t>& SampleArchive()
{
	// The archive is built once and shared by every fixture in the test program.
	static const std::vector<uint8_t> bytes = SampleData::BuildArchive();
	return bytes;
}

// The sample game with loose files that replace or add to its archive.
class CutsceneFixture
{
public:
	explicit CutsceneFixture(ViewportSize viewport = {640, 480}) : factory(viewport)
	{
		// DRK.BIN goes into the working directory, and the addon directory exists even when a test
		// adds no file.
		TestSupport::WriteStringToFile("DRK.BIN", std::string(SampleArchive().begin(), SampleArchive().end()));
		std::filesystem::create_directories("addon");
	}

	void AddFile(const std::string& path, const std::string& content)
	{
		// Nested paths such as a level's script directory are created first.
		std::filesystem::create_directories(std::filesystem::path("addon/" + path).parent_path());
		TestSupport::WriteStringToFile("addon/" + path, content);
	}

	void SetScript(const std::string& text)
	{
		char path[32];
		// For level 5 the path is "LEVEL05/SCRIPT.05".
		std::snprintf(path, sizeof(path), "LEVEL%02u/SCRIPT.%02u", c_test_level, c_test_level);
		AddFile(path, text);
	}

	std::unique_ptr<CutscenePlayer> Play(uint32_t map_number = c_test_level, std::shared_ptr<Sound::SoundEngine> sound = nullptr)
	{
		// Each Play builds a new file system, so it sees every file added since the last call. The
		// resources and loader stay in the fixture for the tests to read.
		auto vfs = std::make_shared<Vfs>("DRK.BIN", "addon");
		resources = LoadGameResources(vfs);
		map_loader = std::make_shared<MapLoader>(vfs);
		sound_engine = std::move(sound);
		return std::make_unique<CutscenePlayer>(resources, *map_loader, sound_engine, shared_drawers, drawer, map_number);
	}

	// Where the scene level puts the room: its player start number 1.
	void FindRoom(Vec3& pos, float& angle) const
	{
		const MapDataConstPtr scene = map_loader->LoadMap(99);
		for (const MapData::Monster& monster : scene->monsters)
			if (monster.monster_id == 0 && monster.difficulty_flags == 1)
			{
				pos = Vec3(monster.x, monster.y, 0.0f);
				angle = monster.angle - c_pi * 0.5f;
				return;
			}
		// FAIL returns from this function only; the outputs then keep whatever the caller passed
		// in.
		FAIL() << "no room";
	}

	Vec3 InRoom(const Vec3& v) const
	{
		Vec3 pos;
		float angle = 0.0f;
		FindRoom(pos, angle);
		Mat4 rotation;
		rotation.RotateZ(angle);
		// Only rotates by the room's angle, without adding the room's position, which matches how
		// GetCamera reports positions.
		return v * rotation;
	}

	ScopedTestClock clock;
	RecordingDrawersFactory factory;
	std::shared_ptr<SharedDrawers> shared_drawers = std::make_shared<SharedDrawers>(factory);
	SceneDrawer drawer;
	GameResourcesConstPtr resources;
	std::shared_ptr<MapLoader> map_loader;
	std::shared_ptr<Sound::SoundEngine> sound_engine;
};

SystemEvent Escape()
{
	return KeyPress(KeyCode::Escape);
}

void ExpectNear(const Vec3& a, const Vec3& b, const char* what)
{
	EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
	EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
	EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// Normalised device coordinates of a world point seen from eye through the view.
Vec3 Project(const Mat4& view, const Vec3& eye, const Vec3& point)
{
	// The point is taken relative to the eye, as a row vector with w = 1. The sixteen floats are
	// indexed as [4 * row + column], and the result is divided by w.
	const Vec3 p = point - eye;
	float clip[4];
	for (unsigned c = 0; c < 4; ++c)
		clip[c] = p.x * view[c] + p.y * view[4 + c] + p.z * view[8 + c] + view[12 + c];
	return Vec3(clip[0] / clip[3], clip[1] / clip[3], clip[2] / clip[3]);
}

TEST(CutscenePlayer, SampleSceneStepsThroughItsScript)
{
	CutsceneFixture f;
	const std::unique_ptr<CutscenePlayer> player = f.Play(1);
	ASSERT_FALSE(player->IsOver());

	// The drawer shows a copy of the scene level with the character appended, shrunk to a quarter.
	const MapDataConstPtr scene_source = f.map_loader->LoadMap(99);
	ASSERT_EQ(f.drawer.maps.size(), 1u);
	const std::shared_ptr<const MapData>& scene = f.drawer.maps[0];
	// The drawer gets a copy, not the loader's map.
	EXPECT_NE(scene, scene_source);
	ASSERT_EQ(scene->models.size(), scene_source->models.size() + 1);
	EXPECT_EQ(scene->models_description.size(), scene->models.size());
	const Model& guide = scene->models.back();
	ASSERT_EQ(guide.animations.size(), 2u); // waving, then idle
	EXPECT_EQ(guide.animations[0].frames_count, 12u);
	EXPECT_EQ(guide.animations[1].first_frame, 12u);
	// Before the script runs, the character idles in animation 1.
	EXPECT_EQ(player->GetCharacterAnimation(0), 1u);

	Model unshrunk;
	const FileContent model_file = f.resources->vfs->ReadFile("GUIDE.3O");
	const FileContent idle_file = f.resources->vfs->ReadFile("GUIDEIDL.ANI");
	ASSERT_TRUE(LoadModel(model_file, idle_file, unshrunk));
	// With 12 waving and 8 idle frames, size / 20 is the number of vertices per frame, so this
	// picks the first idle frame. It must equal the idle file's first vertex at a quarter of its
	// size.
	EXPECT_EQ(guide.animations_vertices[12 * guide.animations_vertices.size() / 20].pos[0], unshrunk.animations_vertices[0].pos[0] / 4);
	EXPECT_FLOAT_EQ(guide.frames_bounding_boxes[12].max[2], unshrunk.frames_bounding_boxes[0].max[2] * 0.25f);

	const CutscenePlayer::Camera start{f.InRoom(Vec3(0.0f, -2.0f, 0.625f)), 90.0f * c_deg};
	ExpectNear(player->GetCamera().pos, start.pos, "start");

	// say, voice, setani 0 0: the wave (12 frames) holds the script 0.6 s.
	player->Process({});
	EXPECT_EQ(player->GetSayLines()[0], "The gate of the Hollow stands before you.");
	EXPECT_EQ(player->GetCurrentAction(), 3u);
	EXPECT_EQ(player->GetCharacterAnimation(0), 0u);
	f.clock.Advance(0.55);
	player->Process({});
	// 0.55 s is short of the wave's 0.6 s.
	EXPECT_EQ(player->GetCurrentAction(), 3u);

	// Back to idle, then a delay of 1.5 s.
	f.clock.Advance(0.1);
	player->Process({});
	EXPECT_EQ(player->GetCharacterAnimation(0), 1u);
	// At 0.65 s the wave is over, the idle returns, and the delay at action 4 starts.
	EXPECT_EQ(player->GetCurrentAction(), 4u);
	f.clock.Advance(1.45);
	player->Process({});
	// 1.45 s into the 1.5 s delay.
	EXPECT_EQ(player->GetCurrentAction(), 4u);

	// say, then movecamto 32 -96 40 100 over 2 s.
	f.clock.Advance(0.1);
	player->Process({});
	EXPECT_EQ(player->GetSayLines()[1], "Find the red key and open the way.");
	EXPECT_EQ(player->GetCurrentAction(), 6u);
	const CutscenePlayer::Camera target{f.InRoom(Vec3(0.5f, -1.5f, 0.625f)), 100.0f * c_deg};
	f.clock.Advance(0.5);
	player->Process({});
	// 0.5 s of the 2 s move is a quarter. The angle goes 90 + 0.25 * (100 - 90) = 92.5 degrees.
	ExpectNear(player->GetCamera().pos, start.pos * 0.75f + target.pos * 0.25f, "a quarter of the way");
	EXPECT_NEAR(player->GetCamera().angle, 92.5f * c_deg, 1e-5f);

	// Then the last say line and wait_key, which holds until a key other than Escape.
	f.clock.Advance(1.5);
	player->Process({});
	// 0.5 + 1.5 = 2 s completes the move.
	ExpectNear(player->GetCamera().pos, target.pos, "target");
	EXPECT_EQ(player->GetSayLines()[2], "Press a key to begin.");
	f.clock.Advance(10.0);
	player->Process({});
	EXPECT_FALSE(player->IsOver());
	SystemEvent release = KeyPress(KeyCode::A);
	release.event.key.pressed = false;
	// Mouse moves and key releases do not count as key presses.
	player->Process({MouseMove(3, 4), release});
	EXPECT_FALSE(player->IsOver());
	player->Process({KeyPress(KeyCode::A)});
	EXPECT_TRUE(player->IsOver());
}

TEST(CutscenePlayer, KeyPressesCountOnlyInTheirFrameAndEscapeEndsAtOnce)
{
	CutsceneFixture f;
	f.SetScript("#action\ndelay 2\nwait_key\nsay one\nwait_key\nwait_key\nsay two\ndelay 5\nsay three\n#end");
	std::unique_ptr<CutscenePlayer> player = f.Play();

	// A key pressed while the delay holds the script is forgotten.
	player->Process({KeyPress(KeyCode::A)});
	f.clock.Advance(1.0);
	// Both presses fall inside the 2 s delay and are forgotten. At 2.5 s the script stops at the
	// wait_key, action 1.
	player->Process({KeyPress(KeyCode::A)});
	f.clock.Advance(1.5);
	player->Process({});
	EXPECT_EQ(player->GetCurrentAction(), 1u);

	// Two presses in one frame pass two wait_key actions.
	player->Process({KeyPress(KeyCode::A)});
	EXPECT_EQ(player->GetSayLines()[0], "one");
	// Two presses in one frame pass the two wait_key actions, and "delay 5" then holds.
	player->Process({KeyPress(KeyCode::A), KeyPress(KeyCode::Space)});
	EXPECT_EQ(player->GetSayLines()[1], "two");
	EXPECT_FALSE(player->IsOver());

	f.clock.Advance(1.0);
	// Escape ends the cutscene even with another key in the same frame. "say three" is never
	// reached, so the third slot stays empty.
	player->Process({KeyPress(KeyCode::A), Escape()});
	EXPECT_TRUE(player->IsOver());
	EXPECT_EQ(player->GetSayLines()[2], "");

	// Escape right at the start.
	player = f.Play();
	player->Process({Escape()});
	EXPECT_TRUE(player->IsOver());
}

TEST(CutscenePlayer, SixthSayLineReplacesTheFirstSlot)
{
	CutsceneFixture f;
	f.SetScript("#action\nsay 1\nsay 2\nsay 3\nsay 4\nsay 5\nsay 6\nwait_key\n#end");
	const std::unique_ptr<CutscenePlayer> player = f.Play();
	player->Process({});
	player->Draw();

	const std::vector<std::string> expected{"6", "2", "3", "4", "5"};
	// Five slots are printed, and the sixth line went to slot 0.
	ASSERT_EQ(f.factory.log->prints.size(), 5u);
	for (size_t i = 0; i < 5; ++i)
	{
		const DrawLog::Print& print = f.factory.log->prints[i];
		EXPECT_EQ(print.text, expected[i]);
		// 640 x 480, scale 1, line height 9.
		EXPECT_EQ(print.x, (640 - 315) / 2);
		EXPECT_EQ(print.y, 480 - 5 * 10 + int(i) * 9);
		EXPECT_EQ(print.scale, 1u);
		EXPECT_EQ(print.color, ITextDrawer::FontColor::Color0);
		EXPECT_EQ(print.alignment, ITextDrawer::Alignment::Left);
	}
	// The scene goes to the SceneDrawer, so the factory logs only the text bar.
	EXPECT_EQ(f.factory.log->calls, std::vector<std::string>{"Menu.DrawBriefBar"});
}

TEST(CutscenePlayer, SayLinesOfANarrowViewportStartLeftOfIt)
{
	CutsceneFixture f(ViewportSize{200, 100});
	f.SetScript("#action\nsay narrow\nwait_key\n");
	const std::unique_ptr<CutscenePlayer> player = f.Play();
	player->Process({});
	player->Draw();
	ASSERT_EQ(f.factory.log->prints.size(), 5u);
	// (200 - 315) / 2 is -57 in integer division, and the x is not clamped to the viewport.
	EXPECT_EQ(f.factory.log->prints[0].x, (200 - 315) / 2);
}

TEST(CutscenePlayer, MoveCamToTurnsTheTargetWithTheRoom)
{
	// A move of no or negative duration is no cut: it waits for nothing and only
	// sets the target, from which the next move starts.
	for (const char* duration : {"0", "-1"})
	{
		SCOPED_TRACE(duration);
		CutsceneFixture f;
		// In these numbers 64 is one unit, so the camera starts at (0, 0, 1) and the first target
		// is (1, 0, 0) at 90 degrees.
		f.SetScript(std::string("#setup\ncamera: 0 0 64 0\nroom: 1\n#action\n") +
			"movecamto 64 0 0 90 2\nmovecamto 0 128 0 0 " + duration + "\nwait_key\n"
			"movecamto 0 0 64 0 2\nwait_key\n#end");
		const std::unique_ptr<CutscenePlayer> player = f.Play();
		player->Process({});
		f.clock.Advance(1.0);
		player->Process({});
		// 1 s of the 2 s move: halfway in both position and angle.
		ExpectNear(player->GetCamera().pos, f.InRoom(Vec3(0.5f, 0.0f, 0.5f)), "halfway");
		EXPECT_NEAR(player->GetCamera().angle, 45.0f * c_deg, 1e-5f);

		f.clock.Advance(1.5);
		player->Process({});
		// The second move is done at once without moving the camera, and the script waits at
		// action 2.
		EXPECT_EQ(player->GetCurrentAction(), 2u);
		ExpectNear(player->GetCamera().pos, f.InRoom(Vec3(1.0f, 0.0f, 0.0f)), "stays at the first target");
		EXPECT_NEAR(player->GetCamera().angle, 90.0f * c_deg, 1e-5f);

		player->Process({KeyPress(KeyCode::A)});
		ExpectNear(player->GetCamera().pos, f.InRoom(Vec3(1.0f, 0.0f, 0.0f)), "not moved yet");
		f.clock.Advance(1.0);
		player->Process({});
		// The third move runs from the second target (0, 2, 0) to (0, 0, 1). Halfway is (0, 1,
		// 0.5).
		ExpectNear(player->GetCamera().pos, f.InRoom(Vec3(0.0f, 1.0f, 0.5f)), "from the second target");
		EXPECT_NEAR(player->GetCamera().angle, 0.0f, 1e-5f);
	}
}

TEST(CutscenePlayer, LongWaitsHoldUntilTheirEndOrEscape)
{
	CutsceneFixture f;
	f.SetScript(
		"#setup\ncamera: 0 0 0 0\nroom: 1\n"
		"#action\ndelay 1000\nsay late\nmovecamto 0 0 64 0 1e30\nsay never\n#end");
	const std::unique_ptr<CutscenePlayer> player = f.Play();
	player->Process({});
	f.clock.Advance(999.0);
	player->Process({});
	// 999 s is short of the 1000 s delay.
	EXPECT_EQ(player->GetSayLines()[0], "");
	f.clock.Advance(1.5);
	player->Process({});
	EXPECT_EQ(player->GetSayLines()[0], "late");

	// Centuries later the move has barely begun.
	f.clock.Advance(1e10);
	player->Process({});
	EXPECT_EQ(player->GetSayLines()[1], "");
	// After 1e10 of 1e30 s, the move's fraction is about 1e-20, so z stays near 0.
	EXPECT_NEAR(player->GetCamera().pos.z, 0.0f, 1e-3f);
	EXPECT_FALSE(player->IsOver());
	player->Process({Escape()});
	EXPECT_TRUE(player->IsOver());
}

TEST(CutscenePlayer, DamagedNumbersStayInRange)
{
	CutsceneFixture f;
	f.SetScript(
		"#setup\ncharacter 0\nmodel GUIDE.3O\nidle 0 GUIDEIDL.ANI\nend\n"
		"#action\n"
		"setani 0 1\nsetani 0 -1\nsetani 7 0\nsetani -2 0\n" // no such animation or character: no wait
		"say reached\n"
		"movecamto nan 1e30 -1e30 90 nan\n" // a target far away, no duration
		"movecamto 0 0 0 0 2\n"
		"say moving\n"
		"#end");
	LogLines log;
	const std::unique_ptr<CutscenePlayer> player = f.Play();
	player->Process({});
	EXPECT_EQ(player->GetSayLines()[0], "reached");
	// The bad setani actions leave character 0 on animation 0 and log a warning.
	EXPECT_EQ(player->GetCharacterAnimation(0), 0u);
	EXPECT_TRUE(log.Contains("Warning, cutscene character 0 has no animation 1"));

	// The far target is kept within a level's width: halfway back from it.
	f.clock.Advance(1.0);
	player->Process({});
	// The second move goes from the clamped target to the origin. Halfway at (0, 32, -32) means
	// the target was (0, 64, -64), so the NaN coordinate ended up 0.
	ExpectNear(player->GetCamera().pos, f.InRoom(Vec3(0.0f, 32.0f, -32.0f)), "clamped");
	f.clock.Advance(1.5);
	player->Process({});
	EXPECT_EQ(player->GetSayLines()[1], "moving");
	// The script ends after its last say, so the player is over.
	EXPECT_TRUE(player->IsOver());
}

TEST(CutscenePlayer, OverAtOnceWithoutScriptActionsOrScene)
{
	{
		CutsceneFixture f;
		// Level 100 is asked for as well; it has no script either.
		EXPECT_TRUE(f.Play(2)->IsOver()); // level 2 has no script
		EXPECT_TRUE(f.Play(100)->IsOver());
		f.SetScript("#setup\nroom: 1\n#action\n; nothing\n#end");
		EXPECT_TRUE(f.Play()->IsOver());
	}
	{
		// Without level 99 the script is not even read.
		CutsceneFixture f;
		// An empty MAP.99 under addon takes the place of the scene level, so the player ends at
		// once. It never hands a map to the drawer and prints nothing.
		f.AddFile("LEVEL99/MAP.99", "");
		f.SetScript("#action\nwait_key\n");
		const std::unique_ptr<CutscenePlayer> player = f.Play();
		EXPECT_TRUE(player->IsOver());
		player->Process({KeyPress(KeyCode::A)});
		player->Draw();
		EXPECT_TRUE(f.drawer.maps.empty());
		EXPECT_EQ(f.drawer.drawn_state, nullptr);
		EXPECT_TRUE(f.factory.log->prints.empty());
	}
}

TEST(CutscenePlayer, CharactersWithoutModelFilesAreEmptyModels)
{
	CutsceneFixture f;
	f.AddFile("BROKEN.3O", std::string(100, 'x'));
	f.SetScript(
		"#setup\n"
		"character 3\nmodel GUIDE.3O\nani 1 GUIDEWAV.ANI\nidle 0 GUIDEIDL.ANI\nend\n"
		"character 1\nmodel BROKEN.3O\nidle 0 GUIDEIDL.ANI\nend\n"
		"character 2\nmodel GUIDE.3O\nani 0 MISSING.ANI\nidle 0 GUIDEIDL.ANI\nend\n"
		"#action\nsetani 1 0\nsetani 3 0\nwait_key\n");
	LogLines log;
	const std::unique_ptr<CutscenePlayer> player = f.Play();
	const MapData& scene = *player->GetSceneMapData();
	// Characters are appended by number from 0 to the highest, so four models are added even
	// though character 0 is never defined.
	const size_t first = scene.models.size() - 4;
	EXPECT_EQ(scene.models[first + 0].frames_count, 0u); // no model named
	EXPECT_EQ(scene.models[first + 1].frames_count, 0u);
	EXPECT_EQ(scene.models[first + 2].frames_count, 0u);
	EXPECT_EQ(scene.models[first + 3].animations.size(), 2u);
	EXPECT_TRUE(log.Contains("Warning, could not load cutscene character model \"BROKEN.3O\""));

	player->Process({});
	EXPECT_EQ(player->GetCharacterAnimation(1), 0u);
	EXPECT_EQ(player->GetCharacterAnimation(3), 0u); // the waving one, 12 frames
	// The model is read as running at 20 frames per second, so 0.325 s * 20 = 6.5 lands on frame
	// 6; characters without frames stay on 0.
	f.clock.Advance(0.325);
	player->Process({});
	player->Draw();
	ASSERT_EQ(f.drawer.characters.size(), 4u);
	for (uint32_t i = 0; i < 3; ++i)
	{
		EXPECT_EQ(f.drawer.characters[i].model_id, first + i);
		EXPECT_EQ(f.drawer.characters[i].frame, 0u);
	}
	EXPECT_EQ(f.drawer.characters[3].frame, 6u);
}

TEST(CutscenePlayer, DrawsTheSceneAndTheCharactersFromTheCamera)
{
	CutsceneFixture f;
	f.SetScript(
		"#setup\ncamera: 64 -128 40 90\nroom: 1\n"
		"character 0\nmodel GUIDE.3O\nposition 192 0 0 30\nidle 0 GUIDEIDL.ANI\nend\n"
		"#action\nwait_key\n");
	// In these numbers 64 is one unit, so the camera sits at (1, -2, 0.625) in the room and faces
	// 90 degrees.
	const std::unique_ptr<CutscenePlayer> player = f.Play();
	Vec3 room;
	float room_angle = 0.0f;
	f.FindRoom(room, room_angle);

	f.clock.Advance(0.325);
	player->Process({});
	player->Draw();

	// The characters' camera stands at half the camera's x and y; the scene's 0.4 further on.
	const CutscenePlayer::Camera& camera = player->GetCamera();
	const float yaw = c_pi - camera.angle;
	// Half of (1, -2) is (0.5, -1).
	const Vec3 eye = room + Vec3(camera.pos.x * 0.5f, camera.pos.y * 0.5f, camera.pos.z);
	const Vec3 forward(-std::sin(yaw), std::cos(yaw), 0.0f);
	ExpectNear(f.drawer.characters_view.eye, eye, "characters' eye");
	ExpectNear(f.drawer.scene.eye, eye + forward * 0.4f, "scene eye");
	EXPECT_EQ(f.drawer.skipped_monster, 0);
	EXPECT_EQ(f.drawer.weapon_draws, 0);

	// Straight ahead shows in the middle, lifted by the text bar's 54 pixels of 480.
	const float lift = 54.0f / 480.0f;
	const Vec3 ahead = Project(f.drawer.scene.matrix, f.drawer.scene.eye, f.drawer.scene.eye + forward * 3.0f);
	EXPECT_NEAR(ahead.x, 0.0f, 1e-5f);
	EXPECT_NEAR(ahead.y, lift, 1e-5f);
	EXPECT_TRUE(IsPointInsideView(f.drawer.scene.planes, f.drawer.scene.eye + forward * 3.0f));
	EXPECT_FALSE(IsPointInsideView(f.drawer.scene.planes, f.drawer.scene.eye - forward * 3.0f));
	EXPECT_FALSE(IsPointInsideView(f.drawer.scene.planes, f.drawer.scene.eye + forward * 0.2f)); // before the near plane

	// The characters' view looks 11 degrees down through a 52 degrees lens.
	const Vec3 below = eye + forward * 3.0f - Vec3(0.0f, 0.0f, 3.0f * std::tan(11.0f * c_deg));
	const Vec3 centre = Project(f.drawer.characters_view.matrix, eye, below);
	EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
	EXPECT_NEAR(centre.y, lift, 1e-5f);
	const ViewClipPlanes& planes = f.drawer.characters_view.planes;
	// Half of 52 degrees, widened by 5 %, around the shear: 35.4 degrees down, 17.8 up.
	const auto at_elevation = [&](float degrees) { return eye + forward * 3.0f + Vec3(0.0f, 0.0f, 3.0f * std::tan(degrees * c_deg)); };
	EXPECT_TRUE(IsPointInsideView(planes, at_elevation(-34.0f)));
	EXPECT_FALSE(IsPointInsideView(planes, at_elevation(-37.0f)));
	EXPECT_TRUE(IsPointInsideView(planes, at_elevation(16.0f)));
	EXPECT_FALSE(IsPointInsideView(planes, at_elevation(20.0f)));

	// The character in the room, lowered under the eye, idling at 20 frames per second.
	ASSERT_EQ(f.drawer.characters.size(), 1u);
	const MapRelatedModel& guide = f.drawer.characters[0];
	Mat4 rotation;
	rotation.RotateZ(room_angle);
	// The character is rotated with the room and set 0.125 below the eye height. Its angle adds
	// the room's turn.
	ExpectNear(guide.pos, room + Vec3(1.0f, 0.0f, 0.0f) * rotation + Vec3(0.0f, 0.0f, eye.z - 0.125f), "character");
	EXPECT_NEAR(guide.angle, 30.0f * c_deg + room_angle, 1e-5f);
	EXPECT_EQ(guide.model_id, player->GetSceneMapData()->models.size() - 1);
	// 0.325 s * 20 = 6.5, so frame 6.
	EXPECT_EQ(guide.frame, 6u);
	f.clock.Advance(0.2);
	player->Process({});
	player->Draw();
	// 0.525 s * 20 = 10.5, and 10 frames into the 8-frame idle loop wrap round to frame 2.
	EXPECT_EQ(f.drawer.characters[0].frame, 2u); // 10 frames into 8

	// The scene's map state runs on the real clock.
	EXPECT_NE(f.drawer.drawn_state, nullptr);
}

TEST(CutscenePlayer, VoicePlaysThroughTheSoundEngine)
{
	CutsceneFixture f;
	f.SetScript("#action\nvoice 0 VOICE1.WAV\nvoice 0\nwait_key\n");
	Settings settings("sound.cfg");
	auto vfs = std::make_shared<Vfs>("DRK.BIN", "addon");
	auto engine = std::make_shared<Sound::SoundEngine>(settings, LoadGameResources(vfs));
	const std::unique_ptr<CutscenePlayer> player = f.Play(c_test_level, engine);
	// The second voice action on channel 0 names no file. After both actions, exactly one
	// head-relative source is playing.
	player->Process({});

	uint32_t playing = 0;
	for (const Sound::Source& source : engine->GetSources())
		if (!source.is_free)
		{
			++playing;
			EXPECT_TRUE(source.head_relative);
		}
	EXPECT_EQ(playing, 1u);
}

} // namespace

} // namespace Varkhold
