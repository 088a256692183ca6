/*
 * Draws the interface pictures into palette-indexed Images, using the Ramp colours with hashed
 * noise, fills, bevels and drawn text. Each picture is encoded as a CEL and added to the archive
 * under a fixed name. The font and digit pictures are also exposed on their own.
 */
#include "sample_data/pictures.h"

#include "sample_data/archive_builder.h"
#include "sample_data/bitmap_font.h"
#include "sample_data/palette_art.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Varkhold::SampleData
{

namespace
{

// Deterministic texture noise (no global random state).
uint8_t Noise(int x, int y, unsigned seed)
{
	// Mixes the three inputs and keeps the low byte, so any pixel and seed always gives the same
	// value.
	uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
	h = (h ^ (h >> 13)) * 1274126177u;
	return uint8_t((h ^ (h >> 16)) & 0xFF);
}

// Each pixel gets ramp + low to ramp + high inclusive; with low 3 and high 6, the noise is taken
// modulo 4. high must not be below low.
void FillNoise(Image& image, int x, int y, int w, int h, uint8_t ramp, int low, int high, unsigned seed)
{
	for (int row = y; row < y + h; ++row)
		for (int column = x; column < x + w; ++column)
			image.Set(column, row, uint8_t(ramp + low + Noise(column, row, seed) % unsigned(high - low + 1)));
}

void DrawCentered(Image& image, int y, std::string_view text, const TextStyle& style)
{
	// Integer halving rounds the left margin down.
	DrawText(image, (image.width - TextWidth(text, style.scale)) / 2, y, text, style);
}

Image MakeTile(uint8_t ramp, unsigned seed)
{
	Image tile(64, 64, 0);
	FillNoise(tile, 0, 0, 64, 64, ramp, 3, 6, seed);
	for (int i = 0; i < 64; i += 16)
	{
		tile.FillRect(0, i, 64, 1, uint8_t(ramp + 2));
		// Vertical lines fall at columns 0, 24, 32 and 56, because every other one is shifted
		// right by 8.
		tile.FillRect(i + ((i / 16) % 2) * 8, 0, 1, 64, uint8_t(ramp + 2));
	}
	return tile;
}

// Rows of 20 lines; the drawer pads the picture with 4 lines above and below.
Image MakeMenuPicture(const std::vector<std::string>& rows)
{
	// Six rows give a height of 112. Row r is drawn at r × 20 - 2, kept within 0 and height - 15;
	// so row 0 goes at 0 and row 5 goes at 97 instead of 98.
	const int height = int(rows.size()) * 20 - 8;
	Image image(160, height, 0);
	const TextStyle style{uint8_t(Ramp::c_menu + 15), true, 2, uint8_t(Ramp::c_menu + 6)};
	for (size_t r = 0; r < rows.size(); ++r)
		DrawCentered(image, std::clamp(int(r) * 20 - 2, 0, height - 15), rows[r], style);
	return image;
}

Image MakeConsolePicture()
{
	// Columns 0-93 are not used by the engine; 94 onwards form the frame.
	Image image(200, 100, 0);
	FillNoise(image, 0, 0, 200, 100, Ramp::c_blue, 1, 3, 11);
	// Left, right, top and bottom borders of the frame, with a light line across the bottom strip.
	image.FillRect(94, 0, 4, 100, Ramp::c_blue + 8);
	image.FillRect(195, 0, 5, 100, Ramp::c_blue + 6);
	image.FillRect(94, 0, 106, 4, Ramp::c_blue + 9);
	image.FillRect(94, 84, 106, 16, Ramp::c_blue + 5);
	image.FillRect(94, 86, 106, 1, Ramp::c_blue + 10);
	return image;
}

Image MakeBriefBarPicture()
{
	Image image(320, 54, 0);
	FillNoise(image, 0, 0, 320, 54, Ramp::c_brown, 2, 4, 21);
	image.Bevel(0, 0, 320, 54, Ramp::c_brown + 10, Ramp::c_brown + 1);
	// The inner bevel swaps the outer one's colours.
	image.Bevel(2, 2, 316, 50, Ramp::c_brown + 1, Ramp::c_brown + 9);
	return image;
}

Image MakeLoadingPicture()
{
	// Two bars: the empty one above, the filled one below.
	Image image(160, 24, 0);
	image.FillRect(0, 0, 160, 12, Ramp::c_slate + 3);
	image.Bevel(0, 0, 160, 12, Ramp::c_slate + 8, Ramp::c_slate + 1);
	image.FillRect(0, 12, 160, 12, Ramp::c_gold + 10);
	image.Bevel(0, 12, 160, 12, Ramp::c_gold + 15, Ramp::c_gold + 5);
	const TextStyle dark{Ramp::c_grey + 1, false, 1, 255};
	const TextStyle light{Ramp::c_grey + 14, false, 1, 255};
	// Light text sits on the empty slate bar and dark text on the filled gold bar.
	DrawText(image, (160 - TextWidth("LOADING", 1)) / 2, 3, "LOADING", light);
	DrawText(image, (160 - TextWidth("LOADING", 1)) / 2, 15, "LOADING", dark);
	return image;
}

Image MakePausePicture()
{
	Image image(100, 24, Ramp::c_slate + 2);
	image.Bevel(0, 0, 100, 24, Ramp::c_slate + 9, Ramp::c_slate);
	DrawCentered(image, 5, "PAUSED", TextStyle{Ramp::c_gold + 15, true, 2, Ramp::c_gold + 3});
	return image;
}

Image MakeTorsoPicture()
{
	// Indices 224-239 are recoloured for the player's colour.
	Image image(40, 48, c_transparent);
	image.FillRect(14, 0, 12, 12, Ramp::c_flesh + 10);
	image.FillRect(17, 4, 2, 2, Ramp::c_grey + 1);
	image.FillRect(22, 4, 2, 2, Ramp::c_grey + 1);
	for (int y = 12; y < 48; ++y)
	{
		// The body widens from a half-width of 10 at row 12 to 18 from row 20 down. Its left half
		// is 4 entries brighter in the player ramp.
		const int half = 10 + std::min(y - 12, 8);
		for (int x = 20 - half; x < 20 + half; ++x)
			image.Set(x, y, uint8_t(Ramp::c_player + 6 + (Noise(x, y, 31) % 3) + (x < 20 ? 4 : 0)));
	}
	return image;
}

Image MakeStatusBarPicture()
{
	// Lines 12-43: the bar; lines 44-75: the bar shown with the minimap.
	// Neither 0 nor 255 appears inside the bars: both renderers draw them opaque.
	Image image(320, 76, 0);
	for (int bar = 0; bar < 2; ++bar)
	{
		const int top = 12 + bar * 32;
		FillNoise(image, 0, top, 320, 32, Ramp::c_slate, 2, 4, unsigned(41 + bar));
		image.Bevel(0, top, 320, 32, Ramp::c_slate + 9, Ramp::c_slate + 1);
		const TextStyle label{Ramp::c_slate + 12, false, 1, Ramp::c_slate + 1};
		DrawText(image, 4, top + 12, "HP", label);
		if (bar == 0)
		{
			image.Bevel(105, top + 3, 34, 26, Ramp::c_slate + 1, Ramp::c_slate + 9);
			DrawText(image, 142, top + 12, "AMMO", label);
			DrawText(image, 230, top + 12, "ARMOR", label);
		}
		else
		{
			// The second bar has a differently placed box and a KEYS label instead of AMMO and
			// ARMOR.
			image.Bevel(108, top + 2, 44, 28, Ramp::c_slate + 1, Ramp::c_slate + 9);
			DrawText(image, 160, top + 12, "KEYS", label);
		}
	}
	return image;
}

Image MakeWeaponIconsPicture()
{
	// Eight 32 x 24 icons; the border pixel of each is not drawn.
	Image image(256, 24, Ramp::c_slate + 2);
	for (int w = 0; w < 8; ++w)
	{
		const int x = w * 32;
		image.Bevel(x, 0, 32, 24, Ramp::c_slate + 9, Ramp::c_slate + 1);
		// The barrel grows one pixel wider per icon, and each icon is labelled with its digit 0-7.
		image.FillRect(x + 4, 9, 18 + w, 5, uint8_t(Ramp::c_grey + 9));
		image.FillRect(x + 6, 13, 4, 7, uint8_t(Ramp::c_brown + 8));
		DrawText(image, x + 24, 2, std::string(1, char('0' + w)), TextStyle{Ramp::c_gold + 15, false, 1, 255});
	}
	return image;
}

} // namespace

Image MakeFontPicture()
{
	// 16 x 16 cells of 16 x 10; glyphs start at cell column 2, row 1.
	Image image(256, 160, c_transparent);
	const TextStyle style{Ramp::c_grey + 15, true, 1, Ramp::c_grey + 5};
	for (int code = 0; code < 256; ++code)
		DrawGlyph(image, (code & 15) * 16 + 2, (code >> 4) * 10 + 1, uint8_t(code), style);
	return image;
}

Image MakeDigitsPicture()
{
	// Two rows of ten 12 x 16 digits with one line between; index 0 is transparent.
	Image image(120, 33, 0);
	for (int row = 0; row < 2; ++row)
	{
		const uint8_t ramp = row == 0 ? Ramp::c_gold : Ramp::c_red;
		const TextStyle style{uint8_t(ramp + 15), true, 2, uint8_t(ramp + 3)};
		for (int digit = 0; digit < 10; ++digit)
			DrawGlyph(image, digit * 12 + 1, row * 17 + 1, uint8_t('0' + digit), style);
	}
	return image;
}

void AddInterfacePictures(ArchiveBuilder& archive)
{
	archive.Add("FONT256.CEL", EncodeCel(MakeFontPicture()));
	archive.Add("BFONT2.CEL", EncodeCel(MakeDigitsPicture()));
	archive.Add("STATUS2.CEL", EncodeCel(MakeStatusBarPicture()));
	archive.Add("WICONS.CEL", EncodeCel(MakeWeaponIconsPicture()));
	archive.Add("CONSOLE.CEL", EncodeCel(MakeConsolePicture()));
	archive.Add("BRIFBAR.CEL", EncodeCel(MakeBriefBarPicture()));
	archive.Add("GROUND.CEL", EncodeCel(MakeTile(Ramp::c_brown, 51)));
	archive.Add("M_TILE1.CEL", EncodeCel(MakeTile(Ramp::c_slate, 52)));
	archive.Add("COMMON/LOADING.CEL", EncodeCel(MakeLoadingPicture()));
	archive.Add("M_PAUSE.CEL", EncodeCel(MakePausePicture()));
	archive.Add("PTORS.CEL", EncodeCel(MakeTorsoPicture()));
	archive.Add("M_MAIN.CEL", EncodeCel(MakeMenuPicture({"NEW GAME", "NETWORK", "SAVE GAME", "LOAD GAME", "OPTIONS", "QUIT"})));
	archive.Add("M_NEW.CEL", EncodeCel(MakeMenuPicture({"EASY", "NORMAL", "HARD"})));
	archive.Add("M_NETWRK.CEL", EncodeCel(MakeMenuPicture({"CONNECT", "START SERVER", "PLAYER SETUP", "INTERNET"})));
}

} // namespace Varkhold::SampleData
