/*
 * Draws one frame of a cutscene. The scene level is drawn through a wide view from a point
 * slightly ahead of the camera. The characters follow as map-related models through a narrower,
 * downward-looking view from the camera itself, then the brief bar and the say lines. Both views
 * are lifted by the bar's height so that the picture sits above the bar. Character frames come
 * from each character's animation state and the time Hold last recorded.
 */
#include "client/cutscene_player.h"

#include "client/cutscene_view.h"
#include "client/i_map_drawer.h"
#include "client/map_state.h"
#include "client/shared_drawers.h"
#include "common/math_utils.h"
#include "resources/map_data.h"

#include <algorithm>
#include <cmath>

namespace Varkhold
{

namespace
{

constexpr float c_scene_eye_forward_shift = 0.4f;
// Camera x and y are halved on their way into the room; z is taken as it is.
constexpr float c_camera_xy_scale = 0.5f;
// Characters stand this far below the height the camera eye adds to them.
constexpr float c_characters_lowering = 0.125f;
constexpr float c_brief_bar_height = 54.0f; // at menu scale 1
constexpr int c_say_lines_width = 315;
constexpr float c_animation_frames_per_second = 20.0f;

} // namespace

void CutscenePlayer::Draw()
{
	if (scene_map_state_ == nullptr)
		return;

	IMenuDrawer& menu = shared_drawers_->GetMenu();
	const ViewportSize viewport = menu.GetViewportSize();
	// At least one pixel each way, so that neither the aspect nor the lift divides by zero.
	const float width = float(std::max(1u, viewport.width)), height = float(std::max(1u, viewport.height));
	const float aspect = width / height;
	// With scale 2 and a 600-pixel-high viewport the lift is 54 * 2 / 600 = 0.18.
	const float scale = float(menu.GetMenuScale());
	// The picture moves up by the height of the text bar.
	const float lift = c_brief_bar_height * scale / height;
	// Mirrors the script angle: angle 0 gives yaw pi, which looks along -y.
	const float yaw = c_pi - camera_now_.angle;

	const Vec3 camera_eye = room_pos_ + Vec3(camera_now_.pos.x * c_camera_xy_scale, camera_now_.pos.y * c_camera_xy_scale, camera_now_.pos.z);
	// The scene eye moves 0.4 along the view direction (-sin yaw, cos yaw); at yaw 0 that is +0.4
	// in y.
	const Vec3 scene_eye = camera_eye + Vec3(-std::sin(yaw), std::cos(yaw), 0.0f) * c_scene_eye_forward_shift;
	const CutsceneView scene_view = MakeCutsceneSceneView(scene_eye, yaw, aspect, lift);
	map_drawer_.Draw(*scene_map_state_, scene_view.view_matrix, scene_eye, scene_view.clip_planes, 0);

	const CutsceneView characters_view = MakeCutsceneCharactersView(camera_eye, yaw, aspect, lift);
	// Rebuilt each frame; character heights are measured from the camera eye, so they follow the
	// camera's z.
	BuildCharacterRecords(camera_eye.z);
	map_drawer_.DrawMapRelatedModels(
		characters_records_.data(), uint32_t(characters_records_.size()),
		characters_view.view_matrix, camera_eye, characters_view.clip_planes);

	menu.DrawBriefBar();
	DrawSayLines();
}

void CutscenePlayer::BuildCharacterRecords(const float eye_z)
{
	characters_records_.clear();
	// Only the first characters_with_models_ characters get records, in script order.
	for (uint32_t i = 0; i < characters_with_models_; ++i)
	{
		const CutsceneScript::Character& character = script_->characters[i];
		MapRelatedModel record;
		record.pos = room_pos_ + character.pos * room_rotation_;
		record.pos.z += eye_z - c_characters_lowering;
		record.angle = character.angle + room_angle_;
		// Character i is drawn with scene model first_character_model_ + i.
		record.model_id = uint8_t(first_character_model_ + i);
		record.frame = CharacterFrame(i);
		characters_records_.push_back(record);
	}
}

uint32_t CutscenePlayer::CharacterFrame(const uint32_t character) const
{
	const Model* const model = CharacterModel(character);
	const CharacterState& state = characters_states_[character];
	// A missing model or an animation the model lacks shows frame 0.
	if (model == nullptr || state.animation >= model->animations.size())
		return 0;
	const ModelAnimation& animation = model->animations[state.animation];
	if (animation.frames_count == 0)
		return animation.first_frame < model->frames_count ? animation.first_frame : 0;

	// An animation started after the last processed frame shows its first frame.
	const float seconds = std::max(0.0f, (last_process_time_ - state.animation_start).ToSeconds());
	// The animation loops: 1.3 s into a 10-frame animation makes 26 frames, and 26 % 10 gives
	// frame 6.
	const uint64_t frame = uint64_t(seconds * c_animation_frames_per_second) % animation.frames_count;
	const uint64_t model_frame = animation.first_frame + frame;
	// Frames past the model's last fall back to 0.
	return model_frame < model->frames_count ? uint32_t(model_frame) : 0;
}

void CutscenePlayer::DrawSayLines()
{
	ITextDrawer& text = shared_drawers_->GetText();
	const ViewportSize viewport = shared_drawers_->GetMenu().GetViewportSize();
	const int scale = int(shared_drawers_->GetMenu().GetMenuScale());
	const int line_height = int(text.GetLineHeight());

	// Signed: a viewport narrower than the text block puts it partly off the left edge.
	const int x = (int(viewport.width) - c_say_lines_width * scale) / 2;
	// With height 600, scale 2 and line height 10 the first line starts at 600 - 110 = 490.
	int y = int(viewport.height) - 5 * scale * (line_height + 1);
	for (const std::string& line : say_lines_)
	{
		text.Print(x, y, line.c_str(), uint32_t(scale), ITextDrawer::FontColor::Color0, ITextDrawer::Alignment::Left);
		y += line_height * scale;
	}
}

} // namespace Varkhold
