/*
 * Sizes one byte pool from the viewport and hands out surfaces from it in ring order. Alloc places
 * each surface at next_. When a surface would pass the end, Alloc starts a new lap at offset 0.
 * Surfaces of the previous lap, from oldest_ up to lap_end_, are evicted one at a time through
 * FreeOldestSurface, which nulls each owner's slot.
 */
#include "render_soft/surfaces_cache.h"

#include "common/log.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Varkhold
{

namespace
{

// Room for the largest surface the map drawer builds (128 × 128 and header),
// so that tiny or empty viewports still get a usable pool.
constexpr uint32_t c_min_texels = 128 * 128 + 4;
// Keeps byte offsets inside 32 bits.
constexpr uint32_t c_max_texels = 1u << 28;

} // namespace

uint32_t SurfacesCache::ComputeCapacity(uint32_t viewport_width, uint32_t viewport_height)
{
	// 2.5 texels per pixel at 1024 × 768, growing with the square root of the area.
	const float area = float(viewport_width) * float(viewport_height);
	// Catches zero area, and NaN, before the square root would give zero and the division below
	// would fail.
	if (!(area > 0.0f))
		return c_min_texels;
	// Equal to 2.5 × sqrt(area × 786432). At 2048 × 1536 the area is 4 times larger and the
	// divisor is 2, giving 3932160 texels.
	const float texels = area * 2.5f / std::sqrt(area * (1.0f / 786432.0f));
	if (!(texels < float(c_max_texels)))
		return c_max_texels;
	return std::max(uint32_t(texels), c_min_texels);
}

uint64_t SurfacesCache::SurfaceBytes(uint32_t width, uint32_t height)
{
	// Pixel bytes are a multiple of 4, so adding 12 and masking rounds up to 16 exactly. For 3 × 3
	// the 36 bytes become 48, plus the header gives 64.
	return 16 + ((4 * uint64_t(width) * height + 12) & ~uint64_t(15));
}

SurfacesCache::SurfacesCache(uint32_t viewport_width, uint32_t viewport_height)
{
	const uint32_t texels = ComputeCapacity(viewport_width, viewport_height);
	storage_.assign(texels, 0);
	pool_bytes_ = texels * 4;
	Log::Info("Surfaces cache size: ", (pool_bytes_ + 1023) / 1024, "kb ( ", (pool_bytes_ + 1023) / 4096,
		" kilotexels ).");
}

SurfacesCache::Surface* SurfacesCache::SurfaceAt(uint32_t offset)
{
	return reinterpret_cast<Surface*>(reinterpret_cast<uint8_t*>(storage_.data()) + offset);
}

uint32_t SurfacesCache::GetOffset(const Surface* surface) const
{
	return uint32_t(reinterpret_cast<const uint8_t*>(surface) - reinterpret_cast<const uint8_t*>(storage_.data()));
}

bool SurfacesCache::Alloc(uint32_t width, uint32_t height, Surface** owner_slot)
{
	const uint64_t size64 = SurfaceBytes(width, height);
	if (size64 > pool_bytes_)
	{
		*owner_slot = nullptr;
		return false;
	}
	const uint32_t size = uint32_t(size64);
	if (uint64_t(next_) + size > pool_bytes_)
	{
		// Wrapping: the rest of the previous lap, which lies past next_, is freed, and then the
		// current lap becomes the previous one.
		while (oldest_ < lap_end_)
			FreeOldestSurface();
		lap_end_ = next_;
		oldest_ = 0;
		next_ = 0;
	}
	// Before the first wrap oldest_ is c_never_wrapped and lap_end_ is 0, so nothing is evicted.
	while (oldest_ < lap_end_ && oldest_ < next_ + size)
		FreeOldestSurface();

	Surface* const surface = new (SurfaceAt(next_)) Surface{width, height, owner_slot};
	*owner_slot = surface;
	next_ += size;
	return true;
}

void SurfacesCache::FreeOldestSurface()
{
	if (oldest_ >= lap_end_)
		return;
	const Surface* const surface = SurfaceAt(oldest_);
	if (surface->owner != nullptr)
		*surface->owner = nullptr;
	oldest_ += uint32_t(SurfaceBytes(surface->width, surface->height));
}

void SurfacesCache::Reset()
{
	next_ = 0;
	lap_end_ = 0;
	oldest_ = c_never_wrapped;
}

} // namespace Varkhold
