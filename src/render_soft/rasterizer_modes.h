#pragma once

#include <cstdint>

namespace Varkhold
{

enum class DepthRange : uint8_t
{
	Normal,
	ViewModel, // the weapon: top quarter of the depth range, drawn over the world
};

enum class OcclusionWrite : uint8_t
{
	None,
	PerPixel, // every drawn pixel sets its own bit
	WholeChunks, // head and tail pixel by pixel; a drawn 16-pixel chunk sets its whole word
};

// The switches of one textured drawing member. Each member is its own
// instantiation, so the pixel loop does only the work its switches need.
struct TexturedMode
{
	bool depth_test = false;
	bool depth_write = false;
	DepthRange depth_range = DepthRange::Normal;
	bool alpha_test = false;
	bool occlusion_test = false;
	OcclusionWrite occlusion_write = OcclusionWrite::None;
	bool lighting = false;
	bool blending = false;
};

// The members the software map drawer uses.
namespace TexturedModes
{

constexpr TexturedMode Model(bool alpha_test, bool blending)
{
	TexturedMode mode;
	mode.depth_test = true;
	mode.depth_write = true;
	mode.alpha_test = alpha_test;
	mode.lighting = true;
	mode.blending = blending;
	return mode;
}

constexpr TexturedMode Weapon(bool alpha_test, bool blending)
{
	TexturedMode mode = Model(alpha_test, blending);
	mode.depth_range = DepthRange::ViewModel;
	return mode;
}

constexpr TexturedMode c_model_alpha_blend = Model(true, true);
constexpr TexturedMode c_model_alpha = Model(true, false);
constexpr TexturedMode c_model_blend = Model(false, true);
constexpr TexturedMode c_model = Model(false, false);

constexpr TexturedMode c_weapon_alpha_blend = Weapon(true, true);
constexpr TexturedMode c_weapon_alpha = Weapon(true, false);
constexpr TexturedMode c_weapon_blend = Weapon(false, true);
constexpr TexturedMode c_weapon = Weapon(false, false);

constexpr TexturedMode c_sprite_effect_lit{
	.depth_test = true, .depth_write = true, .alpha_test = true, .lighting = true};
constexpr TexturedMode c_sprite{.depth_test = true, .depth_write = true, .alpha_test = true};

constexpr TexturedMode c_moving_wall_holes{
	.depth_test = true, .depth_write = true, .alpha_test = true, .occlusion_write = OcclusionWrite::PerPixel};
constexpr TexturedMode c_moving_wall{
	.depth_test = true, .depth_write = true, .occlusion_write = OcclusionWrite::WholeChunks};

constexpr TexturedMode c_static_wall_holes{.depth_write = true,
	.alpha_test = true,
	.occlusion_test = true,
	.occlusion_write = OcclusionWrite::PerPixel};
constexpr TexturedMode c_static_wall{
	.depth_write = true, .occlusion_test = true, .occlusion_write = OcclusionWrite::WholeChunks};

constexpr TexturedMode c_sky{.occlusion_test = true};

} // namespace TexturedModes

} // namespace Varkhold
