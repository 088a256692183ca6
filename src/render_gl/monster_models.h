#pragma once

#include "ogl/texture.h"
#include "render_gl/model_geometry.h"
#include "resources/model.h"
#include "resources/palette.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Varkhold
{

constexpr uint32_t c_monster_gibs_count = 3;
constexpr uint32_t c_player_colors_count = 11;

// One monster type in the shared monsters buffer, with its own texture.
struct MonsterModel
{
	ModelGeometry body;
	std::array<ModelGeometry, c_monster_gibs_count> gibs;
	Texture texture;
};

// The monsters' buffer content: bodies and the three gib sub-models of each.
struct MonstersContent
{
	struct Entry
	{
		ModelGeometry body;
		std::array<ModelGeometry, c_monster_gibs_count> gibs;
	};
	std::vector<Entry> entries;
	ModelsBuffersData buffers;
};

void BuildMonstersContent(const std::vector<Model>& models, MonstersContent& out);

// The model's picture in RGBA; the transparent index is 0 for the monsters'
// own textures and 255 for recoloured player skins.
std::vector<uint8_t> MakeModelPictureRGBA(const Model& model, const Palette& palette, uint8_t transparent_index);

// The player's picture recoloured for one of the 11 player colours.
std::vector<uint8_t> MakePlayerSkinRGBA(const Model& model, const Palette& palette, uint8_t color);

} // namespace Varkhold
