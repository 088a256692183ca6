/*
 * Builds small maps by hand to test how the map runs procedures: each test adds walls, models and
 * procedures to map_data_, calls Build or BuildWithPlayer, then starts, activates or returns a
 * procedure and steps the map. Checks read the procedure's movement state, the dynamic walls and
 * static models, and the light, sound, text and wall messages sent. Each Step is 0.01 s, so 25
 * steps are a quarter second; StepUntil, StateOf and Updates come from the shared mechanics
 * fixture.
 */
#include "mechanics_test_fixture.h"

#include "common/math_utils.h"
#include "net/message_encoding.h"

#include <cmath>

namespace Varkhold
{
namespace
{

using namespace ServerTest;
using State = ProcedureMovementState;

// Helpers around one door: a wall indexed in cell (10, 10), which in a fresh map is dynamic wall
// 0, driven by a single command.
class ProceduresTest : public MechanicsTest
{
protected:
	// A wall from (10, 10) to (11, 10) in cell (10, 10), moved by one command of a procedure.
	uint32_t AddDoor(const MapData::Procedure::ActionCommand& command, float speed = 10.0f, float back_wait = 0.5f)
	{
		AddIndexedDynamicWall(10, 10, 10.0f, 10.0f, 11.0f, 10.0f);
		MapData::Procedure procedure;
		procedure.speed = speed;
		procedure.back_wait = back_wait;
		procedure.action_commands = {command};
		return AddProcedure(procedure);
	}

	// Starts the procedure and steps once: its forward movement begins at now.
	void StartAndBeginForward(uint32_t procedure)
	{
		// false is the start used by shoot links; the activation tests show it leaves a locked
		// procedure idle.
		map_->StartProcedure(procedure, now_, false);
		Step();
		ASSERT_EQ(State::Forward, StateOf(procedure));
	}

	Vec2 WallEnd(uint32_t wall, int end) const { return map_->GetDynamicWalls()[wall].vert_pos[end]; }

	void ExpectWallOffset(const Vec2& offset, const char* when, float tolerance = 1e-3f)
	{
		// All four coordinates get the same offset from (10, 10)-(11, 10), so a pure shift keeps
		// the wall's length and direction.
		EXPECT_NEAR(10.0f + offset.x, WallEnd(0, 0).x, tolerance) << when;
		EXPECT_NEAR(10.0f + offset.y, WallEnd(0, 0).y, tolerance) << when;
		EXPECT_NEAR(11.0f + offset.x, WallEnd(0, 1).x, tolerance) << when;
		EXPECT_NEAR(10.0f + offset.y, WallEnd(0, 1).y, tolerance) << when;
	}
};

TEST_F(ProceduresTest, DoorCycleMovesWallEndsThroughEveryStage)
{
	// move, xmove (x first, then y) and ymove (y first, then x) by (1, 2) over one second.
	struct Case
	{
		CommandId command;
		Vec2 at_quarter, at_three_quarters;
	};
	// Offsets of 256 and 512 are 1 and 2 cells, and at speed 10 the move takes a second. Move goes
	// straight, so at 0.25 s it is a quarter of (1, 2); xmove spends the first half on x, giving
	// (0.5, 0) at 0.25 s and (1, 1) at 0.75 s; ymove does y first.
	const Case cases[] = {
		{CommandId::Move, {0.25f, 0.5f}, {0.75f, 1.5f}},
		{CommandId::XMove, {0.5f, 0.0f}, {1.0f, 1.0f}},
		{CommandId::YMove, {0.0f, 1.0f}, {0.5f, 2.0f}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(int(c.command));
		// Fresh map data for each case, so the previous case's door does not stay in the map.
		map_data_ = MakeEmptyMapData();
		const uint32_t door = AddDoor(Command(c.command, {10, 10, 256, 512}));
		Build();
		Step(3);
		ExpectWallOffset({0.0f, 0.0f}, "idle");

		StartAndBeginForward(door);
		ExpectWallOffset({0.0f, 0.0f}, "forward start");
		Step(25);
		ExpectWallOffset(c.at_quarter, "forward 0.25 s");
		Step(50);
		ExpectWallOffset(c.at_three_quarters, "forward 0.75 s");
		ASSERT_TRUE(StepUntil(door, State::BackWait));
		ExpectWallOffset({1.0f, 2.0f}, "back wait");

		// The last wall state sent while opening holds the fully open ends, each shifted by (1,
		// 2).
		const Messages::DynamicWallState last = Updates<Messages::DynamicWallState>().back();
		EXPECT_EQ(Vec2(11.0f, 12.0f), Message2PositionToPosition(last.vertex0));
		EXPECT_EQ(Vec2(12.0f, 12.0f), Message2PositionToPosition(last.vertex1));

		ASSERT_TRUE(StepUntil(door, State::Backward));
		// Backward retraces the forward path, so 0.25 s into closing matches 0.75 s into opening.
		Step(25);
		ExpectWallOffset(c.at_three_quarters, "backward 0.25 s");
		ASSERT_TRUE(StepUntil(door, State::Idle));
		ExpectWallOffset({0.0f, 0.0f}, "closed again");
		ForgetUpdates();
	}
}

TEST_F(ProceduresTest, RotateTurnsAboutTheCenterAndUpRaises)
{
	// Rotation by 90 degrees about (10, 10): the far end swings from (11, 10) to (10, 11).
	const uint32_t door = AddDoor(Command(CommandId::Rotate, {10, 10, 2560, 2560, 90}));
	// A second wall in cell (20, 20) is raised by the same procedure, and its rise keeps pace with
	// the rotation.
	AddIndexedDynamicWall(20, 20, 20.0f, 20.0f, 21.0f, 20.0f);
	map_data_->procedures[door].action_commands.push_back(Command(CommandId::Up, {20, 20, 128}));
	Build();
	StartAndBeginForward(door);
	Step(50);
	// Half way the turn is 45 degrees: the far end sits at (10 + √0.5, 10 + √0.5), while the end
	// on the pivot does not move.
	const float h = std::sqrt(0.5f);
	EXPECT_NEAR(10.0f, WallEnd(0, 0).x, 1e-4f);
	EXPECT_NEAR(10.0f, WallEnd(0, 0).y, 1e-4f);
	EXPECT_NEAR(10.0f + h, WallEnd(0, 1).x, 1e-3f);
	EXPECT_NEAR(10.0f + h, WallEnd(0, 1).y, 1e-3f);
	EXPECT_NEAR(1.0f, map_->GetDynamicWalls()[1].z, 1e-3f) << "half of 128 / 64";
	Step(51);
	EXPECT_NEAR(10.0f, WallEnd(0, 1).x, 1e-3f);
	EXPECT_NEAR(11.0f, WallEnd(0, 1).y, 1e-3f);
	EXPECT_NEAR(2.0f, map_->GetDynamicWalls()[1].z, 1e-3f);
}

TEST_F(ProceduresTest, SpeedZeroFinishesEachMovementInOneTick)
{
	// Speed 0 finishes each movement in one tick, and a back wait of 0.045 s lasts about five 0.01
	// s steps before Backward.
	const uint32_t door = AddDoor(Command(CommandId::Move, {10, 10, 256, 0}), 0.0f, 0.045f);
	Build();
	StartAndBeginForward(door);
	Step();
	EXPECT_EQ(State::BackWait, StateOf(door));
	ExpectWallOffset({1.0f, 0.0f}, "open after one tick");
	Step(5);
	EXPECT_EQ(State::Backward, StateOf(door));
	Step();
	EXPECT_EQ(State::Idle, StateOf(door));
	ExpectWallOffset({0.0f, 0.0f}, "closed after one tick");
}

TEST_F(ProceduresTest, EndDelayCallsTheMapEndInAnyActiveState)
{
	MapData::Procedure waiting;
	waiting.start_delay = 5.0f; // still waiting to start when the delay runs out
	waiting.end_delay = 1.0f;
	const uint32_t procedure = AddProcedure(waiting);
	Build();
	StepSeconds(3.0f);
	EXPECT_EQ(0, map_end_calls_) << "idle procedures end nothing";
	map_->StartProcedure(procedure, now_, false);
	// 0.95 s after the start the 1 s end delay has not run out; 0.1 s later it has, while the 5 s
	// start delay still holds the procedure in StartWait.
	StepSeconds(0.95f);
	EXPECT_EQ(0, map_end_calls_);
	StepSeconds(0.1f);
	EXPECT_EQ(State::StartWait, StateOf(procedure));
	EXPECT_GE(map_end_calls_, 1);
}

class ProcedureActivationTest : public ProceduresTest
{
protected:
	// A door needing the red key, with distinct first, lock and on texts so the tests can tell
	// which one was sent.
	uint32_t AddKeyDoor()
	{
		MapData::Procedure procedure;
		procedure.red_key = true;
		procedure.first_message = 5;
		procedure.lock_message = 6;
		procedure.on_message = 7;
		procedure.speed = 10.0f;
		return AddProcedure(procedure);
	}

	std::vector<uint16_t> ActivateAfter(uint32_t procedure, float seconds)
	{
		// Time moves on before each try, so the delays add up: tries at 0, 1, 2.5 and 5 s.
		now_ += Time::FromSeconds(double(seconds));
		map_->TryActivateProcedure(procedure, now_, *player_, player_sender_);
		return TakeTexts();
	}
};

TEST_F(ProcedureActivationTest, MissingKeyFirstMessageOnceLockMessageEachTime)
{
	const uint32_t door = AddKeyDoor();
	BuildWithPlayer({5.5f, 5.5f, 0.0f});
	EXPECT_EQ((std::vector<uint16_t>{5, 6}), ActivateAfter(door, 0.0f));
	EXPECT_TRUE(ActivateAfter(door, 1.0f).empty()) << "the same door within 2 s does nothing";
	// At 2.5 s the 2 s guard from the try at 0 has passed, so the lock message shows again,
	// without the first message.
	EXPECT_EQ((std::vector<uint16_t>{6}), ActivateAfter(door, 1.5f));
	EXPECT_EQ(State::Idle, StateOf(door));

	player_->GiveRedKey();
	// With the key, the on message is sent and the door enters StartWait rather than moving at
	// once.
	EXPECT_EQ((std::vector<uint16_t>{7}), ActivateAfter(door, 2.5f));
	EXPECT_EQ(State::StartWait, StateOf(door));
}

TEST_F(ProcedureActivationTest, LockedProcedureRefusesWithItsLockMessage)
{
	MapData::Procedure procedure;
	procedure.locked = true;
	procedure.lock_message = 3;
	const uint32_t door = AddProcedure(procedure);
	BuildWithPlayer({5.5f, 5.5f, 0.0f});
	EXPECT_EQ((std::vector<uint16_t>{3}), ActivateAfter(door, 0.0f));
	EXPECT_EQ(State::Idle, StateOf(door));
	map_->StartProcedure(door, now_, false);
	EXPECT_EQ(State::Idle, StateOf(door)) << "shoot links do not start locked procedures";
	map_->StartProcedure(door, now_, true);
	EXPECT_EQ(State::StartWait, StateOf(door)) << "destroy links unlock and start";
}

TEST_F(ProcedureActivationTest, DeathmatchIgnoresKeysAndLocks)
{
	const uint32_t door = AddKeyDoor();
	// The door is both keyed and locked, yet in deathmatch the try succeeds.
	map_data_->procedures[door].locked = true;
	BuildWithPlayer({5.5f, 5.5f, 0.0f}, GameMode::Deathmatch);
	EXPECT_EQ((std::vector<uint16_t>{7, 5}), ActivateAfter(door, 0.0f)) << "on message, then the first message";
	EXPECT_EQ(State::StartWait, StateOf(door));
	EXPECT_TRUE(ActivateAfter(door, 3.0f).empty()) << "a running door starts nothing, first message shown";
}

TEST_F(ProceduresTest, CheckBackReopensFromWhereTheDoorIs)
{
	// Closing runs at 0.01 per step: 30 steps into Backward the wall is about 0.3 back from 11,
	// near 10.7.
	const uint32_t door = AddDoor(Command(CommandId::Move, {10, 10, 256, 0}), 10.0f, 0.2f);
	map_data_->procedures[door].check_back = true;
	BuildWithPlayer({5.5f, 5.5f, 0.0f});
	StartAndBeginForward(door);
	ASSERT_TRUE(StepUntil(door, State::Backward));
	Step(30);
	const float before = WallEnd(0, 0).x;
	EXPECT_NEAR(10.7f, before, 0.02f);

	// With check_back, activating a closing door turns it Forward again from its current place.
	map_->TryActivateProcedure(door, now_, *player_, player_sender_);
	EXPECT_EQ(State::Forward, StateOf(door));
	Step();
	EXPECT_NEAR(before + 0.01f, WallEnd(0, 0).x, 0.015f) << "no jump back to closed";
	// The remaining 0.3 takes about 30 steps, and the 0.2 s back wait is still running after 40.
	Step(40);
	EXPECT_EQ(State::BackWait, StateOf(door));
}

TEST_F(ProceduresTest, ReturnReversesForwardAndCancelsWaiting)
{
	const uint32_t door = AddDoor(Command(CommandId::Move, {10, 10, 256, 0}), 10.0f, 5.0f);
	Build();
	StartAndBeginForward(door);
	// 40 steps open the door to x 10.4; returning then reverses from there.
	Step(40);
	map_->ReturnProcedure(door, now_);
	EXPECT_EQ(State::Backward, StateOf(door));
	Step();
	EXPECT_NEAR(10.4f, WallEnd(0, 0).x, 0.02f) << "closes from where it was";

	// 100 steps close it fully and leave it idle before the next start.
	Step(100);
	map_->StartProcedure(door, now_, false);
	map_->ReturnProcedure(door, now_);
	EXPECT_EQ(State::Idle, StateOf(door)) << "a start not yet begun is cancelled";

	map_->StartProcedure(door, now_, false);
	ASSERT_TRUE(StepUntil(door, State::BackWait));
	map_->ReturnProcedure(door, now_);
	EXPECT_EQ(State::Backward, StateOf(door)) << "no waiting for the back wait";
}

// A sliding door closes on an actor that an opposite wall holds: a mortal door kills, another does not.
TEST_F(ProceduresTest, MortalDoorCrushesOthersDoNot)
{
	for (const bool mortal : {true, false})
	{
		SCOPED_TRACE(mortal);
		map_data_ = MakeEmptyMapData();
		AddIndexedDynamicWall(10, 10, 10.0f, 12.0f, 10.0f, 9.0f, c_texture_two_sided); // faces +x
		AddIndexedDynamicWall(11, 10, 11.3f, 9.0f, 11.3f, 12.0f, c_texture_two_sided); // stands still
		MapData::Procedure procedure;
		procedure.speed = 5.0f;
		procedure.back_wait = 10.0f;
		procedure.mortal = mortal;
		// The door wall at x 10 is sent 2 cells toward +x, past the fixed wall at 11.3, so the
		// player at 10.6 is squeezed between them during the 1.5 s stepped.
		procedure.action_commands = {Command(CommandId::Move, {10, 10, 512, 0})};
		const uint32_t door = AddProcedure(procedure);
		BuildWithPlayer({10.6f, 10.5f, 0.0f});

		StartAndBeginForward(door);
		StepSeconds(1.5f);
		if (mortal)
			EXPECT_LE(player_->Health(), 0);
		else
			EXPECT_EQ(100, player_->Health());
	}
}

// A mortal door stops 0.37 short of a player pressed against a wall: the player's
// crushing circle is the description radius of monster 0, not its collision body.
TEST_F(ProceduresTest, PlayersAreCrushedWithinTheirDescriptionRadius)
{
	struct Case
	{
		float description_radius;
		bool crushed;
	};
	// The player ends 0.234 from the fixed wall at 11.1, at 10.866, and the door stops half a cell
	// on at 10.5, about 0.366 away; a crushing radius of 0.5 reaches that far, while the case
	// using c_player_radius is expected not to.
	for (const Case& c : {Case{MonsterBase::c_player_radius, false}, Case{0.5f, true}})
	{
		SCOPED_TRACE(c.description_radius);
		map_data_ = MakeEmptyMapData();
		// Set before BuildWithPlayer runs, so the map and player are made with this radius.
		resources_->monsters_description[0].radius = c.description_radius;
		AddIndexedDynamicWall(10, 10, 10.0f, 12.0f, 10.0f, 9.0f, c_texture_two_sided); // faces +x
		AddIndexedDynamicWall(11, 10, 11.1f, 9.0f, 11.1f, 12.0f, c_texture_two_sided); // stands still
		MapData::Procedure procedure;
		procedure.speed = 5.0f;
		procedure.back_wait = 10.0f;
		procedure.mortal = true;
		procedure.action_commands = {Command(CommandId::Move, {10, 10, 128, 0})}; // half a cell
		const uint32_t door = AddProcedure(procedure);
		BuildWithPlayer({10.9f, 10.5f, 0.0f});
		// A default move message has angle 0, so full acceleration pushes the player toward +x and
		// keeps it pressed against the fixed wall.
		Messages::PlayerMove walk_east;
		walk_east.acceleration = 255;
		player_->ProcessMoveMessage(walk_east);

		StartAndBeginForward(door);
		ASSERT_TRUE(StepUntil(door, State::BackWait));
		EXPECT_NEAR(10.5f, WallEnd(0, 0).x, 1e-3f);
		EXPECT_NEAR(10.866f, player_->Position().x, 0.01f) << "held by the wall behind";
		EXPECT_EQ(c.crushed, player_->Health() <= 0);
	}
}

TEST_F(ProceduresTest, SwitchModelsAnimateForwardOnceAndBack)
{
	const uint8_t lever = AddModelKind(0.2f, -1, 0, 0, 81, 1.0f, 10); // starts stopped
	const uint32_t model = AddIndexedModel(20, 20, lever);
	MapData::Procedure procedure;
	procedure.speed = 10.0f;
	procedure.back_wait = 1.0f;
	// The first switch position is the lever's cell (20, 20), which ties the lever model to this
	// procedure.
	procedure.link_switch_pos = {{20, 20}, {70, 20}};
	const uint32_t p = AddProcedure(procedure);
	Build();
	const auto frame = [&] { return map_->GetStaticModels()[model].current_animation_frame; };
	const auto state = [&] { return map_->GetStaticModels()[model].animation_state; };
	EXPECT_EQ(StaticModelAnimationState::Stopped, state());

	StartAndBeginForward(p);
	EXPECT_EQ((std::vector<uint8_t>{81}), MapSounds()) << "the model's sound";
	EXPECT_EQ(Vec3(20.5f, 20.5f, 1.0f), MessagePositionToPosition(Updates<Messages::MapEventSound>()[0].position));
	EXPECT_EQ(StaticModelAnimationState::PlayOnceForward, state());
	// At 20 frames a second, 22 steps are 4.4 frames, so frame 4; 30 more would pass the last of
	// 10 frames, and the animation stops there.
	Step(22);
	EXPECT_EQ(4, frame()) << "20 frames per second";
	Step(30);
	EXPECT_EQ(StaticModelAnimationState::Stopped, state());
	Step();
	EXPECT_EQ(9, frame()) << "stops on the last frame";

	ForgetUpdates();
	ASSERT_TRUE(StepUntil(p, State::Backward));
	EXPECT_EQ(StaticModelAnimationState::PlayOnceBackward, state());
	EXPECT_EQ((std::vector<uint8_t>{81}), MapSounds());
	// Backward runs down from frame 9: 22 steps later it is at frame 5, and 30 more bring it to 0.
	Step(22);
	EXPECT_EQ(5, frame());
	Step(30);
	EXPECT_EQ(0, frame());
	EXPECT_EQ(StaticModelAnimationState::Stopped, state());
}

TEST_F(ProceduresTest, PlayaniLoopsAndStopaniStops)
{
	const uint8_t fan = AddModelKind(0.2f, 0, 0, 0, 0, 1.0f, 8);
	const uint32_t model = AddIndexedModel(20, 20, fan);
	// The stopani list and both commands name the model kind as kind + 33.
	map_data_->stopani_commands = {uint16_t(fan + 33)};
	MapData::Procedure start, stop;
	start.action_commands = {Command(CommandId::PlayAni, {float(fan + 33)}), Command(CommandId::PlayAni, {12})};
	stop.action_commands = {Command(CommandId::StopAni, {float(fan + 33)})};
	const uint32_t p_start = AddProcedure(start), p_stop = AddProcedure(stop);
	Build();
	const auto& models = map_->GetStaticModels();
	EXPECT_EQ(StaticModelAnimationState::Stopped, models[model].animation_state);

	StartAndBeginForward(p_start);
	EXPECT_EQ(StaticModelAnimationState::Looped, models[model].animation_state);
	Step(22); // 4.4 frames
	EXPECT_EQ(4, models[model].current_animation_frame);
	Step(30); // 10.4 frames, 8 per loop
	EXPECT_EQ(2, models[model].current_animation_frame);

	StartAndBeginForward(p_stop);
	EXPECT_EQ(StaticModelAnimationState::Stopped, models[model].animation_state);
}

TEST_F(ProceduresTest, LightSourcesLiveFromForwardToBackward)
{
	MapData::Procedure procedure;
	procedure.speed = 10.0f;
	procedure.back_wait = 0.5f;
	procedure.action_commands = {
		Command(CommandId::Move, {40, 40, 256, 0}), Command(CommandId::Source, {6, 23, 12, 200.7f, 7}),
		Command(CommandId::Source, {1600, 800, 4, 50})};
	MapData::Procedure other;
	// An empty procedure is added first, so the door is procedure 1 and its first light's id, 257,
	// differs from the command index.
	const uint32_t unused = AddProcedure(other);
	const uint32_t p = AddProcedure(procedure);
	Build();
	StartAndBeginForward(p);
	// Source parameters are position, radius, brightness and action parameter: radius 12 becomes 3
	// cells, 768 in the message, brightness 200.7 is cut to 200, and (1600, 800) in 1/256 cell is
	// (6.25, 3.125).
	const std::vector<Messages::LightSourceBirth> births = Updates<Messages::LightSourceBirth>();
	ASSERT_EQ(2u, births.size());
	EXPECT_EQ(int(1 + 256 * p), int(births[0].light_source_id)) << "command index + 256 * procedure";
	EXPECT_EQ(Vec2(6.0f, 23.0f), Message2PositionToPosition(births[0].position));
	EXPECT_EQ(3 * 256, int(births[0].radius));
	EXPECT_EQ(200, births[0].brightness);
	EXPECT_EQ(7, int(births[0].action_parameter));
	EXPECT_EQ(Vec2(6.25f, 3.125f), Message2PositionToPosition(births[1].position)) << "64 and more: 1/256 cell";
	(void)unused;

	// The lights outlive the back wait and die only when Backward begins.
	ASSERT_TRUE(StepUntil(p, State::BackWait));
	Step(30);
	EXPECT_TRUE(Updates<Messages::LightSourceDeath>().empty()) << "still lit while the door stays open";
	ASSERT_TRUE(StepUntil(p, State::Backward));
	const std::vector<Messages::LightSourceDeath> deaths = Updates<Messages::LightSourceDeath>();
	ASSERT_EQ(2u, deaths.size());
	EXPECT_EQ(int(births[0].light_source_id), int(deaths[0].light_source_id));
}

TEST_F(ProceduresTest, ModelLightLastsItsTimeAndTurnsTheModel)
{
	const uint32_t model = AddIndexedModel(20, 20, c_model_column);
	MapData::Procedure procedure;
	// Light parameters start with the model's cell (20, 20) and radius 2, and end with brightness
	// 100.
	procedure.action_commands = {Command(CommandId::Light, {20, 20, 2, 512, 100})};
	const uint32_t p = AddProcedure(procedure);
	Build();
	StartAndBeginForward(p);
	const std::vector<Messages::ModelLightSourceBirth> births = Updates<Messages::ModelLightSourceBirth>();
	ASSERT_EQ(1u, births.size());
	EXPECT_EQ(int(model), int(births[0].static_model_index));
	EXPECT_EQ(2 * 256, int(births[0].radius));
	EXPECT_EQ(100, births[0].brightness);
	Step(25);
	EXPECT_NEAR(c_pi / 2.0f, map_->GetStaticModels()[model].angle, 1e-3f) << "a lit beacon turns once a second";
	// The death comes between 195 and 205 steps after the start, about 2 s.
	Step(170);
	EXPECT_TRUE(Updates<Messages::ModelLightSourceDeath>().empty());
	Step(10);
	ASSERT_EQ(1u, Updates<Messages::ModelLightSourceDeath>().size());
	EXPECT_EQ(int(model), int(Updates<Messages::ModelLightSourceDeath>()[0].static_model_index));
}

TEST_F(ProceduresTest, ChangeLockUnlockAndExplodeCommands)
{
	AddIndexedDynamicWall(30, 30, 30.0f, 30.0f, 31.0f, 30.0f);
	const uint32_t changed = AddIndexedModel(31, 31, c_model_column);
	const uint32_t crate = AddIndexedModel(32, 32, c_model_breakable);
	AddModel(*map_data_, 33.5f, 33.5f, c_model_breakable, c_difficulty_hard); // absent on this difficulty
	// Cell (33, 33) points at model 2, the one absent on this difficulty, so Explode there finds
	// no model on the map.
	SetCell(33, 33, IndexKind::StaticModel, 2);
	MapData::Procedure locked;
	locked.locked = true;
	const uint32_t p_locked = AddProcedure(locked);
	const uint32_t p_open = AddProcedure(MapData::Procedure{});
	// Commands run in order: the texture is set to 5 and 200 is skipped; kind -91 becomes model 2;
	// one procedure is unlocked and another locked; the remaining locks, explodes and changes name
	// no procedure or usable cell and must leave the checked results as they are.
	MapData::Procedure procedure;
	procedure.action_commands = {
		Command(CommandId::Change, {30, 30, 5}), Command(CommandId::Change, {30, 30, 200}),
		Command(CommandId::Change, {31, 31, -91}), Command(CommandId::Unlock, {float(p_locked)}),
		Command(CommandId::Lock, {float(p_open)}), Command(CommandId::Lock, {99}), Command(CommandId::Lock, {-1}),
		Command(CommandId::Explode, {32, 32}), Command(CommandId::Explode, {33, 33}),
		Command(CommandId::Explode, {-1, 32}), Command(CommandId::Change, {1e30f, 5, 5}),
		Command(CommandId::Change, {NAN, 30, 7})};
	const uint32_t p = AddProcedure(procedure);
	Build();
	StartAndBeginForward(p);

	EXPECT_EQ(5, map_->GetDynamicWalls()[0].texture_id) << "texture 200 is beyond the table and ignored";
	EXPECT_EQ(2, map_->GetStaticModels()[changed].model_id) << "kind -91 + 93";
	EXPECT_FALSE(map_->GetProcedures()[p_locked].locked);
	EXPECT_TRUE(map_->GetProcedures()[p_open].locked);
	EXPECT_EQ(c_model_breakable + 1, map_->GetStaticModels()[crate].model_id) << "the broken form";
	EXPECT_EQ(MapStaticModel::c_invalid_model_id, map_->GetStaticModels()[2].model_id) << "absent models do not explode";
	EXPECT_EQ((std::vector<uint8_t>{3 + 5}), Particles()) << "one destruction effect: code 3 % 100 + 5";
}

TEST_F(ProceduresTest, NumbersNoFloatCanHoldMoveNothing)
{
	// With infinite or NaN speed the door opens within 3 steps, and a move given NaN and infinite
	// offsets leaves its wall at (20, 20).
	for (const float speed : {INFINITY, NAN})
	{
		SCOPED_TRACE(speed);
		map_data_ = MakeEmptyMapData();
		const uint32_t door = AddDoor(Command(CommandId::Move, {10, 10, 256, 0}), speed, 1.0f);
		AddIndexedDynamicWall(20, 20, 20.0f, 20.0f, 21.0f, 20.0f);
		map_data_->procedures[door].action_commands.push_back(Command(CommandId::Move, {20, 20, NAN, INFINITY}));
		Build();
		StartAndBeginForward(door);
		ASSERT_TRUE(StepUntil(door, State::BackWait, 3)) << "no usable speed: at once";
		ExpectWallOffset({1.0f, 0.0f}, "open");
		EXPECT_EQ(Vec2(20.0f, 20.0f), WallEnd(1, 0)) << "a move by no number stays";
	}
}

} // namespace
} // namespace Varkhold
