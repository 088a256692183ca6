/*
 * Builds a cutscene's scene from a private copy of level c_scene_map_number, placed at the player
 * start that the script names as its room. Each script character's model is appended to that
 * copy's model list and shrunk to the scene's scale. The constructor then loads the scene level
 * and the level's script, gives the scene to the map drawer and starts every character on its idle
 * animation. It also puts the camera at the script's start, rotated by the room's angle. A missing
 * level or script leaves script_ null, which IsOver reports as over.
 */
#include "client/cutscene_player.h"

#include "client/i_map_drawer.h"
#include "client/map_state.h"
#include "common/log.h"
#include "common/math_utils.h"
#include "resources/game_resources.h"
#include "resources/map_data.h"
#include "resources/map_loader.h"
#include "resources/model_loader.h"
#include "resources/vfs.h"

#include <algorithm>
#include <span>

namespace Varkhold
{

namespace
{

// A character's model is its own model list entry of the scene, whose indices are bytes.
constexpr uint32_t c_max_scene_models = 256;

// Character models are made four times the size of the scene.
constexpr int c_character_shrink = 4;

void ShrinkModel(Model& model)
{
	// Integer division truncates toward zero: a coordinate of 7 becomes 1, and -7 becomes -1.
	for (ModelAnimationVertex& vertex : model.animations_vertices)
		for (int16_t& coord : vertex.pos)
			coord = int16_t(coord / c_character_shrink);
	// Bounding boxes are scaled by the same factor, so they still enclose the shrunk vertices.
	for (FrameBoundingBox& box : model.frames_bounding_boxes)
		for (uint32_t i = 0; i < 3; ++i)
		{
			box.min[i] *= 1.0f / float(c_character_shrink);
			box.max[i] *= 1.0f / float(c_character_shrink);
		}
}

// The named animations 0 to 7 in order, then the idle one, which so becomes the last.
void LoadCharacterModel(const Vfs& vfs, const CutsceneScript::Character& character, Model& out)
{
	const FileContent model_file = vfs.ReadFile(character.model_file_name);
	if (model_file.empty())
	{
		Log::Info("Warning, cutscene character model \"", character.model_file_name, "\" not found");
		// A missing model leaves its appended slot untouched; with no animations, its idle
		// animation is 0.
		return;
	}

	std::vector<FileContent> animation_files;
	// Empty names are skipped, so the idle index moves down with them. Example: three named
	// animations put the idle one at index 3.
	for (const auto& name : character.animation_file_names)
		if (name[0] != '\0')
			animation_files.push_back(vfs.ReadFile(name));
	animation_files.push_back(vfs.ReadFile(character.idle_animation_file_name));

	const std::vector<std::span<const uint8_t>> animations(animation_files.begin(), animation_files.end());
	if (!LoadModelWithAnimations(model_file, animations, out))
	{
		Log::Info("Warning, could not load cutscene character model \"", character.model_file_name, "\"");
		return;
	}
	ShrinkModel(out);
}

} // namespace

CutscenePlayer::CutscenePlayer(
	const std::shared_ptr<const GameResources>& game_resources,
	MapLoader& map_loader,
	const std::shared_ptr<Sound::SoundEngine>& sound_engine,
	const std::shared_ptr<SharedDrawers>& shared_drawers,
	IMapDrawer& map_drawer,
	const uint32_t map_number)
	: sound_engine_(sound_engine)
	, shared_drawers_(shared_drawers)
	, map_drawer_(map_drawer)
{
	room_rotation_.MakeIdentity();
	// Without resources or their file system, the player stays over.
	if (game_resources == nullptr || game_resources->vfs == nullptr)
		return;

	const MapDataConstPtr scene_source = map_loader.LoadMap(c_scene_map_number);
	if (scene_source == nullptr)
		return;
	script_ = LoadCutsceneScript(*game_resources->vfs, map_number);
	if (script_ == nullptr)
		return;

	// The loader's level is copied, so appending characters leaves the shared level unchanged.
	const auto scene = std::make_shared<MapData>(*scene_source);
	PlaceRoom(*scene);
	AddCharacters(*game_resources, *scene);
	scene_map_data_ = scene;

	const Time now = Time::CurrentTime();
	scene_map_state_ = std::make_unique<MapState>(scene_map_data_, game_resources, now);
	map_drawer_.SetMap(scene_map_data_);

	characters_states_.resize(script_->characters.size());
	for (uint32_t i = 0; i < characters_states_.size(); ++i)
		characters_states_[i] = CharacterState{IdleAnimation(i), now};

	// All three camera values start equal, so the camera stands still until an action moves it.
	camera_now_ = camera_start_ = camera_target_ = ToRoom(script_->camera_pos, script_->camera_angle);
	last_process_time_ = now;
}

CutscenePlayer::~CutscenePlayer() = default;

bool CutscenePlayer::IsOver() const
{
	return script_ == nullptr || current_action_ >= script_->actions.size();
}

uint32_t CutscenePlayer::GetCharacterAnimation(const uint32_t character) const
{
	return character < characters_states_.size() ? characters_states_[character].animation : 0;
}

void CutscenePlayer::PlaceRoom(const MapData& scene)
{
	// The player start whose number is the script's room.
	for (const MapData::Monster& monster : scene.monsters)
		if (monster.monster_id == 0 && script_->room >= 0 && monster.difficulty_flags == uint32_t(script_->room))
		{
			room_pos_ = Vec3(monster.x, monster.y, 0.0f);
			room_angle_ = monster.angle - c_pi * 0.5f;
			break;
		}
	room_rotation_.RotateZ(room_angle_);
}

void CutscenePlayer::AddCharacters(const GameResources& game_resources, MapData& scene)
{
	first_character_model_ = uint32_t(scene.models.size());
	// Example: a scene with 250 models leaves 6 free slots, so of 8 characters only the first 6
	// get models.
	const uint32_t free_models = first_character_model_ < c_max_scene_models ? c_max_scene_models - first_character_model_ : 0;
	characters_with_models_ = std::min(uint32_t(script_->characters.size()), free_models);
	if (characters_with_models_ < script_->characters.size())
		Log::Info("Warning, the cutscene scene has no room for ", script_->characters.size() - characters_with_models_, " characters");

	// Both lists grow alike: the drawers take the descriptions' count as the models' count.
	scene.models.resize(first_character_model_ + characters_with_models_);
	// The first resize brings the descriptions up to the model count before the character entries
	// are added.
	scene.models_description.resize(first_character_model_, MapData::ModelDescription{});
	scene.models_description.resize(first_character_model_ + characters_with_models_, MapData::ModelDescription{});
	for (uint32_t i = 0; i < characters_with_models_; ++i)
		LoadCharacterModel(*game_resources.vfs, script_->characters[i], scene.models[first_character_model_ + i]);
}

const Model* CutscenePlayer::CharacterModel(const uint32_t character) const
{
	// Characters past characters_with_models_ have no model.
	if (character >= characters_with_models_)
		return nullptr;
	return &scene_map_data_->models[first_character_model_ + character];
}

uint32_t CutscenePlayer::IdleAnimation(const uint32_t character) const
{
	const Model* const model = CharacterModel(character);
	// Example: three named animations plus the idle one make 4, so the idle index is 3.
	return model == nullptr || model->animations.empty() ? 0 : uint32_t(model->animations.size() - 1);
}

CutscenePlayer::Camera CutscenePlayer::ToRoom(const Vec3& script_pos, const float script_angle) const
{
	// Only the position is rotated by the room's angle. room_pos_ is not added, and the angle
	// passes through unchanged.
	return Camera{script_pos * room_rotation_, script_angle};
}

} // namespace Varkhold
