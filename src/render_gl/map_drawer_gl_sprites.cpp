// Sprite objects turning about the vertical axis and sprite effects facing the eye.

#include "render_gl/map_drawer_gl.h"

#include "client/map_drawers_common.h"
#include "common/math_utils.h"
#include "ogl/gl_functions.h"

#include <cmath>

namespace Varkhold
{

namespace
{

// Vectors multiply on the left, so the quad goes through these steps in order. It is scaled by
// frame size times pixel_size (width along x, height along z), tilted about X by elevation, turned
// about Z by azimuth less a quarter turn, moved to centre, then put through frame_matrix. A
// 64-pixel frame at 1/128 spans 0.5 units.
Mat4 SpriteMatrix(const Sprite& sprite, float pixel_size, float elevation, float azimuth, const Vec3& centre,
	const Mat4& frame_matrix)
{
	Mat4 scale, rotate_x, rotate_z, translate;
	scale.Scale(Vec3(float(sprite.frame_width) * pixel_size, 1.0f, float(sprite.frame_height) * pixel_size));
	rotate_x.RotateX(elevation);
	rotate_z.RotateZ(azimuth - c_pi * 0.5f);
	translate.Translate(centre);
	return scale * rotate_x * rotate_z * translate * frame_matrix;
}

// Unit 0 is the unit both draw functions point the "tex" uniform at.
void BindArray(uint32_t name)
{
	glActiveTexture(GL_TEXTURE0);
	glBindTexture(GL_TEXTURE_2D_ARRAY, name);
}

} // namespace

// params[0] of the model description is a 1-based index into the bitmap object table. Any object
// whose id, index or sprite lookup fails is skipped rather than drawn.
void MapDrawerGL::DrawSprites(const MapState& map_state, const Mat4& frame_matrix, const Vec3& camera_position)
{
	const MapData& map = *current_map_data_;
	const GameResources& resources = *game_resources_;
	sprites_program_.Bind();
	empty_vertex_array_.Bind();
	sprites_program_.Uniform("tex", 0);
	sprites_program_.Uniform("lightmap", 1);
	const float clock = map_state.GetSpritesFrame();
	for (const MapState::StaticModel& object : map_state.GetStaticModels())
	{
		const uint32_t id = uint32_t(object.model_id);
		if (id >= map.models_description.size())
			continue;
		const MapData::ModelDescription& description = map.models_description[id];
		// Signed, so params[0] = 0 gives -1 and is skipped; params[0] = 3 selects entry 2.
		const int64_t n = int64_t(description.params[0]) - 1;
		uint32_t s = 0;
		if (n < 0 || uint64_t(n) >= resources.bmp_objects_description.size() ||
			!FindSprite(resources.bmp_objects_sprites, uint64_t(n), s))
			continue;
		const Sprite& sprite = resources.sprites[s];
		// Zero frames would make the modulo below divide by zero.
		if (sprite.frames_count == 0)
			continue;
		// Half size halves the units per pixel: a 64-pixel frame is 0.5 units tall, or 0.25 with
		// half_size set.
		const float c = resources.bmp_objects_description[size_t(n)].half_size ? 1.0f / 256.0f : 1.0f / 128.0f;

		BindArray(sprites_textures_[s]);
		map_light_.GetConstantLightTexture()->Bind(1);
		const Vec3 centre(object.pos.x, object.pos.y,
			float(description.params[1]) / 64.0f + object.pos.z + float(sprite.frame_height) * c);
		float angles[2];
		// Elevation 0 keeps objects upright; only the azimuth follows the camera.
		VecToAngles(centre - camera_position, angles);
		sprites_program_.Uniform("view_matrix", SpriteMatrix(sprite, c, 0.0f, angles[0], centre, frame_matrix));
		// Unsigned arithmetic from here on: a start that depends on the position, then the clock.
		const float start = float(uint32_t(uint64_t(GetPositionHash(object))));
		const float sum = start + clock;
		// Converting a float outside [0, 2^32) to uint32_t is undefined, so such sums show frame
		// 0.
		const uint32_t frame = sum >= 0.0f && sum < 4294967296.0f ? uint32_t(sum) : 0;
		// For example, a sum of 10 with 4 frames shows frame 2.
		sprites_program_.Uniform("frame", float(frame % sprite.frames_count));
		sprites_program_.Uniform("lightmap_coord", Vec2(object.pos.x / 64.0f, object.pos.y / 64.0f));
		glDrawArrays(GL_TRIANGLES, 0, 6);
	}
}

// Effects are sorted into the member sorted_sprite_effects_, which is reused across calls. Unlike
// objects, they also tilt by elevation to face the eye, and they take their frame straight from
// the effect.
void MapDrawerGL::DrawSpriteEffects(const MapState& map_state, const Mat4& frame_matrix, const Vec3& camera_position)
{
	const GameResources& resources = *game_resources_;
	SortSpriteEffectsByDistance(map_state.GetSpriteEffects(), camera_position, sorted_sprite_effects_);
	sprites_program_.Bind();
	empty_vertex_array_.Bind();
	sprites_program_.Uniform("tex", 0);
	sprites_program_.Uniform("lightmap", 1);
	for (const MapState::SpriteEffect* effect : sorted_sprite_effects_)
	{
		const uint32_t e = effect->effect_id;
		uint32_t s = 0;
		// effect_id indexes the description table directly, with no 1-based offset.
		if (e >= resources.sprites_effects_description.size() || !FindSprite(resources.effects_sprites, e, s))
			continue;
		const SpriteEffectDescription& description = resources.sprites_effects_description[e];
		const Sprite& sprite = resources.sprites[s];
		const float c = description.half_size ? 1.0f / 256.0f : 1.0f / 128.0f;
		BindArray(sprites_textures_[s]);
		(description.fullbright ? map_light_.GetConstantLightTexture() : floor_lightmap_)->Bind(1);
		float angles[2];
		VecToAngles(effect->pos - camera_position, angles);
		sprites_program_.Uniform("view_matrix", SpriteMatrix(sprite, c, angles[1], angles[0], effect->pos, frame_matrix));
		sprites_program_.Uniform("frame", effect->frame);
		sprites_program_.Uniform("lightmap_coord", Vec2(effect->pos.x / 64.0f, effect->pos.y / 64.0f));
		glDrawArrays(GL_TRIANGLES, 0, 6);
	}
}

} // namespace Varkhold
