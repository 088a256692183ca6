#include "resources/sprite_loader.h"

#include "common/binary_reader.h"

#include <algorithm>
#include <vector>

namespace Varkhold
{

namespace
{

// Far above any sprite of the game; keeps a hostile hot-spot column or frame
// count from asking for gigabytes.
constexpr size_t c_max_sprite_pixels = size_t(16) << 20;

struct SpriteFrame
{
	uint32_t width;
	uint32_t height;
	uint32_t hot_spot;
	std::span<const uint8_t> columns; // left column first, each from the bottom row up
};

bool ReadFrameRecords(std::span<const uint8_t> file, std::vector<SpriteFrame>& frames)
{
	BinaryReader reader(file);
	const uint32_t count = reader.U16();
	for (uint32_t i = 0; i < count && reader.Ok(); ++i)
	{
		SpriteFrame frame{};
		frame.width = reader.U16();
		frame.height = reader.U16();
		frame.hot_spot = reader.U16();
		frame.columns = reader.Span(size_t(frame.width) * frame.height);
		frames.push_back(frame);
	}
	return reader.Ok() && count != 0;
}

void PlaceFrame(const SpriteFrame& frame, uint32_t width, uint8_t* destination)
{
	const uint32_t start_column = width / 2 - frame.hot_spot;
	// Columns right of the frame (a hot spot left of the frame's middle) are dropped.
	const uint32_t columns = std::min(frame.width, width - start_column);
	for (uint32_t x = 0; x < columns; ++x)
		for (uint32_t j = 0; j < frame.height; ++j)
		{
			const uint32_t y = frame.height - 1 - j;
			destination[size_t(y) * width + start_column + x] = frame.columns[size_t(x) * frame.height + j];
		}
}

} // namespace

bool LoadSprite(std::span<const uint8_t> sprite_file, Sprite& out)
{
	out = Sprite{};
	std::vector<SpriteFrame> frames;
	if (!ReadFrameRecords(sprite_file, frames))
		return false;

	uint32_t width = 0, height = 0;
	for (const SpriteFrame& frame : frames)
	{
		width = std::max({width, frame.width, 2 * frame.hot_spot});
		height = std::max(height, frame.height);
	}
	const size_t frame_pixels = size_t(width) * height;
	if (frame_pixels == 0 || frame_pixels * frames.size() > c_max_sprite_pixels)
		return false;

	out.frame_width = width;
	out.frame_height = height;
	out.frames_count = uint32_t(frames.size());
	out.data.assign(frame_pixels * frames.size(), 255);
	for (size_t i = 0; i < frames.size(); ++i)
		PlaceFrame(frames[i], width, out.data.data() + i * frame_pixels);
	return true;
}

} // namespace Varkhold
