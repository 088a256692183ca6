/*
 * Instantiates the textured drawing members for the modes the map drawer uses. The templates are
 * defined in the included header, so other files link only against the combinations listed here.
 */
#include "render_soft/rasterizer_textured_impl.h"

// The members of the textured family that the software map drawer uses.

namespace Varkhold
{

using namespace TexturedModes;

#define VARKHOLD_TRIANGLE_MEMBERS(mode) \
	template void Rasterizer::DrawAffineTexturedTriangle<mode>(const RasterizerVertex*); \
	template void Rasterizer::DrawPerspectiveTexturedTriangle<mode>(const RasterizerVertex*);

// Model modes get both affine and perspective triangles, while the weapon modes below get only the
// perspective triangle.
VARKHOLD_TRIANGLE_MEMBERS(c_model_alpha_blend)
VARKHOLD_TRIANGLE_MEMBERS(c_model_alpha)
VARKHOLD_TRIANGLE_MEMBERS(c_model_blend)
VARKHOLD_TRIANGLE_MEMBERS(c_model)

template void Rasterizer::DrawPerspectiveTexturedTriangle<c_weapon_alpha_blend>(const RasterizerVertex*);
template void Rasterizer::DrawPerspectiveTexturedTriangle<c_weapon_alpha>(const RasterizerVertex*);
template void Rasterizer::DrawPerspectiveTexturedTriangle<c_weapon_blend>(const RasterizerVertex*);
template void Rasterizer::DrawPerspectiveTexturedTriangle<c_weapon>(const RasterizerVertex*);

// Sprite, wall and sky modes are drawn only as perspective polygons.
#define VARKHOLD_POLYGON_MEMBER(mode) \
	template void Rasterizer::DrawPerspectiveTexturedPolygon<mode>(const RasterizerVertex*, uint32_t, bool);

VARKHOLD_POLYGON_MEMBER(c_sprite_effect_lit)
VARKHOLD_POLYGON_MEMBER(c_sprite)
VARKHOLD_POLYGON_MEMBER(c_moving_wall_holes)
VARKHOLD_POLYGON_MEMBER(c_moving_wall)
VARKHOLD_POLYGON_MEMBER(c_static_wall_holes)
VARKHOLD_POLYGON_MEMBER(c_static_wall)
VARKHOLD_POLYGON_MEMBER(c_sky)

} // namespace Varkhold
