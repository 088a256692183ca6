#pragma once

#include <cstdint>
#include <vector>

namespace Varkhold
{

// One fixed ring pool holding every pre-lit wall, floor and ceiling surface of
// the software map drawer. New surfaces go after the newest one; when the ring
// wraps the oldest are evicted, and their owners' slots are set to null so the
// owners know to build them again.
class SurfacesCache
{
public:
	// A surface's header; its texels (width × height, rows top to bottom) follow.
	struct Surface
	{
		uint32_t width;
		uint32_t height;
		Surface** owner; // the owner's slot, or null once the owner let go

		uint32_t* GetTexels() { return reinterpret_cast<uint32_t*>(this + 1); }
		const uint32_t* GetTexels() const { return reinterpret_cast<const uint32_t*>(this + 1); }
	};
	static_assert(sizeof(Surface) == 16, "texels must start 16 bytes after the header");

	static constexpr uint32_t c_never_wrapped = 0xFFFFFFFF;

	SurfacesCache(uint32_t viewport_width, uint32_t viewport_height);
	SurfacesCache(const SurfacesCache&) = delete;
	SurfacesCache& operator=(const SurfacesCache&) = delete;

	// Pool size in texels for a viewport.
	static uint32_t ComputeCapacity(uint32_t viewport_width, uint32_t viewport_height);
	// Bytes a surface occupies: header plus texels padded to 16 bytes.
	static uint64_t SurfaceBytes(uint32_t width, uint32_t height);

	// Places a surface and stores its address in the slot; its texels are not
	// initialised. A surface larger than the whole pool is refused: the slot
	// gets null and the result is false.
	bool Alloc(uint32_t width, uint32_t height, Surface** owner_slot);
	void FreeOldestSurface();
	// Forgets every surface without touching the pool or any owner slot.
	void Reset();

	uint32_t GetPoolBytes() const { return pool_bytes_; }
	uint32_t GetOffset(const Surface* surface) const;

private:
	Surface* SurfaceAt(uint32_t offset);

	std::vector<uint32_t> storage_;
	uint32_t pool_bytes_ = 0;
	uint32_t next_ = 0;
	uint32_t lap_end_ = 0;
	uint32_t oldest_ = c_never_wrapped;
};

} // namespace Varkhold
