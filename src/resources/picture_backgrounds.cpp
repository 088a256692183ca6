/*
 * Builds 8-bit background pictures of any requested size from game pictures. The console
 * background is a frame cut from CONSOLE.CEL: its corners are copied once, and its edges and
 * middle are tiled. The brief bar is BRIFBAR.CEL centred on a strip, with GROUND.CEL repeated on
 * both sides. Every copy goes through CopyRect, which clips against both pictures, so rectangles
 * partly outside either one copy only their overlap. The RGBA variants build the indexed picture
 * first, then look up each index in the palette with full alpha.
 */
#include "resources/picture_backgrounds.h"

#include "common/log.h"
#include "resources/vfs.h"

#include <algorithm>

namespace Varkhold
{

namespace
{

// The frame used from CONSOLE.CEL starts at column 94: a 4-pixel left edge,
// a 5-pixel right edge, a 4-pixel top edge and a 16-pixel bottom edge.
constexpr int64_t c_console_frame_x = 94;
// 104 is 94 + 4 + 5 plus one middle column; 21 is 4 + 16 plus one middle row.
constexpr int64_t c_console_min_width = 104;
constexpr int64_t c_console_min_height = 21;

struct Canvas
{
	// The caller's vector; its size must be width * height.
	std::vector<uint8_t>& pixels;
	int64_t width;
	int64_t height;
};

// Copies a source rectangle to (dx, dy), clipped to both pictures.
void CopyRect(const CelPicture& source, int64_t sx, int64_t sy, const Canvas& destination, int64_t dx, int64_t dy, int64_t width, int64_t height)
{
	// A start left of or above either origin is moved inward by the same amount on both sides, so
	// source and destination stay aligned. Example: sx 0, dx -3 gives shift 3, so the copy starts
	// at sx 3, dx 0, three pixels narrower.
	const int64_t shift_x = std::max({int64_t(0), -sx, -dx});
	const int64_t shift_y = std::max({int64_t(0), -sy, -dy});
	sx += shift_x;
	dx += shift_x;
	sy += shift_y;
	dy += shift_y;
	width = std::min({width - shift_x, int64_t(source.size.width) - sx, destination.width - dx});
	height = std::min({height - shift_y, int64_t(source.size.height) - sy, destination.height - dy});
	for (int64_t row = 0; row < height; ++row)
	{
		if (width <= 0)
			return;
		const uint8_t* const from = source.pixels.data() + (sy + row) * source.size.width + sx;
		std::copy_n(from, width, destination.pixels.data() + (dy + row) * destination.width + dx);
	}
}

void AssembleConsoleFrame(const CelPicture& picture, const Canvas& out)
{
	const int64_t W = picture.size.width, H = picture.size.height;
	const int64_t w = out.width, h = out.height;
	// The middle tile is the frame without its edges: columns 98 to W - 6 and rows 4 to H - 17.
	// Example: W 120 gives 17 columns.
	const int64_t middle_width = W - 103, middle_height = H - 20;

	// Corners first, pinned to the canvas corners: bottom-left, bottom-right, top-left, top-right.
	CopyRect(picture, c_console_frame_x, H - 16, out, 0, h - 16, 4, 16);
	CopyRect(picture, W - 5, H - 16, out, w - 5, h - 16, 5, 16);
	CopyRect(picture, c_console_frame_x, 0, out, 0, 0, 4, 4);
	CopyRect(picture, W - 5, 0, out, w - 5, 0, 5, 4);

	for (int64_t x = 4; x < w - 5; x += middle_width)
	{
		// The last tile is cut short so the 5-pixel right edge is not overwritten.
		const int64_t width = std::min(middle_width, w - x - 5);
		CopyRect(picture, 98, H - 16, out, x, h - 16, width, 16);
		CopyRect(picture, 98, 0, out, x, 0, width, 4);
	}
	for (int64_t y = 4; y < h - 16; y += middle_height)
	{
		const int64_t height = std::min(middle_height, h - y - 16);
		CopyRect(picture, c_console_frame_x, 4, out, 0, y, 4, height);
		CopyRect(picture, W - 5, 4, out, w - 5, y, 5, height);
		for (int64_t x = 4; x < w - 5; x += middle_width)
			CopyRect(picture, 98, 4, out, x, y, std::min(middle_width, w - x - 5), height);
	}
}

void TileGroundColumns(const CelPicture& ground, const Canvas& out, int64_t begin_x, int64_t end_x)
{
	begin_x = std::max(begin_x, int64_t(0));
	end_x = std::min(end_x, out.width);
	for (int64_t y = 0; y < out.height; ++y)
		for (int64_t x = begin_x; x < end_x; ++x)
			out.pixels[y * out.width + x] = ground.pixels[(y % ground.size.height) * ground.size.width + x % ground.size.width];
}

void ConvertOpaque(const std::vector<uint8_t>& pixels, const Palette& palette, std::vector<uint8_t>& out)
{
	// Index 255 is not treated as transparent here.
	out.resize(pixels.size() * 4);
	for (size_t i = 0; i < pixels.size(); ++i)
	{
		std::copy_n(palette.data() + pixels[i] * 3, 3, out.data() + i * 4);
		out[i * 4 + 3] = 255;
	}
}

} // namespace

void CreateConsoleBackground(const PictureSize& size, const Vfs& vfs, std::vector<uint8_t>& out)
{
	// Index 0 when the picture is missing or too small, so out always has width * height bytes.
	out.assign(size_t(size.width) * size.height, 0);
	CelPicture picture;
	if (!LoadCel(vfs, "CONSOLE.CEL", picture))
		return;
	if (picture.size.width < c_console_min_width || picture.size.height < c_console_min_height)
	{
		// The tiling steps would be zero or negative.
		Log::Info("Warning, picture \"CONSOLE.CEL\" is too small");
		return;
	}
	AssembleConsoleFrame(picture, Canvas{out, size.width, size.height});
}

void CreateBriefbarBackground(const PictureSize& size, const Vfs& vfs, std::vector<uint8_t>& out, PictureSize& out_size)
{
	out.clear();
	out_size = {size.width, 0};
	CelPicture bar;
	if (!LoadCel(vfs, "BRIFBAR.CEL", bar))
		return;

	out_size.height = bar.size.height;
	out.assign(size_t(size.width) * bar.size.height, 0);
	const Canvas canvas{out, size.width, bar.size.height};
	// Example: width 640 and a 600-wide bar give left 20. The value is negative for a bar wider
	// than the request, and CopyRect then drops the bar's left part.
	const int64_t left = (int64_t(size.width) - int64_t(bar.size.width)) / 2;
	CopyRect(bar, 0, 0, canvas, left, 0, bar.size.width, bar.size.height);

	CelPicture ground;
	// Without GROUND.CEL the sides stay index 0.
	if (!LoadCel(vfs, "GROUND.CEL", ground))
		return;
	// Ground pixels are addressed by canvas coordinates modulo the ground size, so both sides
	// continue one pattern.
	TileGroundColumns(ground, canvas, 0, left);
	TileGroundColumns(ground, canvas, left + bar.size.width, canvas.width);
}

void CreateConsoleBackgroundRGBA(const PictureSize& size, const Vfs& vfs, const Palette& palette, std::vector<uint8_t>& out)
{
	std::vector<uint8_t> pixels;
	CreateConsoleBackground(size, vfs, pixels);
	ConvertOpaque(pixels, palette, out);
}

void CreateBriefbarBackgroundRGBA(const PictureSize& size, const Vfs& vfs, const Palette& palette, std::vector<uint8_t>& out, PictureSize& out_size)
{
	std::vector<uint8_t> pixels;
	CreateBriefbarBackground(size, vfs, pixels, out_size);
	ConvertOpaque(pixels, palette, out);
}

} // namespace Varkhold
