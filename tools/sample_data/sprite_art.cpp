/*
 * Draws animated sprite frames procedurally in the 15 shades above one palette ramp base and packs
 * them with EncodeSprite. Each frame gets a progress value from 0 on the first frame to 1 on the
 * last, which grows, fades or shifts the shape. Pseudo-random detail comes from an integer hash of
 * fixed inputs, so the same arguments always give the same frames.
 */
#include "sample_data/sprite_art.h"

#include "sample_data/palette_art.h"

#include <algorithm>
#include <cmath>

namespace Varkhold::SampleData
{

namespace
{

// Mixes three integers into one value, used for per-frame positions and jitter that repeat exactly
// between runs.
uint32_t Hash(int a, int b, int c)
{
	uint32_t h = uint32_t(a) * 73856093u ^ uint32_t(b) * 19349663u ^ uint32_t(c) * 83492791u;
	h ^= h >> 13;
	h *= 0x5bd1e995u;
	return h ^ (h >> 15);
}

void Disc(Image& image, float cx, float cy, float radius, uint8_t ramp, float brightness)
{
	for (int y = 0; y < image.height; ++y)
		for (int x = 0; x < image.width; ++x)
		{
			const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
			if (d > radius)
				continue;
			// Shade drops by 60% from centre to edge: with brightness 1 the centre gets ramp + 15
			// and the rim ramp + 6. The clamp to 1 .. 15 keeps every drawn pixel off the ramp
			// base. The max guards against a zero radius.
			const float shade = brightness * (1.0f - 0.6f * d / std::max(radius, 0.5f));
			image.Set(x, y, uint8_t(ramp + std::clamp(int(shade * 15.0f), 1, 15)));
		}
}

SpriteFrame MakeFrame(SpriteLook look, uint8_t ramp, int size, int frame, int frame_count)
{
	// With 4 frames, frame 2 gets t = 2/3; a single frame stays at 0.
	const float t = frame_count > 1 ? float(frame) / float(frame_count - 1) : 0.0f;
	const float c = float(size) * 0.5f;
	switch (look)
	{
	case SpriteLook::burst:
	{
		Image image(size, size, c_transparent);
		Disc(image, c, c, c * (0.3f + 0.7f * t), ramp, 1.0f - 0.5f * t);
		// The hot spot is the horizontal centre.
		return {image, size / 2};
	}
	case SpriteLook::sparks:
	{
		Image image(size, size, c_transparent);
		for (int i = 0; i < 5; ++i)
			image.FillRect(int(Hash(i, frame, 1) % unsigned(size)), int(Hash(i, frame, 2) % unsigned(size)), 1, 1, uint8_t(ramp + 15));
		image.Set(size / 2, size / 2, uint8_t(ramp + 12));
		return {image, size / 2};
	}
	case SpriteLook::puff:
	{
		Image image(size, size, c_transparent);
		Disc(image, c, c, c * (0.5f + 0.5f * t), ramp, 0.8f - 0.4f * t);
		return {image, size / 2};
	}
	case SpriteLook::drops:
	{
		Image image(size, size, c_transparent);
		Disc(image, c, c * (0.8f + 0.4f * t), c * 0.5f, ramp, 0.9f);
		return {image, size / 2};
	}
	case SpriteLook::flame:
	{
		Image image(size, size * 2, c_transparent);
		for (int y = 0; y < size * 2; ++y)
		{
			// Half-width narrows linearly toward the top and is scaled by 0.8, 1.0 or 1.2, chosen
			// per band of three rows and per frame, to flicker.
			const float width = c * (1.0f - float(y) / float(size * 2)) * (0.8f + 0.2f * float(Hash(y / 3, frame, 3) % 3));
			for (int x = 0; x < size; ++x)
				if (std::fabs(float(x) + 0.5f - c) < width)
					image.Set(x, size * 2 - 1 - y, uint8_t(ramp + 15 - std::min(14, y * 8 / size)));
		}
		return {image, size / 2};
	}
	case SpriteLook::plant:
	{
		// The stem stands at the hot spot; leaves grow to its left only, so a
		// flipped or mis-centred sprite shows at once.
		Image image(size, size * 2, c_transparent);
		const int stem = size - 3;
		image.FillRect(stem, size / 2, 2, size * 2 - size / 2, uint8_t(ramp + 6));
		for (int leaf = 0; leaf < 3; ++leaf)
			image.FillRect(stem - 2 - leaf * 2, size / 2 + leaf * size / 3, 2 + leaf * 2, 2, uint8_t(ramp + 12));
		return {image, stem};
	}
	}
	// Reached only for a look value not listed above.
	return {};
}

} // namespace

std::vector<uint8_t> MakeSpriteFile(SpriteLook look, uint8_t ramp, int size, int frame_count)
{
	std::vector<SpriteFrame> frames;
	// Zero or negative frame_count passes an empty frame list to EncodeSprite.
	for (int f = 0; f < frame_count; ++f)
		frames.push_back(MakeFrame(look, ramp, size, f, frame_count));
	return EncodeSprite(frames);
}

} // namespace Varkhold::SampleData
