/*
 * Builds the binary MAP and FLOORS files of one level from placements given in cell coordinates.
 * Walls, items and models each claim one of the 64 x 64 cell records through FreeCell. Monsters,
 * player starts and lights go into lists of their own, and floors, ceilings and sounds go into
 * per-cell byte layers. Nothing is written until EncodeMap, which works out every light byte from
 * the base light and the light list as they stand then, so all lights should be added before
 * encoding. A failed placement only adds a message to errors_ and returns false.
 */
#include "sample_data/level_map.h"

#include "sample_data/byte_writer.h"

#include <algorithm>
#include <cmath>

namespace Varkhold::SampleData
{

namespace
{

// There are 4096 cells. Each layer below holds one byte per cell, except the cell records, which
// take 11 bytes each, so 0x18001 plus 11 x 4096 ends exactly at the ceilings offset.
constexpr size_t c_cells = size_t(c_map_size) * size_t(c_map_size);
constexpr size_t c_wall_lights_offset = 65535;
constexpr size_t c_cells_offset = 0x18001;
constexpr size_t c_ceilings_offset = 0x23001;
constexpr size_t c_floors_offset = 0x24001;
constexpr size_t c_ambient_light_offset = 0x25001;
constexpr size_t c_ambient_sound_offset = 0x26001;
constexpr size_t c_lights_offset = 0x27001;
constexpr size_t c_floor_texture_stride = 5504;

// Converts cell units to 1/256 of a cell, rounded and clamped to 0..65535: 3.5 becomes 896 and
// negatives become 0.
uint16_t Fine(float cells)
{
	return uint16_t(std::clamp(std::lround(cells * 256.0f), 0l, 65535l));
}

// The file layers run x-major, so cell (x, y) is byte x * 64 + y; the in-memory vectors run
// y-major (see MemoryIndex).
size_t FileIndex(int x, int y)
{
	return size_t(x) * c_map_size + size_t(y);
}

size_t MemoryIndex(int x, int y)
{
	return size_t(x) + size_t(y) * c_map_size;
}

} // namespace

LevelMap::LevelMap()
	: cells_(c_cells), floors_(c_cells, c_no_surface), ceilings_(c_cells, c_no_surface), ambient_sounds_(c_cells, 0), floor_textures_(64)
{
}

LevelMap::Cell* LevelMap::FreeCell(int x, int y)
{
	if (x < 0 || y < 0 || x >= c_map_size || y >= c_map_size)
		return nullptr;
	Cell& cell = cells_[MemoryIndex(x, y)];
	return cell.code == 0 ? &cell : nullptr;
}

bool LevelMap::WallInCell(int cell_x, int cell_y, float x0, float y0, float x1, float y1, uint8_t texture)
{
	Cell* cell = FreeCell(cell_x, cell_y);
	// A wall code must be in 1..127, because 0 marks a free cell and items and models use
	// 131..226.
	if (cell == nullptr || texture == 0 || texture > 127)
	{
		errors_.push_back("wall in cell " + std::to_string(cell_x) + " " + std::to_string(cell_y));
		return false;
	}
	*cell = Cell{texture, 128, 0, Fine(x0), Fine(y0), Fine(x1), Fine(y1), 0, true};
	return true;
}

// Tries up to 12 candidate cells. For rings 0 to 2 it steps out by half a cell plus the ring
// number along the perpendicular, on each side, then by half-piece steps toward the second end.
// Wall(11, 5, 10, 5) tries (10, 5) first, then (10, 4).
bool LevelMap::Wall(float x0, float y0, float x1, float y1, uint8_t texture)
{
	// The cells on either side of the piece's middle first, then further out.
	const float mx = (x0 + x1) * 0.5f, my = (y0 + y1) * 0.5f;
	const float nx = (y1 - y0) * 0.5f, ny = (x0 - x1) * 0.5f;
	for (int ring = 0; ring < 3; ++ring)
		for (int side = 1; side >= -1; side -= 2) // behind the wall first
			for (int step = 0; step <= ring; ++step)
			{
				const int x = int(std::floor(mx - nx * float(side) * (0.5f + float(ring)) + (x1 - x0) * 0.5f * float(step)));
				const int y = int(std::floor(my - ny * float(side) * (0.5f + float(ring)) + (y1 - y0) * 0.5f * float(step)));
				// Stored second end first: a level wall shows its face on the left
				// of its first-to-second direction, and builders give the face on their right.
				if (FreeCell(x, y) != nullptr)
					return WallInCell(x, y, x1, y1, x0, y0, texture);
			}
	errors_.push_back("no cell for a wall at " + std::to_string(mx) + " " + std::to_string(my));
	return false;
}

bool LevelMap::Room(int x0, int y0, int x1, int y1, uint8_t texture, const std::vector<std::array<int, 2>>& openings)
{
	// An opening names the room cell inside the gap, so listing a corner cell drops both of its
	// outer edges.
	auto open = [&](int x, int y) { return std::find(openings.begin(), openings.end(), std::array<int, 2>{x, y}) != openings.end(); };
	bool ok = true;
	// Clockwise as seen from above, so every piece's front (right-hand) side is inside.
	for (int x = x0; x < x1; ++x)
	{
		// The bottom edge is tested against the last row y1 - 1 but drawn on line y1, and the
		// right edge likewise against x1 - 1 on line x1.
		if (!open(x, y0))
			ok &= Wall(float(x + 1), float(y0), float(x), float(y0), texture);
		if (!open(x, y1 - 1))
			ok &= Wall(float(x), float(y1), float(x + 1), float(y1), texture);
	}
	for (int y = y0; y < y1; ++y)
	{
		if (!open(x0, y))
			ok &= Wall(float(x0), float(y), float(x0), float(y + 1), texture);
		if (!open(x1 - 1, y))
			ok &= Wall(float(x1), float(y + 1), float(x1), float(y), texture);
	}
	return ok;
}

bool LevelMap::Item(int cell_x, int cell_y, uint8_t item_id, uint8_t difficulty, uint8_t angle_code)
{
	Cell* cell = FreeCell(cell_x, cell_y);
	// Item ids 0..31 become codes 131..162 placed at the cell centre, so cell (5, 8) stores 1408
	// and 2176.
	if (cell == nullptr || item_id > 31)
	{
		errors_.push_back("item in cell " + std::to_string(cell_x) + " " + std::to_string(cell_y));
		return false;
	}
	*cell = Cell{uint8_t(131 + item_id), 0, angle_code, Fine(float(cell_x) + 0.5f), Fine(float(cell_y) + 0.5f), 0, 0, difficulty, false};
	return true;
}

bool LevelMap::Model(int cell_x, int cell_y, uint8_t model_id, uint8_t difficulty, uint8_t angle_code)
{
	Cell* cell = FreeCell(cell_x, cell_y);
	if (cell == nullptr || model_id > 63)
	{
		errors_.push_back("model in cell " + std::to_string(cell_x) + " " + std::to_string(cell_y));
		return false;
	}
	*cell = Cell{uint8_t(163 + model_id), 0, angle_code, Fine(float(cell_x) + 0.5f), Fine(float(cell_y) + 0.5f), 0, 0, difficulty, false};
	return true;
}

void LevelMap::Monster(float x, float y, uint8_t monster_id, uint8_t angle_code, uint8_t difficulty)
{
	monsters_.push_back(Placement{x, y, uint8_t(100 + monster_id), angle_code, difficulty});
}

void LevelMap::PlayerStart(float x, float y, uint8_t angle_code, uint8_t number)
{
	// A player start shares the monster list under code 100 and keeps its number in the difficulty
	// byte.
	monsters_.push_back(Placement{x, y, 100, angle_code, number});
}

void LevelMap::AddLight(const Light& light)
{
	lights_.push_back(light);
}

// There is no bounds check here or in the two fills below: both corners must lie within 0..63.
void LevelMap::Surfaces(int x0, int y0, int x1, int y1, uint8_t floor, uint8_t ceiling)
{
	for (int y = y0; y <= y1; ++y)
		for (int x = x0; x <= x1; ++x)
		{
			floors_[MemoryIndex(x, y)] = floor;
			ceilings_[MemoryIndex(x, y)] = ceiling;
		}
}

void LevelMap::Ceiling(int x0, int y0, int x1, int y1, uint8_t ceiling)
{
	for (int y = y0; y <= y1; ++y)
		for (int x = x0; x <= x1; ++x)
			ceilings_[MemoryIndex(x, y)] = ceiling;
}

void LevelMap::AmbientSound(int x0, int y0, int x1, int y1, uint8_t sound)
{
	for (int y = y0; y <= y1; ++y)
		for (int x = x0; x <= x1; ++x)
			ambient_sounds_[MemoryIndex(x, y)] = sound;
}

void LevelMap::SetFloorTexture(unsigned number, std::vector<uint8_t> pixels)
{
	// Slot numbers of 64 or more, and pixel counts other than 4096, are ignored without an error.
	if (number < floor_textures_.size() && pixels.size() == 64 * 64)
		floor_textures_[number] = std::move(pixels);
}

// Each light adds its full power within inner, falling linearly to 0 at outer. With base 90 and a
// power-120 light (inner 1, outer 5) at distance 3, the result is 90 + 60 = 150.
int LevelMap::LightAt(float x, float y) const
{
	float level = float(base_light_);
	for (const Light& light : lights_)
	{
		const float d = std::hypot(x - light.x, y - light.y);
		if (d >= light.outer)
			continue;
		const float k = d <= light.inner ? 1.0f : (light.outer - d) / (light.outer - light.inner);
		level += float(light.power) * k;
	}
	return std::clamp(int(level), 0, 255);
}

// The engine lights a texel with NOT (6 x byte): 0 is the brightest, 42 nearly black.
uint8_t LevelMap::LightByte(float x, float y) const
{
	// Light 150 gives (105 + 3) / 6 = 18 and light 255 gives 0; light 0 would give 43 and is
	// clamped to 42.
	return uint8_t(std::clamp((255 - LightAt(x, y) + 3) / 6, 0, 42));
}

std::vector<uint8_t> LevelMap::EncodeMap() const
{
	ByteWriter out(c_lights_offset);
	// Builds a 256 x 256 grid of quarter-cell samples, each taken at the centre of its quarter
	// cell. Byte r * 256 + c holds row r (y) and column c (x); column 0 is never written. Sample r
	// 8, c 12 reads the light at (3.125, 2.125).
	for (int r = 0; r < 256; ++r)
		for (int c = 1; c < 256; ++c)
			out.PutU8(size_t(r) * 256 + size_t(c), LightByte(float(c) / 4.0f + 0.125f, float(r) / 4.0f + 0.125f));
	for (int y = 0; y < c_map_size; ++y)
		for (int x = 0; x < c_map_size; ++x)
		{
			const Cell& cell = cells_[MemoryIndex(x, y)];
			// Each record is 11 bytes: code, span, angle, a and b. Walls add c and d at bytes
			// 7..10; other cells put their difficulty at byte 7.
			const size_t record = c_cells_offset + 11 * FileIndex(x, y);
			out.PutU8(record + 0, cell.code);
			out.PutU8(record + 1, cell.span);
			out.PutU8(record + 2, cell.angle);
			out.PutU16(record + 3, cell.a);
			out.PutU16(record + 5, cell.b);
			if (cell.wall)
			{
				out.PutU16(record + 7, cell.c);
				out.PutU16(record + 9, cell.d);
				// Eight light samples along the wall, a little in front of it.
				const float x0 = cell.a / 256.0f, y0 = cell.b / 256.0f, x1 = cell.c / 256.0f, y1 = cell.d / 256.0f;
				const float length = std::max(std::hypot(x1 - x0, y1 - y0), 0.001f);
				const float nx = (y1 - y0) / length * 0.1f, ny = (x0 - x1) / length * 0.1f;
				for (int j = 0; j < 8; ++j)
				{
					// Samples are taken at 1/16, 3/16 ... 15/16 of the way from the first stored
					// end. This block is indexed in memory order, unlike the file layers.
					const float t = (float(j) + 0.5f) / 8.0f;
					out.PutU8(c_wall_lights_offset + 8 * MemoryIndex(x, y) + size_t(j), LightByte(x0 + (x1 - x0) * t + nx, y0 + (y1 - y0) * t + ny));
				}
			}
			else
				out.PutU8(record + 7, cell.difficulty);
			const size_t file = FileIndex(x, y), memory = MemoryIndex(x, y);
			out.PutU8(c_ceilings_offset + file, ceilings_[memory]);
			out.PutU8(c_floors_offset + file, floors_[memory]);
			const bool inside = floors_[memory] != c_no_surface;
			// A cell with a floor gets 18 minus its light / 12, floored at 0, so light 150 gives
			// 6; a cell without a floor always gets 18.
			out.PutU8(c_ambient_light_offset + file, uint8_t(inside ? 18 - std::min(18, LightAt(float(x) + 0.5f, float(y) + 0.5f) / 12) : 18));
			out.PutU8(c_ambient_sound_offset + file, ambient_sounds_[memory]);
		}
	// The fixed layers end exactly at c_lights_offset. The light count follows, then six 16-bit
	// fields per light.
	out.U16(uint16_t(lights_.size()));
	for (const Light& light : lights_)
	{
		out.U16(Fine(light.x));
		out.U16(Fine(light.y));
		out.U16(light.power);
		out.U16(Fine(light.inner));
		out.U16(Fine(light.outer));
		out.U16(light.level);
	}
	out.U16(uint16_t(monsters_.size()));
	// Each placement takes eight bytes: x and y in 1/256 cells, code, a zero byte, angle and
	// difficulty.
	for (const Placement& monster : monsters_)
	{
		out.U16(Fine(monster.x));
		out.U16(Fine(monster.y));
		out.U8(monster.code);
		out.U8(0);
		out.U8(monster.angle);
		out.U8(monster.difficulty);
	}
	return out.Take();
}

std::vector<uint8_t> LevelMap::EncodeFloors() const
{
	// Sized to hold slot 63's 4096 bytes. The 64 bytes before slot 0 and the 1408 bytes after each
	// texture are not written here.
	ByteWriter out(64 + c_floor_texture_stride * 63 + 64 * 64);
	for (size_t t = 0; t < floor_textures_.size(); ++t)
		if (!floor_textures_[t].empty())
			out.PutBytes(64 + c_floor_texture_stride * t, floor_textures_[t]);
	return out.Take();
}

} // namespace Varkhold::SampleData
