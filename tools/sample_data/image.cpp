/*
 * Draws into 8-bit palette images and encodes them as CEL files. All drawing goes through Set,
 * which drops pixels outside the image, so shapes and text may overhang the edges. DrawText lays
 * text out and TextWidth measures it; both must advance the same amount per character.
 */
#include "sample_data/image.h"

#include "sample_data/bitmap_font.h"
#include "sample_data/byte_writer.h"

namespace Varkhold::SampleData
{

Image::Image(int w, int h, uint8_t fill) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}

uint8_t Image::At(int x, int y) const
{
	// Reads outside the image return 0, so lookups past a source's edges stay in range.
	if (x < 0 || y < 0 || x >= width || y >= height)
		return 0;
	return pixels[size_t(y) * size_t(width) + size_t(x)];
}

void Image::Set(int x, int y, uint8_t color)
{
	if (x < 0 || y < 0 || x >= width || y >= height)
		return;
	pixels[size_t(y) * size_t(width) + size_t(x)] = color;
}

// A zero or negative width or height draws nothing.
void Image::FillRect(int x, int y, int w, int h, uint8_t color)
{
	for (int row = y; row < y + h; ++row)
		for (int column = x; column < x + w; ++column)
			Set(column, row, color);
}

void Image::Bevel(int x, int y, int w, int h, uint8_t light, uint8_t dark)
{
	// The dark edges are drawn last, so the bottom-left and top-right corners come out dark.
	FillRect(x, y, w, 1, light);
	FillRect(x, y, 1, h, light);
	FillRect(x, y + h - 1, w, 1, dark);
	FillRect(x + w - 1, y, 1, h, dark);
}

void Image::Blit(const Image& source, int x, int y)
{
	// Every source pixel is copied, index 0 included, so nothing in the source is treated as
	// transparent.
	for (int row = 0; row < source.height; ++row)
		for (int column = 0; column < source.width; ++column)
			Set(x + column, y + row, source.At(column, row));
}

void DrawGlyph(Image& image, int x, int y, uint8_t code, const TextStyle& style)
{
	const GlyphRows rows = GetGlyph(code);
	const int s = style.scale;
	// Pass 0 draws the shadow and pass 1 draws the glyph over it, so the glyph wins where the two
	// overlap.
	for (int pass = 0; pass < 2; ++pass)
	{
		const bool shadow = pass == 0;
		if (shadow && style.shadow == 255)
			continue;
		for (int row = 0; row < c_glyph_height; ++row)
		{
			for (int column = 0; column < c_glyph_width; ++column)
			{
				if (!(rows[size_t(row)] & (1u << (c_glyph_width - 1 - column))))
					continue;
				uint8_t color = style.color;
				if (style.gradient && row >= 4)
					color = uint8_t(color - 1);
				if (shadow)
					image.FillRect(x + column * s + 1, y + row * s + 1, s, s, style.shadow);
				else
					image.FillRect(x + column * s, y + row * s, s, s, color);
			}
		}
	}
}

int TextWidth(std::string_view text, int scale)
{
	int width = 0;
	for (char c : text)
		width += (c == ' ' ? 4 : GlyphInkWidth(uint8_t(c)) + 1) * scale;
	// Removes the gap after the last character. With scale 2 and two glyphs of ink width 5, (6 +
	// 6) * 2 - 2 = 22; empty text gives 0.
	return width > 0 ? width - scale : 0;
}

void DrawText(Image& image, int x, int y, std::string_view text, const TextStyle& style)
{
	for (char c : text)
	{
		const uint8_t code = uint8_t(c);
		DrawGlyph(image, x, y, code, style);
		x += (code == ' ' ? 4 : GlyphInkWidth(code) + 1) * style.scale;
	}
}

std::vector<uint8_t> EncodeCel(const Image& image)
{
	constexpr size_t c_header_size = 800;
	// Header bytes not set below stay zero, and the pixels follow at offset 800.
	ByteWriter out(c_header_size);
	out.PutU16(0, 0x9119); // not read by the engine; marks the file as ours
	out.PutU16(2, uint16_t(image.width));
	out.PutU16(4, uint16_t(image.height));
	out.Bytes(image.pixels);
	return out.Take();
}

} // namespace Varkhold::SampleData
