/*
 * Prepares monster data for drawing. Each monster's body and up to three gib sub-models are
 * appended to one shared buffer set. A model's palette-indexed picture is converted into RGBA,
 * either as it is or after shifting the player-colour range of indices for one of the player
 * colours.
 */
#include "render_gl/monster_models.h"

#include "resources/picture_colors.h"

namespace Varkhold
{

namespace
{

// Palette rows 224 to 239 hold the player colour; each colour shifts them by its own amount.
constexpr int c_player_color_shifts[c_player_colors_count] = {0, -32, -80, -144, -192, -96, -224, -16, -160, -112, -128};
constexpr uint8_t c_player_colors_first_index = 224;
constexpr uint8_t c_player_colors_end_index = 240;

// A model whose data is shorter than width × height gets 0, so both picture builders return an
// empty vector instead of reading past the data.
size_t PixelCount(const Model& model)
{
	const size_t count = size_t(model.texture_width) * model.texture_height;
	return count <= model.texture_data.size() ? count : 0;
}

} // namespace

void BuildMonstersContent(const std::vector<Model>& models, MonstersContent& out)
{
	out = MonstersContent{};
	out.entries.resize(models.size());
	for (size_t m = 0; m < models.size(); ++m)
	{
		AppendModelGeometry(out.buffers, models[m], out.entries[m].body);
		// Models with fewer sub-models leave the remaining gib entries default-constructed.
		for (uint32_t g = 0; g < c_monster_gibs_count; ++g)
			if (g < models[m].submodels.size())
				AppendModelGeometry(out.buffers, models[m].submodels[g], out.entries[m].gibs[g]);
	}
}

std::vector<uint8_t> MakeModelPictureRGBA(const Model& model, const Palette& palette, uint8_t transparent_index)
{
	const size_t count = PixelCount(model);
	std::vector<uint8_t> rgba(count * 4, 0);
	ConvertToRGBA(std::span(model.texture_data.data(), count), palette, rgba, transparent_index);
	return rgba;
}

std::vector<uint8_t> MakePlayerSkinRGBA(const Model& model, const Palette& palette, uint8_t color)
{
	const size_t count = PixelCount(model);
	std::vector<uint8_t> shifted(count);
	// Only indices in [224, 240) are shifted; the colour wraps, so colour 13 uses the shift at
	// position 2, which is -80.
	ColorShift(c_player_colors_first_index, c_player_colors_end_index,
		c_player_color_shifts[color % c_player_colors_count], std::span(model.texture_data.data(), count), shifted);
	std::vector<uint8_t> rgba(count * 4, 0);
	// After the shift, only index 255 is made transparent, so index 0 stays opaque in skins.
	ConvertToRGBA(shifted, palette, rgba, 255);
	return rgba;
}

} // namespace Varkhold
