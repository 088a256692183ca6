#pragma once

#include "../resources/resources_fixtures.h"
#include "resources/game_resources.h"
#include "resources/vfs.h"
#include "sample_data/sample_data.h"
#include "system/rendering_context.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Varkhold::TestSupport
{

// A 32-bit frame surrounded by guard rows and columns holding a canary, with
// a colour table that gives every palette index its own pixel value.
class DrawersFrame
{
public:
	static constexpr uint32_t c_guard = 16;
	static constexpr uint32_t c_canary = 0xDEADBEEF;
	static constexpr uint32_t c_background = 0x00FFFFFF;

	DrawersFrame(uint32_t width, uint32_t height)
		: width_(width), height_(height), pitch_(width + 2 * c_guard),
		  storage_(size_t(pitch_) * (height + 2 * c_guard), c_canary)
	{
		Clear();
		auto table = std::make_shared<ColorTable>();
		for (uint32_t i = 0; i < 256; ++i)
			(*table)[i] = ColorOf(uint8_t(i));
		table_ = table;
	}

	// Distinct for every index; index 255 is the transparent colour, 0 in its alpha byte.
	static uint32_t ColorOf(uint8_t index) { return (index == 255 ? 0u : 0xFF000000u) | 0x00010000u * index | 0x00000100u * (255u - index) | 0x40u; }

	void SetColor(uint8_t index, uint32_t color) { (*table_)[index] = color; }

	void Clear(uint32_t fill = c_background)
	{
		for (uint32_t y = 0; y < height_; ++y)
			for (uint32_t x = 0; x < width_; ++x)
				At(x, y) = fill;
	}

	RenderingContextSoft Context()
	{
		RenderingContextSoft context;
		context.viewport_size = {width_, height_};
		context.row_length = pitch_;
		context.pixels = &storage_[size_t(c_guard) * pitch_ + c_guard];
		context.color_table = table_;
		return context;
	}

	uint32_t& At(uint32_t x, uint32_t y) { return storage_[size_t(y + c_guard) * pitch_ + x + c_guard]; }

	// Pixels of the viewport that no longer hold the fill.
	size_t CountChanged(uint32_t fill = c_background)
	{
		size_t changed = 0;
		for (uint32_t y = 0; y < height_; ++y)
			for (uint32_t x = 0; x < width_; ++x)
				changed += At(x, y) != fill;
		return changed;
	}

	void ExpectGuardsIntact() const
	{
		size_t damaged = 0;
		for (uint32_t y = 0; y < height_ + 2 * c_guard; ++y)
			for (uint32_t x = 0; x < pitch_; ++x)
			{
				const bool inside = x >= c_guard && x < c_guard + width_ && y >= c_guard && y < c_guard + height_;
				if (!inside && storage_[size_t(y) * pitch_ + x] != c_canary)
					++damaged;
			}
		EXPECT_EQ(damaged, 0u);
	}

private:
	uint32_t width_, height_, pitch_;
	std::vector<uint32_t> storage_;
	std::shared_ptr<ColorTable> table_;
};

// Game resources whose archive holds only the given files (written to the working directory).
inline std::shared_ptr<GameResources> MakeResourcesWithFiles(const std::vector<TestFixtures::ArchiveFile>& files)
{
	static int counter = 0;
	const std::string path = "drawers_test_" + std::to_string(counter++) + ".bin";
	TestFixtures::WriteFile(path, TestFixtures::MakeArchive(files));
	auto resources = std::make_shared<GameResources>();
	resources->vfs = std::make_shared<Vfs>(path.c_str(), nullptr);
	return resources;
}

// The project's sample archive with every interface picture.
inline std::shared_ptr<const GameResources> LoadSampleResources()
{
	TestFixtures::WriteFile("sample.bin", SampleData::BuildArchive());
	return LoadGameResources(std::make_shared<Vfs>("sample.bin", nullptr));
}

// A CEL picture of one index everywhere.
inline FileContent MakeFilledCel(uint16_t width, uint16_t height, uint8_t index)
{
	return TestFixtures::MakeCel(width, height, FileContent(size_t(width) * height, index));
}

} // namespace Varkhold::TestSupport
