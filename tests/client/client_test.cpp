/*
 * Drives the client against a loopback server through ClientFixture. The tests cover paused and
 * running loops, choosing a weapon by key, player state and pickups, the PlayerMove the client
 * sends back, map changes, draw order and camera, text messages, drawer replacement and
 * disconnection. SendReliable and SendUnreliable only queue a message, and the next Loop makes the
 * client read it. SendPlayerState takes effect at once, as the weapon tests rely on. The recording
 * drawers factory logs each drawer call, along with the camera and printed text, so tests compare
 * those logs.
 */
#include "client/map_state.h"
#include "client_fixture.h"
#include "common/math_utils.h"
#include "net/message_encoding.h"
#include "resources/map_data.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Varkhold
{

namespace
{

using namespace ClientTests;

// Weapons missing from the ammunition list keep the message's default count.
Messages::PlayerState MakePlayerState(uint8_t health, uint8_t weapons_mask, std::initializer_list<std::pair<unsigned, uint8_t>> ammo)
{
	Messages::PlayerState state;
	state.health = health;
	state.weapons_mask = weapons_mask;
	for (const auto& [weapon, count] : ammo)
		state.ammo[weapon] = count;
	return state;
}

Messages::PlayerPosition MakePosition(const Vec3& position, float speed = 0.0f)
{
	Messages::PlayerPosition message;
	message.position = PositionToMessagePosition(position);
	// Speed goes through the same coordinate encoding as positions.
	message.speed = CoordToMessageCoord(speed);
	return message;
}

TEST(Client, PauseKeepsTheClientClockBehind)
{
	ClientFixture f;
	f.Loop();
	// The second argument pauses the loop. While paused, the client's clock does not move on.
	f.Loop({}, true);
	f.clock.Advance(10.0);
	// Nothing is read while paused.
	f.SendUnreliable(MakePlayerState(77, 0, {}));
	f.Loop({}, true);
	EXPECT_EQ(f.GetClient().GetPlayerState().health, 0);

	f.Loop();
	EXPECT_EQ(f.GetClient().GetPlayerState().health, 77);
	// The 10 s spent paused stay as a fixed lag: after another second of play, the client's clock
	// is still exactly 10 s behind.
	EXPECT_EQ(f.GetClient().GetCurrentTime(), f.clock.Now() - Time::FromSeconds(10));

	f.clock.Advance(1.0);
	f.Loop();
	EXPECT_EQ(f.GetClient().GetCurrentTime(), f.clock.Now() - Time::FromSeconds(10));
}

TEST(Client, WeaponKeysNeedOwnershipAndAmmunition)
{
	ClientFixture f;
	// Weapon 2 owned without ammunition, weapon 3 with, weapon 4 has ammunition but is not owned.
	f.SendPlayerState(MakePlayerState(100, 0b0000'1101, {{0, 1}, {3, 5}, {4, 9}}));
	f.GetClient().ProcessEvents({KeyPress(KeyCode::K3)});
	EXPECT_EQ(f.GetClient().GetWantedWeapon(), 0u);
	f.GetClient().ProcessEvents({KeyPress(KeyCode::K5)});
	EXPECT_EQ(f.GetClient().GetWantedWeapon(), 0u);
	f.GetClient().ProcessEvents({KeyPress(KeyCode::K4)});
	EXPECT_EQ(f.GetClient().GetWantedWeapon(), 3u);

	SystemEvent release = KeyPress(KeyCode::K1);
	// A release is not a press, so it must not change the wanted weapon.
	release.event.key.pressed = false;
	f.GetClient().ProcessEvents({release});
	EXPECT_EQ(f.GetClient().GetWantedWeapon(), 3u);
}

TEST(Client, EmptyWeaponFallsBackToTheFirstLoadedOne)
{
	ClientFixture f;
	// Mask 0b0101'0101 owns weapons 0, 2, 4 and 6, and weapon 2 has three rounds.
	f.SendPlayerState(MakePlayerState(100, 0b0101'0101, {{2, 3}, {4, 1}, {6, 1}}));
	f.GetClient().ProcessEvents({KeyPress(KeyCode::K3)});
	ASSERT_EQ(f.GetClient().GetWantedWeapon(), 2u);

	// Weapon 2 is empty now. Of the owned weapons, 0 has no ammunition and 4 is the lowest that
	// has some, so 4 is chosen even though 6 is loaded too.
	f.SendPlayerState(MakePlayerState(100, 0b0101'0101, {{4, 1}, {6, 1}}));
	EXPECT_EQ(f.GetClient().GetWantedWeapon(), 4u);

	f.SendPlayerState(MakePlayerState(100, 0b0101'0101, {}));
	// With no ammunition anywhere, the choice falls to weapon 0, and the next PlayerMove carries
	// that index.
	EXPECT_EQ(f.GetClient().GetWantedWeapon(), 0u);
	EXPECT_EQ(f.ReceivedMoves().back().weapon_index, 0);
}

TEST(Client, WeaponItemPickup)
{
	ClientFixture f;
	const auto& items = f.game.resources->items_description;
	int weapon_item = -1, other_item = -1;
	for (size_t i = 0; i < items.size(); ++i)
	{
		// The test treats an item whose third parameter is 2 to 8 as a weapon, numbered one lower.
		// An item outside 1 to 8 is treated as something else.
		if (items[i].params[2] >= 2 && items[i].params[2] <= 8 && weapon_item < 0)
			weapon_item = int(i);
		if ((items[i].params[2] < 1 || items[i].params[2] > 8) && other_item < 0)
			other_item = int(i);
	}
	ASSERT_GE(weapon_item, 0);
	ASSERT_GE(other_item, 0);
	const uint32_t weapon = uint32_t(items[size_t(weapon_item)].params[2] - 1);

	Messages::PlayerItemPickup pickup;
	pickup.item_id = uint8_t(other_item);
	// A pickup that is not a weapon, and one with an id past the item list, both leave the mask
	// and the wanted weapon alone.
	f.GetClient().ProcessPlayerItemPickup(pickup);
	pickup.item_id = uint8_t(items.size()); // beyond the list
	f.GetClient().ProcessPlayerItemPickup(pickup);
	EXPECT_EQ(f.GetClient().GetPlayerState().weapons_mask, 0);
	EXPECT_EQ(f.GetClient().GetWantedWeapon(), 0u);

	pickup.item_id = uint8_t(weapon_item);
	// A weapon pickup sets the weapon's bit, gives it one round and makes it the wanted weapon.
	f.GetClient().ProcessPlayerItemPickup(pickup);
	EXPECT_EQ(f.GetClient().GetPlayerState().weapons_mask, 1 << weapon);
	EXPECT_EQ(f.GetClient().GetPlayerState().ammo[weapon], 1);
	EXPECT_EQ(f.GetClient().GetWantedWeapon(), weapon);
}

TEST(Client, PlayerMoveCarriesAnglesKeysAndFlags)
{
	ClientFixture f;
	f.settings.SetInt("in_key_forward", int(KeyCode::W));
	f.settings.SetInt("in_key_jump", int(KeyCode::Space));
	// 21 is 0b10101. Its low four bits are 0b0101 = 5, which shows up as 5 << 2 in the flags.
	f.settings.SetInt("cl_color", 21); // only the low four bits travel

	Messages::PlayerSpawn spawn;
	spawn.position = PositionToMessagePosition(Vec3(10, 12, 0));
	spawn.direction = AngleToMessageAngle(c_pi); // monster convention: faces -x
	spawn.player_monster_id = 42;
	f.SendReliable(spawn);
	f.Loop();
	ASSERT_FALSE(f.ReceivedMoves().empty());

	InputState input = KeysInput({KeyCode::W, KeyCode::Space});
	// W moves forward, Space jumps, and the left button shoots.
	input.mouse.set(size_t(MouseButton::Left));
	f.Loop(input);
	const std::vector<Messages::PlayerMove> moves = f.ReceivedMoves();
	ASSERT_EQ(moves.size(), 1u);
	const Messages::PlayerMove& move = moves[0];
	EXPECT_EQ(uint16_t(move.view_direction), AngleToMessageAngle(c_pi));
	// The view yaw is the spawn direction minus pi / 2: pi - pi / 2 = pi / 2.
	EXPECT_EQ(uint16_t(move.view_yaw), AngleToMessageAngle(c_pi / 2));
	EXPECT_EQ(uint16_t(move.view_pitch), 0);
	// Forward at view yaw pi/2 is -x: the move angle is pi.
	EXPECT_NEAR(float(move.move_direction), float(AngleToMessageAngle(c_pi)), 1.0f);
	// Holding the forward key alone gives an acceleration of 254.
	EXPECT_EQ(int(move.acceleration), 254);
	EXPECT_EQ(int(move.flags), Messages::PlayerMove::c_flag_shoot | Messages::PlayerMove::c_flag_jump | (5 << 2));
	EXPECT_EQ(f.GetClient().GetPlayerMonsterId(), 42);
	EXPECT_EQ(f.GetClient().GetPlayerPosition(), Vec3(10, 12, 0));
}

TEST(Client, BrokenStreamFromTheServerDisconnects)
{
	ClientFixture f;
	f.ChangeMap(1);
	ASSERT_NE(f.GetClient().GetMapState(), nullptr);

	LogLines log;
	const uint8_t garbage[]{0, 1, 2, 3};
	// The bytes are not a valid message stream. The client disconnects, drops its map, and logs
	// one line that names the server.
	f.server->connection->SendReliablePacket(garbage, sizeof(garbage));
	f.Loop();
	EXPECT_TRUE(f.GetClient().Disconnected());
	EXPECT_EQ(f.GetClient().GetMapState(), nullptr);
	EXPECT_EQ(log.lines, std::vector<std::string>{"Messages from server \"loopback\" were broken, disconnecting"});
}

TEST(Client, MessagesThatNeedAMapAreIgnoredWithout)
{
	ClientFixture f;
	Messages::MonsterBirth birth;
	birth.monster_id = 5;
	// These messages need a map. Sent before any map change, they are dropped and create no map
	// state.
	f.SendReliable(birth);
	Messages::TextMessage text;
	f.SendUnreliable(text);
	f.Loop();
	EXPECT_EQ(f.GetClient().GetMapState(), nullptr);

	LogLines log;
	Messages::PlayerMove move;
	// PlayerMove only travels from client to server. The client logs it as unknown with its id and
	// stays connected.
	f.SendUnreliable(move);
	f.Loop();
	EXPECT_TRUE(log.Contains("Unknown message for server: 32"));
	EXPECT_FALSE(f.GetClient().Disconnected());
}

TEST(Client, MapChangeMakesStateAndTellsTheDrawers)
{
	ClientFixture f;
	f.factory.log->Clear();
	f.ChangeMap(1);
	ASSERT_NE(f.GetClient().GetMapState(), nullptr);
	ASSERT_NE(f.GetClient().GetMinimapState(), nullptr);
	// A map change sets the map on each drawer once and reports loading progress at 0, 0.5, 0.8
	// and 1.0.
	EXPECT_EQ(f.factory.log->Count("Map.SetMap"), 1u);
	EXPECT_EQ(f.factory.log->Count("Minimap.SetMap"), 1u);
	EXPECT_EQ(f.factory.log->map_number, 1u);
	const std::vector<std::pair<float, std::string>> expected_progress{
		{0.0f, "Client"}, {0.5f, "Client"}, {0.8f, "Client"}, {1.0f, "Client"}};
	EXPECT_EQ(f.loading_progress, expected_progress);

	// A level the client lacks: logged, the old map stays.
	LogLines log;
	f.ChangeMap(77);
	EXPECT_TRUE(log.Contains("Error, server requested map, which does not exist on client"));
	ASSERT_NE(f.GetClient().GetMapState(), nullptr);
	EXPECT_EQ(f.GetClient().GetMapState()->GetMapData()->number, 1u);
}

TEST(Client, DrawOrderAndCamera)
{
	ClientFixture f;
	f.ChangeMap(1);
	Messages::PlayerSpawn spawn;
	spawn.position = PositionToMessagePosition(Vec3(5, 6, 0));
	spawn.player_monster_id = 9;
	f.SendReliable(spawn);
	f.SendPlayerState(MakePlayerState(100, 1, {{0, 1}}));

	f.factory.log->Clear();
	f.GetClient().Draw();
	const std::vector<std::string> expected{
		"Map.Draw", "Map.DrawWeapon", "Map.DrawActiveFullscreenBlend", "Hud.DrawCrosshair",
		"Hud.DrawCurrentMessage", "Hud.DrawHud 0 " + std::string(f.GetClient().GetMapState()->GetMapData()->map_name)};
	EXPECT_EQ(f.factory.log->calls, expected);
	// The player's own monster, id 9, is skipped in the map draw.
	EXPECT_EQ(f.factory.log->skipped_monster_id, 9);
	EXPECT_NEAR(f.factory.log->camera_position.z, 0.75f, 1e-6f); // no bob while standing

	// Minimap, small HUD, no crosshair.
	f.settings.SetBool("cl_crosshair", false);
	// Tab shows the minimap and Equal makes the HUD small. The crosshair is off, so its call drops
	// out, and the minimap is drawn right after the fullscreen blend.
	f.GetClient().ProcessEvents({KeyPress(KeyCode::Tab), KeyPress(KeyCode::Equal)});
	f.factory.log->Clear();
	f.GetClient().Draw();
	const std::vector<std::string> expected_small{
		"Map.Draw", "Map.DrawWeapon", "Map.DrawActiveFullscreenBlend", "Minimap.Draw",
		"Hud.DrawCurrentMessage", "Hud.DrawSmallHud"};
	EXPECT_EQ(f.factory.log->calls, expected_small);
	f.GetClient().ProcessEvents({KeyPress(KeyCode::Minus)});
	EXPECT_FALSE(f.GetClient().SmallHud());
}

TEST(Client, DeadPlayerSeesFromAbove)
{
	ClientFixture f;
	f.ChangeMap(1);
	Messages::PlayerSpawn spawn;
	spawn.player_monster_id = 9;
	f.SendReliable(spawn);
	// Each pair gives a height the dead player stands at and the eye height the camera must then
	// have.
	for (const auto& [z, eye] : {std::pair{0.2f, 1.6f}, std::pair{1.0f, 2.0f}})
	{
		f.SendUnreliable(MakePosition(Vec3(5, 6, z)));
		f.SendPlayerState(MakePlayerState(0, 0, {}));
		f.factory.log->Clear();
		f.GetClient().Draw();
		EXPECT_NEAR(f.factory.log->camera_position.z, eye, 1e-2f) << z;
		EXPECT_EQ(f.factory.log->skipped_monster_id, 0); // the own body shows
		EXPECT_EQ(f.factory.log->Count("Map.DrawWeapon"), 0u);
	}
}

TEST(Client, NothingIsDrawnWithoutAMap)
{
	ClientFixture f;
	f.factory.log->Clear();
	f.GetClient().Draw();
	EXPECT_TRUE(f.factory.log->calls.empty());
}

TEST(Client, FullMapCommand)
{
	ClientFixture f;
	LogLines log;
	// The command toggles the flag, and each toggle logs its new state.
	f.commands.ProcessCommand("fullmap");
	EXPECT_TRUE(f.GetClient().FullMap());
	f.commands.ProcessCommand("fullmap");
	EXPECT_FALSE(f.GetClient().FullMap());
	EXPECT_EQ(log.lines, (std::vector<std::string>{"FULL MAP IS ON", "FULL MAP IS OFF"}));
}

TEST(Client, TextMessagesGoToTheHud)
{
	ClientFixture f;
	f.ChangeMap(1);
	const auto& messages = f.GetClient().GetMapState()->GetMapData()->messages;
	ASSERT_FALSE(messages.empty());
	Messages::TextMessage text;
	// Without a current message, at most the HUD's four prints appear.
	text.text_message_id = uint16_t(messages.size()); // beyond the list
	f.SendUnreliable(text);
	f.Loop();
	f.factory.log->Clear();
	f.GetClient().Draw();
	EXPECT_TRUE(f.factory.log->prints.size() <= 4u); // the HUD block alone

	const size_t before = f.factory.log->prints.size();
	text.text_message_id = 0;
	f.SendUnreliable(text);
	f.Loop();
	f.factory.log->Clear();
	f.GetClient().Draw();
	// Message 0 adds one print for each of its text lines.
	EXPECT_EQ(f.factory.log->prints.size(), before + messages[0].texts.size());
}

TEST(Client, DrawersAreReplacedOnVideoRestart)
{
	ClientFixture f;
	f.ChangeMap(1);
	f.GetClient().ReleaseDrawers();
	f.factory.log->Clear();
	// New drawers get the current map right away, in the order map then minimap.
	f.GetClient().SetDrawers(f.factory);
	EXPECT_EQ(f.factory.log->calls, (std::vector<std::string>{"Map.SetMap", "Minimap.SetMap"}));
	f.GetClient().Draw();
	EXPECT_EQ(f.factory.log->Count("Map.Draw"), 1u);
}

TEST(Client, DisconnectStopsTheMap)
{
	ClientFixture f;
	f.ChangeMap(1);
	EXPECT_FALSE(f.GetClient().Disconnected());
	// The disconnect is seen in the next Loop, and the map goes with it.
	f.loopback->RequestDisconnect();
	f.Loop();
	EXPECT_TRUE(f.GetClient().Disconnected());
	EXPECT_EQ(f.GetClient().GetMapState(), nullptr);

	// Dropping the connection on a client that has already disconnected keeps it disconnected.
	f.GetClient().SetConnection(nullptr);
	EXPECT_TRUE(f.GetClient().Disconnected());
}

} // namespace

} // namespace Varkhold
