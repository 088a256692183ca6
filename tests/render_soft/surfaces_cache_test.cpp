#include "render_soft/surfaces_cache.h"

#include "common/log.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>

namespace Varkhold
{

using Surface = SurfacesCache::Surface;

TEST(SurfacesCache, CapacityGrowsWithTheSquareRootOfTheArea)
{
	EXPECT_EQ(SurfacesCache::ComputeCapacity(1024, 768), 1966080u);
	EXPECT_EQ(SurfacesCache::ComputeCapacity(640, 480), 1228800u);
	EXPECT_EQ(SurfacesCache::ComputeCapacity(320, 200), 560867u);
	// Tiny and empty viewports still hold the largest surface the drawer builds.
	const uint64_t largest = SurfacesCache::SurfaceBytes(128, 128);
	for (const auto& [w, h] : {std::pair{0u, 0u}, std::pair{0u, 480u}, std::pair{1u, 1u}, std::pair{7u, 7u}})
		EXPECT_GE(uint64_t(SurfacesCache::ComputeCapacity(w, h)) * 4, largest) << w << "x" << h;
}

TEST(SurfacesCache, LogsItsSize)
{
	std::string logged;
	Log::SetLogListener([&](std::string line) { logged += line; });
	{
		SurfacesCache cache(640, 480);
	}
	Log::SetLogListener(nullptr);
	EXPECT_EQ(logged, "Surfaces cache size: 4800kb ( 1200 kilotexels ).");
}

TEST(SurfacesCache, SurfaceSizesArePaddedTo16Bytes)
{
	EXPECT_EQ(SurfacesCache::SurfaceBytes(1, 1), 32u);
	EXPECT_EQ(SurfacesCache::SurfaceBytes(4, 1), 32u);
	EXPECT_EQ(SurfacesCache::SurfaceBytes(5, 1), 48u);
	EXPECT_EQ(SurfacesCache::SurfaceBytes(128, 128), 16u + 65536u);
}

TEST(SurfacesCache, WrapEvictsOnlyWhatTheNewSurfaceOverlaps)
{
	SurfacesCache cache(0, 0); // the smallest pool
	const uint32_t pool = cache.GetPoolBytes();
	const uint32_t per_surface = uint32_t(SurfacesCache::SurfaceBytes(32, 32));
	const uint32_t fitting = pool / per_surface;
	std::vector<Surface*> slots(fitting + 1, nullptr);
	for (uint32_t i = 0; i < fitting; ++i)
	{
		ASSERT_TRUE(cache.Alloc(32, 32, &slots[i]));
		EXPECT_EQ(cache.GetOffset(slots[i]), i * per_surface);
	}
	for (uint32_t i = 0; i < fitting; ++i)
		EXPECT_NE(slots[i], nullptr) << "the first lap evicts nothing";

	slots[1]->owner = nullptr; // the owner of surface 1 let go early
	Surface* released = slots[1];
	slots[1] = nullptr;
	(void)released;

	// A surface of two and a half old ones goes to offset 0 and evicts three.
	Surface* big = nullptr;
	ASSERT_TRUE(cache.Alloc(32, 80, &big));
	EXPECT_EQ(cache.GetOffset(big), 0u);
	EXPECT_EQ(big->width, 32u);
	EXPECT_EQ(big->height, 80u);
	EXPECT_EQ(slots[0], nullptr);
	EXPECT_EQ(slots[2], nullptr);
	for (uint32_t i = 3; i < fitting; ++i)
		EXPECT_NE(slots[i], nullptr) << i;

	cache.Reset();
	Surface* after_reset = nullptr;
	ASSERT_TRUE(cache.Alloc(1, 1, &after_reset));
	EXPECT_EQ(cache.GetOffset(after_reset), 0u);
}

TEST(SurfacesCache, RefusesSurfacesLargerThanThePool)
{
	SurfacesCache cache(0, 0);
	Surface* slot = reinterpret_cast<Surface*>(&cache); // any non-null value
	EXPECT_FALSE(cache.Alloc(0xFFFFFFFF, 0xFFFFFFFF, &slot));
	EXPECT_EQ(slot, nullptr);
	EXPECT_FALSE(cache.Alloc(1024, 1024, &slot));
	EXPECT_TRUE(cache.Alloc(128, 128, &slot));
	EXPECT_NE(slot, nullptr);
}

// Against a model of the ring: live surfaces form a suffix of the allocation
// sequence (oldest evicted first), lie inside the pool and never overlap; every
// evicted owner slot is null; the texels of live surfaces are never overwritten.
TEST(SurfacesCache, BehavesLikeARingOfIntervals)
{
	SurfacesCache cache(60, 40);
	const uint32_t pool = cache.GetPoolBytes();
	std::mt19937 random(23);
	struct Owner
	{
		Surface* slot = nullptr;
		uint32_t serial = 0;
		bool released = false;
	};
	std::deque<Owner> owners; // stable addresses for the slots
	std::deque<size_t> live; // owner indices in allocation order

	for (uint32_t step = 0; step < 4000; ++step)
	{
		if (step % 500 == 499)
		{
			cache.Reset();
			for (size_t index : live)
				owners[index].slot = nullptr; // the drawer discards every record with it
			live.clear();
		}
		if (!live.empty() && random() % 10 == 0)
		{
			// An owner lets go early: the surface stays in the ring, unowned.
			Owner& owner = owners[live[random() % live.size()]];
			if (owner.slot != nullptr && !owner.released)
			{
				owner.slot->owner = nullptr;
				owner.slot = nullptr;
				owner.released = true;
			}
		}
		const uint32_t width = 1 + random() % 128, height = 1 + random() % 128;
		owners.push_back({nullptr, step, false});
		const size_t index = owners.size() - 1;
		ASSERT_TRUE(cache.Alloc(width, height, &owners[index].slot));
		Surface* const surface = owners[index].slot;
		ASSERT_NE(surface, nullptr);
		ASSERT_EQ(surface->owner, &owners[index].slot);
		std::fill_n(surface->GetTexels(), size_t(width) * height, step);
		live.push_back(index);

		// Evicted surfaces leave the front of the queue in order.
		while (!live.empty() && owners[live.front()].slot == nullptr)
			live.pop_front();
		std::vector<std::pair<uint32_t, uint32_t>> intervals;
		for (size_t i : live)
		{
			const Owner& owner = owners[i];
			if (owner.released)
				continue;
			ASSERT_NE(owner.slot, nullptr) << "a surface newer than a live one was evicted";
			const uint32_t offset = cache.GetOffset(owner.slot);
			const uint64_t bytes = SurfacesCache::SurfaceBytes(owner.slot->width, owner.slot->height);
			ASSERT_LE(offset + bytes, pool);
			ASSERT_EQ(offset % 16, 0u);
			intervals.emplace_back(offset, uint32_t(offset + bytes));
			const uint32_t* texels = owner.slot->GetTexels();
			const size_t count = size_t(owner.slot->width) * owner.slot->height;
			ASSERT_EQ(texels[0], owner.serial);
			ASSERT_EQ(texels[count - 1], owner.serial);
		}
		std::sort(intervals.begin(), intervals.end());
		for (size_t i = 1; i < intervals.size(); ++i)
			ASSERT_LE(intervals[i - 1].second, intervals[i].first) << "live surfaces overlap";
	}
	// Every owner outside the live set has been told.
	for (size_t i = 0; i < owners.size(); ++i)
	{
		if (std::find(live.begin(), live.end(), i) == live.end())
		{
			ASSERT_EQ(owners[i].slot, nullptr) << i;
		}
	}
}

} // namespace Varkhold
