/*
 * Gives each software map drawer test a disk copy of the sample archive plus an add-on directory,
 * resources and a colour table loaded from them, and a frame whose inside is the drawer's
 * viewport. SetUp must run before MakeDrawer, which reads resources_ and color_table_ and points
 * the drawer at the frame's pixels, so the frame has to outlive the drawer. DrawView turns a
 * Camera into the matrix and clip planes of a MovementController before calling Draw, and
 * DamagedGuards then tells whether any write fell outside the viewport.
 */
#pragma once

// The software map drawer over a frame in memory: the sample archive (plus
// hand-made pictures in an add-on directory), a canary-guarded frame, and a
// camera made by the real movement controller.

#include "client/map_state.h"
#include "client/movement_controller.h"
#include "common/settings.h"
#include "render_soft/map_drawer_soft.h"
#include "resources/game_resources.h"
#include "resources/map_loader.h"
#include "resources/vfs.h"

#include "sample_data/image.h"
#include "sample_data/sample_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Varkhold::MapDrawerSoftTests
{

constexpr uint32_t c_canary = 0xDEADBEEF;

// A frame with guard rows and columns around it, all canary to begin with.
class CanaryFrame
{
public:
	static constexpr uint32_t c_guard = 16;

	// pitch is width plus a guard on each side; the 64 x 48 frame has 96 words per row and 80
	// rows, 7680 words, all canary.
	CanaryFrame(uint32_t width, uint32_t height)
		: width_(width), height_(height), pitch_(width + 2 * c_guard),
		  storage_(size_t(pitch_) * (height + 2 * c_guard), c_canary)
	{
	}

	uint32_t Width() const { return width_; }
	uint32_t Height() const { return height_; }
	uint32_t Pitch() const { return pitch_; }
	// The first inside pixel, 16 rows and 16 columns in; the drawer steps rows by Pitch, not
	// Width.
	uint32_t* Pixels() { return &storage_[c_guard * pitch_ + c_guard]; }
	uint32_t At(uint32_t x, uint32_t y) const { return storage_[(y + c_guard) * pitch_ + x + c_guard]; }

	void FillInside(uint32_t value)
	{
		for (uint32_t y = 0; y < height_; ++y)
			for (uint32_t x = 0; x < width_; ++x)
				storage_[(y + c_guard) * pitch_ + x + c_guard] = value;
	}

	std::vector<uint32_t> Inside() const
	{
		std::vector<uint32_t> out;
		out.reserve(size_t(width_) * height_);
		for (uint32_t y = 0; y < height_; ++y)
			for (uint32_t x = 0; x < width_; ++x)
				out.push_back(At(x, y));
		return out;
	}

	size_t CountInside(uint32_t value) const
	{
		size_t n = 0;
		for (uint32_t y = 0; y < height_; ++y)
			for (uint32_t x = 0; x < width_; ++x)
				n += At(x, y) == value ? 1 : 0;
		return n;
	}

	// Walks every stored word and counts those outside the inside rectangle that no longer hold
	// the canary.
	size_t DamagedGuards() const
	{
		size_t damaged = 0;
		for (uint32_t y = 0; y < height_ + 2 * c_guard; ++y)
			for (uint32_t x = 0; x < pitch_; ++x)
			{
				const bool inside = x >= c_guard && x < c_guard + width_ && y >= c_guard && y < c_guard + height_;
				if (!inside && storage_[size_t(y) * pitch_ + x] != c_canary)
					++damaged;
			}
		return damaged;
	}

	uint64_t HashInside() const
	{
		// FNV-1a over the four bytes of each inside pixel, low byte first.
		uint64_t hash = 14695981039346656037ull;
		for (uint32_t value : Inside())
			for (uint32_t b = 0; b < 4; ++b)
			{
				hash ^= (value >> (8 * b)) & 0xFF;
				hash *= 1099511628211ull;
			}
		return hash;
	}

	// For looking at a failing frame: raw little-endian pixels after an 8-byte size.
	void Dump(const std::string& path) const
	{
		std::ofstream out(path, std::ios::binary);
		out.write(reinterpret_cast<const char*>(&width_), 4).write(reinterpret_cast<const char*>(&height_), 4);
		const std::vector<uint32_t> pixels = Inside();
		out.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size() * 4));
	}

private:
	uint32_t width_, height_, pitch_;
	std::vector<uint32_t> storage_;
};

// The palette is 256 RGB byte triples; each entry packs red low, then green, then blue, with alpha
// 0xFF except index 255, which gets 0: (10, 20, 30) gives 0xFF1E140A.
inline std::shared_ptr<const ColorTable> MakeTestColorTable(const Palette& palette)
{
	auto table = std::make_shared<ColorTable>();
	for (uint32_t i = 0; i < 256; ++i)
		(*table)[i] = uint32_t(palette[i * 3]) | uint32_t(palette[i * 3 + 1]) << 8 | uint32_t(palette[i * 3 + 2]) << 16 |
			(i == 255 ? 0u : 0xFF000000u);
	return table;
}

struct Camera
{
	Vec3 position;
	float yaw = 0.0f; // 0 looks along +y
	float pitch = 0.0f;
};

class MapDrawerSoftTest : public testing::Test
{
protected:
	static constexpr const char* c_addon = "addon/";

	// The archive is rewritten and the add-on COMMON directory made for each test; an ASSERT
	// failing here ends SetUp early and leaves the later members unset.
	void SetUp() override
	{
		ASSERT_TRUE(SampleData::WriteArchive("DRK.BIN"));
		std::filesystem::create_directories("addon/COMMON");
		vfs_ = std::make_shared<Vfs>("DRK.BIN", c_addon);
		resources_ = LoadGameResources(vfs_);
		ASSERT_NE(resources_, nullptr);
		color_table_ = MakeTestColorTable(resources_->palette);
		loader_ = std::make_unique<MapLoader>(vfs_);
	}

	// A picture in the add-on directory, found before the archive.
	static void WriteCel(const std::string& name, const SampleData::Image& image)
	{
		const std::vector<uint8_t> bytes = SampleData::EncodeCel(image);
		std::ofstream(std::string(c_addon) + name, std::ios::binary)
			.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
	}

	std::unique_ptr<MapDrawerSoft> MakeDrawer(CanaryFrame& frame)
	{
		// The context takes a pointer into frame and color_table_ as it is at this call, so a test
		// that replaces the table must do so first.
		RenderingContextSoft context;
		context.viewport_size = {frame.Width(), frame.Height()};
		context.row_length = frame.Pitch();
		context.pixels = frame.Pixels();
		context.color_table = color_table_;
		return std::make_unique<MapDrawerSoft>(settings_, resources_, context);
	}

	MapDataConstPtr Level(uint32_t number) { return loader_->LoadMap(number); }

	// Draws the map state's level from the camera; returns the matrices used.
	void DrawView(MapDrawerSoft& drawer, const MapState& state, const Camera& camera, const CanaryFrame& frame,
		uint16_t skip = 0)
	{
		// The controller takes the angles as (pitch, 0, yaw) and the frame's aspect ratio; skip
		// goes to Draw unchanged.
		MovementController controller(settings_, Vec3(camera.pitch, 0.0f, camera.yaw),
			float(frame.Width()) / float(frame.Height()));
		ViewClipPlanes planes;
		controller.GetViewClipPlanes(camera.position, planes);
		drawer.Draw(state, controller.GetViewRotationAndProjectionMatrix(), camera.position, planes, skip);
	}

	Mat4 WeaponMatrix(const Camera& camera, const CanaryFrame& frame)
	{
		// Only pitch, yaw and the aspect ratio reach the controller; the camera position plays no
		// part in the returned projection matrix.
		MovementController controller(settings_, Vec3(camera.pitch, 0.0f, camera.yaw),
			float(frame.Width()) / float(frame.Height()));
		return controller.GetProjectionMatrix();
	}

	Settings settings_{"test.cfg"};
	std::shared_ptr<Vfs> vfs_;
	GameResourcesConstPtr resources_;
	std::shared_ptr<const ColorTable> color_table_;
	std::unique_ptr<MapLoader> loader_;
};

} // namespace Varkhold::MapDrawerSoftTests
