// Level set-up: wall and floor textures with their mips, wall and floor records.

#include "render_soft/map_drawer_soft.h"

#include "common/log.h"
#include "resources/picture.h"
#include "resources/vfs.h"

#include <cmath>

namespace Varkhold
{

namespace
{

// Palette index that marks a transparent pixel in wall pictures.
constexpr uint8_t c_transparent_index = 255;
// Averaged mip texels less than a third opaque become fully transparent.
constexpr uint32_t c_mip_alpha_threshold = 0x55;

bool IsRowTransparent(const uint8_t* row, uint32_t width)
{
	for (uint32_t x = 0; x < width; ++x)
		if (row[x] != c_transparent_index)
			return false;
	return true;
}

// Finds the first row and one past the last row, within the top c_wall_texture_height rows, that
// hold any opaque pixel, and whether any transparent pixel lies between them.
void FindRowRange(const CelPicture& picture, MapDrawerSoft::WallTexture& texture)
{
	const uint32_t width = picture.size.width;
	const uint8_t* const pixels = picture.pixels.data();
	uint32_t first = 0;
	while (first < MapDrawerSoft::c_wall_texture_height && IsRowTransparent(pixels + first * width, width))
		++first;
	// A fully transparent texture gets the empty range 0..0.
	if (first == MapDrawerSoft::c_wall_texture_height)
	{
		texture.first_row = texture.end_row = 0;
		texture.has_holes = false;
		return;
	}
	uint32_t end = MapDrawerSoft::c_wall_texture_height;
	// This stops because row first is known to hold an opaque pixel.
	while (IsRowTransparent(pixels + (end - 1) * width, width))
		--end;
	texture.first_row = uint8_t(first);
	texture.end_row = uint8_t(end);
	texture.has_holes = false;
	for (uint32_t i = first * width; i < end * width && !texture.has_holes; ++i)
		texture.has_holes = pixels[i] == c_transparent_index;
}

} // namespace

// Halves the texture with a 2x2 box filter: alpha is averaged over all four texels, colour only
// over those with nonzero alpha, so transparent texels don't darken edges. Two opaque red texels
// and two clear ones give alpha 127 and pure red.
void MapDrawerSoft::BuildWallTextureMips(const uint32_t* source, uint32_t width, uint32_t height, uint32_t* destination)
{
	const uint32_t out_width = width / 2;
	for (uint32_t y = 0; y < height / 2; ++y)
		for (uint32_t x = 0; x < out_width; ++x)
		{
			const uint32_t* const top = source + (2 * y) * width + 2 * x;
			const uint32_t block[4] = {top[0], top[1], top[width], top[width + 1]};
			uint32_t alpha_sum = 0, opaque = 0;
			uint32_t sums[3]{};
			for (uint32_t texel : block)
			{
				const uint32_t alpha = texel >> 24;
				alpha_sum += alpha;
				if (alpha == 0)
					continue;
				++opaque;
				for (uint32_t c = 0; c < 3; ++c)
					sums[c] += (texel >> (8 * c)) & 0xFF;
			}
			uint32_t result = (alpha_sum / 4) << 24;
			if (opaque != 0)
				for (uint32_t c = 0; c < 3; ++c)
					result |= (sums[c] / opaque) << (8 * c);
			destination[y * out_width + x] = result;
		}
}

// Plain 2x2 average of all four bytes, alpha included.
void MapDrawerSoft::BuildFloorTextureMips(const uint32_t* source, uint32_t width, uint32_t height, uint32_t* destination)
{
	const uint32_t out_width = width / 2;
	for (uint32_t y = 0; y < height / 2; ++y)
		for (uint32_t x = 0; x < out_width; ++x)
		{
			const uint32_t* const top = source + (2 * y) * width + 2 * x;
			uint32_t result = 0;
			for (uint32_t c = 0; c < 4; ++c)
			{
				const uint32_t shift = 8 * c;
				const uint32_t sum = ((top[0] >> shift) & 0xFF) + ((top[1] >> shift) & 0xFF) +
					((top[width] >> shift) & 0xFF) + ((top[width + 1] >> shift) & 0xFF);
				result |= (sum / 4) << shift;
			}
			destination[y * out_width + x] = result;
		}
}

// Resets every slot first. A slot with an empty path stays empty, and a failed load leaves width
// and height 0, which GetWallSurface and DrawWallPolygon both treat as no texture.
void MapDrawerSoft::LoadWallsTextures(const MapData& map)
{
	for (uint32_t i = 0; i < MapData::c_max_walls_textures; ++i)
	{
		WallTexture& texture = wall_textures_[i];
		texture.width = texture.height = 0;
		texture.first_row = texture.end_row = 0;
		texture.has_holes = false;
		const char* const path = map.walls_textures[i].file_path;
		if (path[0] != '\0' && !LoadWallTexture(path, texture))
			texture.width = texture.height = 0;
	}
}

bool MapDrawerSoft::LoadWallTexture(const char* path, WallTexture& texture)
{
	const FileContent content = game_resources_->vfs->ReadFile(path);
	if (content.empty())
		return false;
	CelPicture picture;
	if (!DecodeCel(content, picture))
	{
		Log::Info("Warning, damaged wall texture \"", path, "\"");
		return false;
	}
	const uint32_t width = picture.size.width;
	// Widths must divide by 8 so three halvings stay whole and the 8 lights cover equal spans, and
	// the picture must be at least c_wall_texture_height rows high.
	if (width % 8 != 0 || picture.size.height < c_wall_texture_height)
	{
		Log::Info("Invalid wall texture size: ", picture.size.width, "x", picture.size.height);
		return false;
	}

	texture.width = width;
	texture.height = c_wall_texture_height;
	texture.storage.assign(size_t(170) * width, 0);
	// Mip levels are laid out back to back in storage, each one starting where the previous level
	// ends.
	texture.mips[0] = texture.storage.data();
	// Only the top c_wall_texture_height rows are converted, whatever the picture's height.
	for (uint32_t i = 0; i < width * c_wall_texture_height; ++i)
		texture.mips[0][i] = Color(picture.pixels[i]);
	uint32_t mip_width = width, mip_height = c_wall_texture_height;
	for (uint32_t k = 1; k < c_mips; ++k)
	{
		texture.mips[k] = texture.mips[k - 1] + mip_width * mip_height;
		BuildWallTextureMips(texture.mips[k - 1], mip_width, mip_height, texture.mips[k]);
		mip_width /= 2;
		mip_height /= 2;
		// Mip texels with alpha below 0x55 get alpha 0, but their colour stays.
		for (uint32_t i = 0; i < mip_width * mip_height; ++i)
			if ((texture.mips[k][i] >> 24) < c_mip_alpha_threshold)
				texture.mips[k][i] &= 0x00FFFFFFu;
	}
	FindRowRange(picture, texture);
	return true;
}

// Converts each 64x64 floor texture, then builds each mip from the one before it (64, 32, 16, ...)
// at the offsets in c_floor_mip_offsets.
void MapDrawerSoft::LoadFloorsTextures(const MapData& map)
{
	for (uint32_t t = 0; t < MapData::c_floors_textures_count; ++t)
	{
		uint32_t* const texels = floor_textures_[t].data();
		const uint8_t* const indices = map.floor_textures_data[t];
		for (uint32_t i = 0; i < 64 * 64; ++i)
			texels[i] = Color(indices[i]);
		for (uint32_t k = 1; k < c_mips; ++k)
		{
			const uint32_t size = 64 >> (k - 1);
			BuildFloorTextureMips(texels + c_floor_mip_offsets[k - 1], size, size, texels + c_floor_mip_offsets[k]);
		}
	}
}

// Gives static and dynamic walls records whose cached surfaces are all cleared.
void MapDrawerSoft::BuildWallsRecords(const MapData& map)
{
	const auto build = [](const std::vector<MapData::Wall>& walls, std::vector<WallRecord>& records)
	{
		records.resize(walls.size());
		for (size_t i = 0; i < walls.size(); ++i)
		{
			WallRecord& record = records[i];
			const float span = walls[i].texture_span;
			// Spans come from the level file: anything but the two sizes is drawn as 64.
			record.surface_width = std::isfinite(span) && std::trunc(span * 128.0f) == 128.0f ? 128 : 64;
			record.texture_id = walls[i].texture_id;
			std::copy(std::begin(walls[i].lights), std::end(walls[i].lights), record.lights);
			for (Surface*& slot : record.surfaces)
				slot = nullptr;
		}
	};
	build(map.static_walls, static_walls_);
	build(map.dynamic_walls, dynamic_walls_);
}

// Floor records come first, then ceiling records from first_ceiling_ on; cells whose number is
// c_empty_floor_texture_id or above get no record.
void MapDrawerSoft::BuildFloorsRecords(const MapData& map)
{
	floors_.clear();
	first_floor_ = 0;
	const auto add = [this](const uint8_t* numbers)
	{
		for (uint32_t y = 0; y < MapData::c_size; ++y)
			for (uint32_t x = 0; x < MapData::c_size; ++x)
			{
				const uint8_t number = numbers[x + y * MapData::c_size];
				if (number < MapData::c_empty_floor_texture_id)
					floors_.push_back(FloorRecord{uint8_t(x), uint8_t(y), number, {}});
			}
	};
	add(map.floor_textures);
	first_ceiling_ = uint32_t(floors_.size());
	add(map.ceiling_textures);
}

} // namespace Varkhold
