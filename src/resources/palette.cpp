/*
 * Turns the 768-byte palette file into 8-bit colours with a saturation boost. Each 6-bit component
 * is scaled by four, raised by 30 percent and lowered by a tenth of the colour's component sum,
 * then rounded and clamped to 0..255. A short file is padded with zeros first, so ConvertPalette
 * always reads 768 bytes.
 */
#include "resources/palette.h"

#include "common/log.h"
#include "resources/vfs.h"

#include <algorithm>
#include <cmath>

namespace Varkhold
{

namespace
{

constexpr const char* c_palette_file_name = "DRASK2.PAL";

// Nearest integer (halves away from zero) of c * 1.3 - sum * 0.1 in single precision, clamped.
uint8_t BoostComponent(int component, int sum)
{
	// Example: grey 128, 128, 128 has sum 384, and 166.4 - 38.4 stays 128; pure red 252 gives
	// 327.6 - 25.2 = 302.4, which is clamped to 255.
	const float scaled = float(component) * 1.3f;
	const float grey = float(sum) * 0.1f;
	const float value = scaled - grey;
	return uint8_t(std::clamp(std::lround(value), 0l, 255l));
}

} // namespace

void ConvertPalette(const uint8_t* six_bit_components, Palette& out)
{
	for (size_t i = 0; i < 256; ++i)
	{
		const uint8_t* const source = six_bit_components + i * 3;
		// Times 4 maps 0..63 onto 0..252. The uint8_t cast wraps any input of 64 or more.
		const int r = uint8_t(source[0] * 4);
		const int g = uint8_t(source[1] * 4);
		const int b = uint8_t(source[2] * 4);
		const int sum = (g + r) + b;
		out[i * 3 + 0] = BoostComponent(r, sum);
		out[i * 3 + 1] = BoostComponent(g, sum);
		out[i * 3 + 2] = BoostComponent(b, sum);
	}
}

void LoadPalette(const Vfs& vfs, Palette& out)
{
	FileContent content = vfs.ReadFile(c_palette_file_name);
	if (content.size() < out.size())
	{
		// A short file leaves the missing colours black.
		Log::Info("Warning, palette file \"", c_palette_file_name, "\" is too short (", content.size(), " bytes)");
		content.resize(out.size(), 0);
	}
	ConvertPalette(content.data(), out);
}

} // namespace Varkhold
