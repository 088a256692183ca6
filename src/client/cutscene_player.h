#pragma once

#include "client/cutscene_script.h"
#include "client/map_related_model.h"
#include "common/mat.h"
#include "common/time.h"
#include "common/vec.h"
#include "system/system_event.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Varkhold
{

struct GameResources;
struct MapData;
struct Model;
class MapLoader;
class MapState;
class IMapDrawer;
class SharedDrawers;

namespace Sound
{
class SoundEngine;
}

// Plays a level's cutscene in the scene level 99: characters appended to a
// private copy of that level, a moving camera, lines of text in a bar at the
// bottom and voices. The client feeds it the events each frame and lets it
// draw instead of the game until it is over.
class CutscenePlayer
{
public:
	static constexpr uint32_t c_scene_map_number = 99;
	static constexpr uint32_t c_say_lines = 5;

	struct Camera
	{
		Vec3 pos;
		float angle = 0.0f;
	};

	// Without level 99 or without the level's script the player is over at once.
	// The map drawer must outlive the player; it gets the scene level now.
	CutscenePlayer(
		const std::shared_ptr<const GameResources>& game_resources,
		MapLoader& map_loader,
		const std::shared_ptr<Sound::SoundEngine>& sound_engine,
		const std::shared_ptr<SharedDrawers>& shared_drawers,
		IMapDrawer& map_drawer,
		uint32_t map_number);
	// A voice that is playing goes on.
	~CutscenePlayer();

	CutscenePlayer(const CutscenePlayer&) = delete;
	CutscenePlayer& operator=(const CutscenePlayer&) = delete;

	bool IsOver() const;
	// Once per frame with the frame's events: Escape ends the cutscene, other
	// key presses let a wait_key action go on.
	void Process(const SystemEvents& events);
	void Draw();

	// Read access for tests.
	const Camera& GetCamera() const { return camera_now_; }
	const std::array<std::string, c_say_lines>& GetSayLines() const { return say_lines_; }
	uint32_t GetCurrentAction() const { return current_action_; }
	const std::shared_ptr<const MapData>& GetSceneMapData() const { return scene_map_data_; }
	uint32_t GetCharacterAnimation(uint32_t character) const;

private:
	struct CharacterState
	{
		uint32_t animation = 0;
		Time animation_start;
	};

	bool SetUpScene(const GameResources& game_resources, MapLoader& map_loader, uint32_t map_number);
	void PlaceRoom(const MapData& scene);
	void AddCharacters(const GameResources& game_resources, MapData& scene);

	// Model of a character that has a place in the scene's model list.
	const Model* CharacterModel(uint32_t character) const;
	uint32_t IdleAnimation(uint32_t character) const;

	// False while the last started action still holds the script.
	bool FinishWaitingAction(Time now);
	void RunActions(Time now, uint32_t pending_key_presses);
	float StartAction(const CutsceneScript::Action& action, Time now);
	float StartSetAni(const CutsceneScript::Action& action, Time now);
	float StartMoveCamTo(const CutsceneScript::Action& action);
	void Hold(Time now);

	Camera ToRoom(const Vec3& script_pos, float script_angle) const;
	void BuildCharacterRecords(float eye_z);
	uint32_t CharacterFrame(uint32_t character) const;
	void DrawSayLines();

	const std::shared_ptr<Sound::SoundEngine> sound_engine_;
	const std::shared_ptr<SharedDrawers> shared_drawers_;
	IMapDrawer& map_drawer_;

	std::shared_ptr<const MapData> scene_map_data_;
	std::unique_ptr<MapState> scene_map_state_;
	CutsceneScriptPtr script_;

	uint32_t first_character_model_ = 0;
	uint32_t characters_with_models_ = 0;
	std::vector<CharacterState> characters_states_;
	uint32_t current_action_ = 0;

	Vec3 room_pos_;
	Mat4 room_rotation_;
	float room_angle_ = 0.0f;

	Camera camera_start_;
	Camera camera_target_;
	Camera camera_now_;

	Time last_process_time_;
	Time action_wait_start_; // meaningful while an action waits
	bool action_waiting_ = false;

	std::array<std::string, c_say_lines> say_lines_;
	uint32_t next_say_line_ = 0;

	std::vector<MapRelatedModel> characters_records_;
};

} // namespace Varkhold
