/*
 * Decodes sprite files: a frame count, then for each frame a width, a height, a hot-spot column
 * and width * height pixels in columns. Frame records become views over the file, and the common
 * frame size is the maximum over all frames. Each frame is then copied upright into its own slot
 * of equal-sized frames, pre-filled with the transparent index 255. ReadSpriteSize runs the first
 * two steps without allocating pixels.
 */
#include "resources/sprite_loader.h"

#include "common/binary_reader.h"

#include <algorithm>
#include <vector>

namespace Varkhold
{

namespace
{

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

bool SizeOfFrames(std::span<const SpriteFrame> frames, SpriteSize& out)
{
	out = SpriteSize{};
	for (const SpriteFrame& frame : frames)
	{
		// Twice the hot spot keeps width / 2 at or above every hot spot. Example: hot spot 40 on a
		// 30-wide frame gives width 80.
		out.frame_width = std::max({out.frame_width, frame.width, 2 * frame.hot_spot});
		out.frame_height = std::max(out.frame_height, frame.height);
	}
	out.frames_count = uint32_t(frames.size());
	// Frames that are all zero wide or zero high give zero pixels and are refused.
	return out.Pixels() != 0;
}

void PlaceFrame(const SpriteFrame& frame, uint32_t width, uint8_t* destination)
{
	// Example: width 80 and hot spot 40 give start column 0. Because width is at least 2 *
	// hot_spot, this is never negative.
	const uint32_t start_column = width / 2 - frame.hot_spot;
	// Columns right of the frame (a hot spot left of the frame's middle) are dropped.
	const uint32_t columns = std::min(frame.width, width - start_column);
	for (uint32_t x = 0; x < columns; ++x)
		for (uint32_t j = 0; j < frame.height; ++j)
		{
			// Source columns run bottom-up, so source row j lands on row height - 1 - j; a frame
			// shorter than the slot fills its top rows.
			const uint32_t y = frame.height - 1 - j;
			destination[size_t(y) * width + start_column + x] = frame.columns[size_t(x) * frame.height + j];
		}
}

} // namespace

bool SpriteSize::IsAllowed() const
{
	return frame_width <= c_max_sprite_frame_side && frame_height <= c_max_sprite_frame_side &&
		Pixels() <= c_max_sprite_pixels;
}

bool ReadSpriteSize(std::span<const uint8_t> sprite_file, SpriteSize& out)
{
	std::vector<SpriteFrame> frames;
	return ReadFrameRecords(sprite_file, frames) && SizeOfFrames(frames, out);
}

bool LoadSprite(std::span<const uint8_t> sprite_file, Sprite& out)
{
	out = Sprite{};
	std::vector<SpriteFrame> frames;
	SpriteSize size;
	if (!ReadFrameRecords(sprite_file, frames) || !SizeOfFrames(frames, size) || !size.IsAllowed())
		return false;

	const size_t frame_pixels = size_t(size.frame_width) * size.frame_height;
	out.frame_width = size.frame_width;
	out.frame_height = size.frame_height;
	out.frames_count = size.frames_count;
	// Slot pixels no frame covers stay transparent.
	out.data.assign(size.Pixels(), 255);
	for (size_t i = 0; i < frames.size(); ++i)
		PlaceFrame(frames[i], size.frame_width, out.data.data() + i * frame_pixels);
	return true;
}

} // namespace Varkhold
