/*
 * Generates the level textures, sky, floor tiles, props and ambient sounds in code, so no drawn
 * source art is needed. Pictures start as palette-index noise over a colour ramp, then get joints,
 * bevels or patterns drawn on top. The noise depends only on coordinates and fixed seeds.
 * AddLevelArt encodes the pictures and stores them with the models and sounds.
 */
#include "sample_data/level_art.h"

#include "sample_data/archive_builder.h"
#include "sample_data/object_models.h"
#include "sample_data/palette_art.h"
#include "sample_data/sound_files.h"

#include <algorithm>
#include <cmath>

namespace Varkhold::SampleData
{

namespace
{

// Mixes the coordinates and the seed into one 32-bit hash and returns its top byte; the same
// inputs always give the same byte.
uint8_t Grain(int x, int y, unsigned seed)
{
	uint32_t h = uint32_t(x) * 0x9E3779B1u + uint32_t(y) * 0x85EBCA77u + seed * 0xC2B2AE3Du;
	h ^= h >> 16;
	h *= 0x7FEB352Du;
	return uint8_t(h >> 24);
}

// Each pixel becomes ramp + low plus a value below range. For example, stone uses low 5 and range
// 4, giving ramp shades 5 to 8.
void Noise(Image& image, uint8_t ramp, int low, int range, unsigned seed)
{
	for (int y = 0; y < image.height; ++y)
		for (int x = 0; x < image.width; ++x)
			image.Set(x, y, uint8_t(ramp + low + Grain(x, y, seed) % unsigned(range)));
}

} // namespace

Image MakeWallTexture(WallLook look)
{
	Image image(128, 128, 0);
	switch (look)
	{
	case WallLook::stone:
		Noise(image, Ramp::c_slate, 5, 4, 1);
		// Mortar lines are 2 pixels thick, every 32 rows. Vertical joints fall every 64 columns
		// and shift by 32 on alternate courses: x 0 and 64 in the first, 32 and 96 in the second.
		for (int y = 0; y < 128; y += 32)
			image.FillRect(0, y, 128, 2, Ramp::c_slate + 2);
		for (int y = 0; y < 128; y += 32)
			for (int x = (y / 32 % 2) * 32; x < 128; x += 64)
				image.FillRect(x, y, 2, 32, Ramp::c_slate + 2);
		break;
	case WallLook::brick:
		// Bricks are 16 rows high and 32 wide, with joints shifted by 16 on every other course.
		Noise(image, Ramp::c_red, 6, 3, 2);
		for (int y = 0; y < 128; y += 16)
		{
			image.FillRect(0, y, 128, 2, Ramp::c_grey + 6);
			for (int x = (y / 16 % 2) * 16; x < 128; x += 32)
				image.FillRect(x, y, 2, 16, Ramp::c_grey + 6);
		}
		break;
	case WallLook::panel:
		Noise(image, Ramp::c_blue, 4, 3, 3);
		// Four panels 28 pixels wide start 2 pixels into each 32-column strip, which leaves
		// 4-pixel gaps.
		for (int i = 0; i < 4; ++i)
			image.Bevel(i * 32 + 2, 4, 28, 120, Ramp::c_blue + 11, Ramp::c_blue + 1);
		break;
	case WallLook::grate:
		// Starts fully transparent so only the bars are opaque; the horizontal bars are drawn
		// second and so take the crossings.
		image = Image(128, 128, c_transparent);
		for (int i = 0; i < 128; i += 16)
		{
			image.FillRect(i, 0, 4, 128, Ramp::c_grey + 7);
			image.FillRect(0, i, 128, 4, Ramp::c_grey + 9);
		}
		break;
	case WallLook::door:
		Noise(image, Ramp::c_brown, 6, 3, 4);
		image.Bevel(0, 0, 128, 128, Ramp::c_brown + 12, Ramp::c_brown + 2);
		image.FillRect(60, 0, 8, 128, Ramp::c_brown + 3);
		image.FillRect(8, 56, 16, 16, Ramp::c_red + 12); // the red lock plate
		break;
	case WallLook::slab:
		Noise(image, Ramp::c_olive, 5, 3, 5);
		image.Bevel(4, 4, 120, 120, Ramp::c_olive + 10, Ramp::c_olive + 2);
		break;
	case WallLook::target:
		Noise(image, Ramp::c_slate, 5, 3, 6);
		for (int y = 0; y < 128; ++y)
			for (int x = 0; x < 128; ++x)
			{
				// Distance from the centre in 10-pixel bands. Bands 0 to 4 (radius under 50)
				// alternate between red and light, and the corners keep the stone noise.
				const int ring = int(std::hypot(float(x) - 63.5f, float(y) - 63.5f)) / 10;
				if (ring < 5)
					image.Set(x, y, uint8_t(ring % 2 == 0 ? Ramp::c_red + 12 : Ramp::c_light + 14));
			}
		break;
	}
	return image;
}

Image MakeSkyPicture()
{
	// Soft bands of cloud over a blue gradient; periodic across, as the sky repeats around the view.
	constexpr float c_turn = 6.2831853f / 256.0f;
	Image image(256, 128, 0);
	for (int y = 0; y < 128; ++y)
		for (int x = 0; x < 256; ++x)
		{
			// One full turn across 256 columns, with whole-number x frequencies (3, 7, 13), makes
			// column 256 equal column 0, so the picture wraps without a seam.
			const float fx = float(x) * c_turn, fy = float(y) / 128.0f;
			const float cloud = std::sin(fx * 3.0f + fy * 9.0f) + 0.6f * std::sin(fx * 7.0f - fy * 13.0f + 1.0f) +
				0.3f * std::sin(fx * 13.0f + fy * 31.0f);
			// The blue shade runs from 4 on the top row to 13 on the bottom row (127 * 10 / 128 =
			// 9).
			const int sky = 4 + y * 10 / 128;
			// The three waves sum to at most 1.9, so cloud shades run from light 9 up to light 15.
			if (cloud > 0.9f)
				image.Set(x, y, uint8_t(Ramp::c_light + std::min(15, 9 + int((cloud - 0.9f) * 6.0f))));
			else
				image.Set(x, y, uint8_t(Ramp::c_blue + sky));
		}
	return image;
}

std::vector<uint8_t> MakeFloorTexture(unsigned look)
{
	Image image(64, 64, 0);
	const uint8_t ramps[] = {Ramp::c_slate, Ramp::c_brown, Ramp::c_grey, Ramp::c_olive, Ramp::c_teal, Ramp::c_green};
	// Looks cycle through six ramps. Look 7, for instance, takes brown and, being odd, gets
	// 16-pixel tiles.
	const uint8_t ramp = ramps[look % std::size(ramps)];
	Noise(image, ramp, 4, 4, 10 + look);
	const int tile = look % 2 == 0 ? 32 : 16;
	for (int i = 0; i < 64; i += tile)
	{
		image.FillRect(0, i, 64, 1, uint8_t(ramp + 2));
		image.FillRect(i, 0, 1, 64, uint8_t(ramp + 2));
	}
	// Returns the bare 64 x 64 pixels, with no CEL header.
	return image.pixels;
}

void AddLevelArt(ArchiveBuilder& archive)
{
	archive.Add("GFX/STONE.CEL", EncodeCel(MakeWallTexture(WallLook::stone)));
	archive.Add("GFX/BRICK.CEL", EncodeCel(MakeWallTexture(WallLook::brick)));
	archive.Add("GFX/PANEL.CEL", EncodeCel(MakeWallTexture(WallLook::panel)));
	archive.Add("GFX/GRATE.CEL", EncodeCel(MakeWallTexture(WallLook::grate)));
	archive.Add("GFX/DOOR.CEL", EncodeCel(MakeWallTexture(WallLook::door)));
	archive.Add("GFX/SLAB.CEL", EncodeCel(MakeWallTexture(WallLook::slab)));
	archive.Add("GFX/TARGET.CEL", EncodeCel(MakeWallTexture(WallLook::target)));
	archive.Add("COMMON/SKY1.CEL", EncodeCel(MakeSkyPicture()));

	// Only the last path component is stored, so "3D/" and "ANI/" separate nothing; these names
	// must not clash with files stored by other helpers.
	auto add = [&](const char* name, const char* animation, ModelFiles files) {
		archive.Add(std::string("3D/") + name, std::move(files.model));
		if (animation[0] != 0)
			archive.Add(std::string("ANI/") + animation, std::move(files.animation));
	};
	add("COLUMN.3O", "", MakeBoxModel(0.25f, 0.25f, 2.0f, 0, {Ramp::c_slate, Ramp::c_grey}, 401, 0));
	add("CRATE.3O", "", MakeBoxModel(0.25f, 0.25f, 0.5f, 0, {Ramp::c_brown, Ramp::c_olive}, 402, 0));
	add("CRATEBRK.3O", "", MakeBoxModel(0.28f, 0.28f, 0.08f, 0, {Ramp::c_brown, Ramp::c_brown}, 403, 0));
	add("SWITCH.3O", "SWITCH.ANI", MakeSwitchModel());
	add("REDKEY.3O", "KEYSPIN.ANI", MakeBoxModel(0.06f, 0.02f, 0.12f, 0.3f, {Ramp::c_red, Ramp::c_gold}, 404, 8));
	add("LAMP.3O", "LAMP.ANI", MakeBoxModel(0.08f, 0.08f, 0.6f, 0, {Ramp::c_grey, Ramp::c_light}, 405, 4));
	add("TORCHPOL.3O", "", MakeBoxModel(0.02f, 0.02f, 0.7f, 0, {Ramp::c_brown, Ramp::c_grey}, 407, 0));
	add("FAN.3O", "FAN.ANI", MakeBoxModel(0.4f, 0.05f, 0.05f, 1.9f, {Ramp::c_grey, Ramp::c_slate}, 406, 8));

	archive.Add("DOOROPEN.RAW", EncodeRawSound({90, 140, 0.5f, 0.6f, 501}));
	archive.Add("SWITCH.RAW", EncodeRawSound({1200, 900, 0.2f, 0.08f, 502}));
	archive.Add("CRATEBRK.RAW", EncodeRawSound({250, 80, 0.85f, 0.3f, 503}));
	archive.Add("HUM.RAW", EncodeRawSound({60, 60, 0.05f, 1.0f, 504}));
	archive.Add("WIND.RAW", EncodeRawSound({200, 180, 0.9f, 1.0f, 505}));
}

} // namespace Varkhold::SampleData
