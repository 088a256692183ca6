/*
 * Builds the 768-byte palette file as 256 RGB triples of 6-bit components. Each of the sixteen
 * hues becomes a 16-entry ramp, interpolated from a dark version to the full colour. Afterwards,
 * four 12-entry ranges are overwritten with separate ramps.
 */
#include "sample_data/palette_art.h"

#include <algorithm>

namespace Varkhold::SampleData
{

namespace
{

struct Rgb
{
	float r, g, b;
};

// The caller must keep first + count within 256.
void SetRamp(std::array<uint8_t, 768>& out, unsigned first, unsigned count, Rgb dark, Rgb bright)
{
	for (unsigned i = 0; i < count; ++i)
	{
		// t runs from 0 to 1 inclusive, so the first entry is dark and the last is bright; a count
		// of 1 gives just the bright colour.
		const float t = count > 1 ? float(i) / float(count - 1) : 1.0f;
		const Rgb c{dark.r + (bright.r - dark.r) * t, dark.g + (bright.g - dark.g) * t, dark.b + (bright.b - dark.b) * t};
		const unsigned index = first + i;
		// Scales 0-1 to 0-63 and rounds; for example, 0.5 becomes 32.
		out[index * 3 + 0] = uint8_t(std::clamp(c.r * 63.0f + 0.5f, 0.0f, 63.0f));
		out[index * 3 + 1] = uint8_t(std::clamp(c.g * 63.0f + 0.5f, 0.0f, 63.0f));
		out[index * 3 + 2] = uint8_t(std::clamp(c.b * 63.0f + 0.5f, 0.0f, 63.0f));
	}
}

Rgb Scale(Rgb c, float k)
{
	return {c.r * k, c.g * k, c.b * k};
}

} // namespace

std::array<uint8_t, 768> BuildPaletteFile()
{
	std::array<uint8_t, 768> out{};
	const Rgb hues[16] = {
		{1.0f, 1.0f, 1.0f},   // grey
		{0.75f, 0.5f, 0.3f},  // brown
		{0.9f, 0.15f, 0.1f},  // red
		{1.0f, 0.55f, 0.15f}, // orange
		{0.7f, 0.7f, 0.3f},   // olive
		{0.3f, 0.8f, 0.3f},   // green
		{0.25f, 0.7f, 0.65f}, // teal
		{0.6f, 0.75f, 1.0f},  // menu
		{0.3f, 0.4f, 0.95f},  // blue
		{0.6f, 1.0f, 0.3f},   // lime
		{0.95f, 0.7f, 0.6f},  // flesh
		{1.0f, 0.85f, 0.3f},  // gold
		{0.3f, 0.9f, 1.0f},   // cyan
		{0.55f, 0.6f, 0.65f}, // slate
		{0.4f, 0.6f, 0.3f},   // player (olive green uniform)
		{0.95f, 0.95f, 0.85f} // light
	};
	for (unsigned ramp = 0; ramp < 16; ++ramp)
	{
		// Ramp 0 starts from black; every other ramp starts at 12% of its hue.
		const Rgb dark = ramp == 0 ? Rgb{0, 0, 0} : Scale(hues[ramp], 0.12f);
		SetRamp(out, ramp * 16, 16, dark, hues[ramp]);
	}
	// The text drawers shift glyph indices 4-15 to these ranges: give each its own ramp.
	SetRamp(out, 42, 12, Rgb{0.25f, 0.18f, 0.02f}, Rgb{1.0f, 0.9f, 0.35f});
	// These calls run after the loop, so they replace entries of the regular ramps. For instance,
	// 198-209 cover the top of the cyan ramp and the first two slate entries.
	SetRamp(out, 180, 12, Rgb{0.3f, 0.05f, 0.02f}, Rgb{1.0f, 0.45f, 0.25f});
	SetRamp(out, 198, 12, Rgb{0.03f, 0.2f, 0.3f}, Rgb{0.5f, 0.95f, 1.0f});
	SetRamp(out, 148, 12, Rgb{0.05f, 0.25f, 0.05f}, Rgb{0.6f, 1.0f, 0.5f});
	return out;
}

} // namespace Varkhold::SampleData
