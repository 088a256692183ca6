#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace Varkhold::SampleData
{

// An 8-bit picture, row by row from the top. Drawing clips at the edges.
struct Image
{
	Image() = default;
	Image(int width, int height, uint8_t fill);

	int width = 0;
	int height = 0;
	std::vector<uint8_t> pixels;

	uint8_t At(int x, int y) const;
	void Set(int x, int y, uint8_t color);
	void FillRect(int x, int y, int w, int h, uint8_t color);
	// A one-pixel frame: light top and left, dark bottom and right.
	void Bevel(int x, int y, int w, int h, uint8_t light, uint8_t dark);
	void Blit(const Image& source, int x, int y);
};

struct TextStyle
{
	uint8_t color = 15;
	// The glyph's lower rows take color - 1 (a slight vertical gradient) when set.
	bool gradient = false;
	int scale = 1;
	// Drawn one pixel right and down of every inked pixel; 255 for none.
	uint8_t shadow = 255;
};

// Draws glyphs of the built-in font with one pixel between letters.
void DrawText(Image& image, int x, int y, std::string_view text, const TextStyle& style);
int TextWidth(std::string_view text, int scale);
void DrawGlyph(Image& image, int x, int y, uint8_t code, const TextStyle& style);

// CEL picture file: an 800-byte header holding width and height, then pixels.
std::vector<uint8_t> EncodeCel(const Image& image);

} // namespace Varkhold::SampleData
