// Camera-facing billboards: sprite effects and sprite objects.

#include "render_soft/map_drawer_soft.h"

#include "client/map_drawers_common.h"
#include "common/math_utils.h"
#include "render_soft/map_drawer_soft_geometry.h"

#include <cmath>

namespace Varkhold
{

using namespace MapDrawerSoftGeometry;

namespace
{

// Frame of an animated sprite: never negative, whatever the clock or hash.
uint32_t SpriteFrame(double time, uint32_t frame_count)
{
	// Non-finite clocks and clocks beyond ±9e15 give frame 0, which keeps the truncated value
	// within int64_t range.
	if (!std::isfinite(time) || std::fabs(time) > 9.0e15)
		return 0;
	// C++ % keeps the dividend's sign, so a negative time gives n in (-frame_count, 0]; for time
	// -1.5 and 4 frames, trunc gives -1 and the result is 3. frame_count must be nonzero, so both
	// callers skip sprites with no frames.
	const int64_t n = int64_t(std::trunc(time)) % int64_t(frame_count);
	return uint32_t(n < 0 ? n + frame_count : n);
}

} // namespace

// Builds a quad in the billboard's XZ plane, moves its corners into the world with
// billboard_matrix, clips it against every view plane, projects it, then points the rasterizer at
// the chosen frame's texels and draws it with the lit or unlit sprite mode.
void MapDrawerSoft::DrawBillboard(const Mat4& billboard_matrix, float half_width, float half_height,
	const SpriteTexture& sprite, uint32_t frame, const Mat4& frame_matrix, const ViewClipPlanes& planes, bool lit,
	int32_t light)
{
	// Texture coordinates are 16.16 fixed point, so a full frame width of w texels is w * 65536.
	const float width = float(sprite.frame_width) * 65536.0f, height = float(sprite.frame_height) * 65536.0f;
	// Frame rows run from the top, so the upper corners take row 0.
	const Vec3 corners[4] = {
		Vec3(-half_width, 0.0f, -half_height) * billboard_matrix, Vec3(half_width, 0.0f, -half_height) * billboard_matrix,
		Vec3(half_width, 0.0f, half_height) * billboard_matrix, Vec3(-half_width, 0.0f, half_height) * billboard_matrix};
	// Each assignment writes back v[i].next, so the vertex chain that StartPolygon set up stays
	// linked for the clipper.
	PolygonVertex* const v = StartPolygon(4);
	v[0] = {corners[0].x, corners[0].y, corners[0].z, 0.0f, height, v[0].next};
	v[1] = {corners[1].x, corners[1].y, corners[1].z, width, height, v[1].next};
	v[2] = {corners[2].x, corners[2].y, corners[2].z, width, 0.0f, v[2].next};
	v[3] = {corners[3].x, corners[3].y, corners[3].z, 0.0f, 0.0f, v[3].next};
	// No vertices left after clipping means the quad lies wholly outside the view.
	if (ClipPolygonByAll(planes, 4) == 0)
		return;
	RasterizerVertex projected[Rasterizer::c_max_polygon_vertices];
	const uint32_t count = ProjectPolygon(frame_matrix, projected);

	const size_t frame_size = size_t(sprite.frame_width) * sprite.frame_height;
	// Frames are stored one after another, each frame_width * frame_height texels, so frame must
	// stay below frame_count.
	rasterizer_.SetTexture(sprite.frame_width, sprite.frame_height, sprite.texels.data() + frame * frame_size);
	if (lit)
	{
		// The light must be set before drawing in the lit mode, which reads it.
		rasterizer_.SetLight(light);
		rasterizer_.DrawPerspectiveTexturedPolygon<TexturedModes::c_sprite_effect_lit>(projected, count, false);
	}
	else
		rasterizer_.DrawPerspectiveTexturedPolygon<TexturedModes::c_sprite>(projected, count, false);
}

// Takes the effects in the order that SortSpriteEffectsByDistance leaves in
// sorted_sprite_effects_. Each effect turns to face the camera in yaw and in pitch.
void MapDrawerSoft::DrawSpriteEffects(
	const MapState& map_state, const Mat4& frame_matrix, const Vec3& camera_position, const ViewClipPlanes& planes)
{
	SortSpriteEffectsByDistance(map_state.GetSpriteEffects(), camera_position, sorted_sprite_effects_);
	const std::vector<SpriteEffectDescription>& descriptions = game_resources_->sprites_effects_description;
	for (const MapState::SpriteEffect* effect : sorted_sprite_effects_)
	{
		const SpriteTexture* const found = FindSprite(game_resources_->effects_sprites, effect->effect_id);
		// Effects are skipped when their id has no description or no sprite, or when the sprite
		// has no frames, which SpriteFrame could not divide by.
		if (effect->effect_id >= descriptions.size() || found == nullptr || found->frame_count == 0)
			continue;
		const SpriteEffectDescription& description = descriptions[effect->effect_id];
		const SpriteTexture& sprite = *found;

		float angles[2];
		VecToAngles(effect->pos - camera_position, angles);
		Mat4 pitch;
		pitch.RotateX(angles[1]);
		// Pitch is applied first, then the yaw less a quarter turn, then the move to the effect's
		// position.
		const Mat4 billboard = pitch * RotateZ(angles[0] - c_pi * 0.5f) * Translation(effect->pos);
		// These are half extents: a 64-texel frame spans 64/128 * 2 = 1 unit, or 0.5 units when
		// half_size is set.
		const float scale = description.half_size ? 1.0f / 256.0f : 1.0f / 128.0f;
		const bool lit = !description.fullbright;
		DrawBillboard(billboard, float(sprite.frame_width) * scale, float(sprite.frame_height) * scale, sprite,
			SpriteFrame(effect->frame, sprite.frame_count), frame_matrix, planes, lit,
			lit ? LightAt(effect->pos.x, effect->pos.y) : 0x10000);
	}
}

// Draws a static model as a sprite object when its description's params[0] names an entry in the
// sprite-object table. These billboards turn only about Z, so they stay upright.
void MapDrawerSoft::DrawSprites(
	const MapState& map_state, const Mat4& frame_matrix, const Vec3& camera_position, const ViewClipPlanes& planes)
{
	const double clock = map_state.GetSpritesFrame();
	const std::vector<BmpObjectDescription>& objects = game_resources_->bmp_objects_description;
	for (const MapState::StaticModel& model : map_state.GetStaticModels())
	{
		if (model.model_id < 0 || uint32_t(model.model_id) >= map_->models_description.size())
			continue;
		const MapData::ModelDescription& description = map_->models_description[uint32_t(model.model_id)];
		// params[0] counts from 1, so 0 gives n = -1 and the model is skipped.
		const int64_t n = int64_t(description.params[0]) - 1;
		if (n < 0 || n >= int64_t(objects.size()))
			continue;
		const SpriteTexture* const found = FindSprite(game_resources_->bmp_objects_sprites, size_t(n));
		if (found == nullptr || found->frame_count == 0)
			continue;
		const SpriteTexture& sprite = *found;

		const float scale = objects[size_t(n)].half_size ? 1.0f / 256.0f : 1.0f / 128.0f;
		const float half_width = float(sprite.frame_width) * scale, half_height = float(sprite.frame_height) * scale;
		Vec3 centre = model.pos;
		// Lifts the centre so the quad's bottom sits params[1] / 64 above the model; a
		// 64-texel-high frame at 1/128 gives half_height 0.5, and params[1] = 32 puts the centre
		// 1.0 above pos.
		centre.z += half_height + float(description.params[1]) / 64.0f;
		float angles[2];
		VecToAngles(centre - camera_position, angles);
		const Mat4 billboard = RotateZ(angles[0] - c_pi * 0.5f) * Translation(centre);
		// Adding the position hash to the clock puts identical sprites at different spots on
		// different frames.
		const uint32_t frame = SpriteFrame(double(GetPositionHash(model)) + clock, sprite.frame_count);
		DrawBillboard(billboard, half_width, half_height, sprite, frame, frame_matrix, planes, false, 0x10000);
	}
}

} // namespace Varkhold
