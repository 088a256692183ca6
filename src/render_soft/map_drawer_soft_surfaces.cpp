// Lit surfaces of walls, floors and ceilings, built on demand into the surfaces cache.

#include "render_soft/map_drawer_soft.h"

#include <algorithm>

namespace Varkhold
{

// Scales each colour byte by light in 16.16 and clamps it at 255, keeping the top byte: 200 with
// light 0x18000 (1.5) gives 300, clamped to 255.
uint32_t MapDrawerSoft::LightTexel(uint32_t texel, int32_t light)
{
	uint32_t result = texel & 0xFF000000u;
	for (uint32_t c = 0; c < 3; ++c)
	{
		const uint32_t shift = 8 * c;
		const uint32_t value = (((texel >> shift) & 0xFF) * uint32_t(light)) >> 16;
		result |= std::min(value, 255u) << shift;
	}
	return result;
}

// Returns the cached surface for this mip if there is one; otherwise lights the texture into a new
// cache surface. Returns null for an unknown or empty texture, or when the cache can't allocate.
MapDrawerSoft::Surface* MapDrawerSoft::GetWallSurface(WallRecord& record, uint32_t mip)
{
	++stats_.surface_lookups;
	if (record.surfaces[mip] != nullptr)
		return record.surfaces[mip];
	if (record.texture_id >= MapData::c_max_walls_textures)
		return nullptr;
	const WallTexture& texture = wall_textures_[record.texture_id];
	if (texture.width == 0 || texture.end_row == 0)
		return nullptr;

	const uint32_t width = record.surface_width >> mip;
	// Rounds up so a partly covered last row survives: end_row 61 at mip 2 gives (61 + 3) >> 2 =
	// 16 rows.
	const uint32_t height = (texture.end_row + (1u << mip) - 1) >> mip;
	if (!surfaces_cache_.Alloc(width, height, &record.surfaces[mip]))
		return nullptr;
	++stats_.surface_builds;

	Surface* const surface = record.surfaces[mip];
	uint32_t* const texels = surface->GetTexels();
	const uint32_t mip_width = texture.width >> mip;
	const uint32_t* const source = texture.mips[mip];
	// Each of the 8 lights covers an equal horizontal span: a 64-wide surface at mip 0 gives shift
	// 3 (8 texels per light), a 128-wide one gives shift 4, and each mip level lowers the shift by
	// one.
	const uint32_t light_shift = 3 - mip + (record.surface_width == 128 ? 1 : 0);
	int32_t lights[8];
	for (uint32_t i = 0; i < 8; ++i)
		lights[i] = LightFromLevel(record.lights[i]);

	// Rows above first_row >> mip are not written.
	for (uint32_t row = texture.first_row >> mip; row < height; ++row)
	{
		const uint32_t* const source_row = source + row * mip_width;
		uint32_t* const out_row = texels + row * width;
		// Modulo, not a mask: widths are multiples of 8, not always powers of two.
		for (uint32_t j = 0; j < width; ++j)
			out_row[j] = LightTexel(source_row[j % mip_width], lights[j >> light_shift]);
	}
	return surface;
}

MapDrawerSoft::Surface* MapDrawerSoft::GetFloorSurface(FloorRecord& record, uint32_t mip)
{
	++stats_.surface_lookups;
	if (record.surfaces[mip] != nullptr)
		return record.surfaces[mip];

	// Floor surfaces are 64x64 at mip 0, halving per mip, and each lightmap sample covers 16 >>
	// mip texels each way.
	const uint32_t size = 64 >> mip;
	if (!surfaces_cache_.Alloc(size, size, &record.surfaces[mip]))
		return nullptr;
	++stats_.surface_builds;

	Surface* const surface = record.surfaces[mip];
	uint32_t* const texels = surface->GetTexels();
	const uint32_t* const source = floor_textures_[record.texture_number].data() + c_floor_mip_offsets[mip];
	const uint32_t texels_per_sample = 16 >> mip;
	const uint8_t* const lightmap = map_->lightmap;
	for (uint32_t y = 0; y < size; ++y)
	{
		// Lightmap rows start at this cell's first sample, record.y * c_lightmap_scale, plus the
		// sample under texel row y.
		const uint32_t light_row = (record.y * MapData::c_lightmap_scale + y / texels_per_sample) * MapData::c_lightmap_size;
		for (uint32_t x = 0; x < size; ++x)
		{
			const uint32_t light_column = record.x * MapData::c_lightmap_scale + x / texels_per_sample;
			const int32_t light = LightFromLevel(lightmap[light_row + light_column]);
			texels[y * size + x] = LightTexel(source[y * size + x], light);
		}
	}
	return surface;
}

} // namespace Varkhold
