#include "resources/picture_colors.h"

#include <algorithm>

namespace Varkhold
{

namespace
{

constexpr uint8_t c_opaque_alpha_threshold = 128;

bool IsOpaque(const uint8_t* texel)
{
	return texel[3] >= c_opaque_alpha_threshold;
}

// The mean colour of the opaque ones among the texel's in-picture neighbours.
void FillTexel(int width, int height, uint8_t* pixels, int x, int y)
{
	const int neighbours[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
	int sum[3] = {0, 0, 0};
	int count = 0;
	for (const auto& n : neighbours)
	{
		if (n[0] < 0 || n[0] >= width || n[1] < 0 || n[1] >= height)
			continue;
		const uint8_t* const neighbour = pixels + (size_t(n[1]) * size_t(width) + size_t(n[0])) * 4;
		if (!IsOpaque(neighbour))
			continue;
		for (int c = 0; c < 3; ++c)
			sum[c] += neighbour[c];
		++count;
	}
	if (count == 0)
		return;
	uint8_t* const texel = pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
	for (int c = 0; c < 3; ++c)
		texel[c] = uint8_t(sum[c] / count);
}

} // namespace

void ColorShift(uint8_t from, uint8_t to, int shift, std::span<const uint8_t> source, std::span<uint8_t> destination)
{
	const size_t count = std::min(source.size(), destination.size());
	for (size_t i = 0; i < count; ++i)
	{
		const uint8_t index = source[i];
		destination[i] = index >= from && index < to ? uint8_t(index + shift) : index;
	}
}

void ConvertToRGBA(std::span<const uint8_t> pixels, const Palette& palette, std::span<uint8_t> rgba, uint8_t transparent_index)
{
	const size_t count = std::min(pixels.size(), rgba.size() / 4);
	for (size_t i = 0; i < count; ++i)
	{
		const uint8_t index = pixels[i];
		std::copy_n(palette.data() + index * 3, 3, rgba.data() + i * 4);
		rgba[i * 4 + 3] = index == transparent_index ? 0 : 255;
	}
}

void FillTransparentTexelsColor(int width, int height, std::span<uint8_t> rgba)
{
	if (width <= 0 || height <= 0 || rgba.size() / 4 / size_t(width) < size_t(height))
		return;
	// Alpha never changes, so a texel filled here never counts as opaque for
	// another one and a single pass in any order gives the same result.
	for (int y = 0; y < height; ++y)
		for (int x = 0; x < width; ++x)
			if (!IsOpaque(rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4))
				FillTexel(width, height, rgba.data(), x, y);
}

} // namespace Varkhold
