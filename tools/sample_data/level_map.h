#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Varkhold::SampleData
{

constexpr int c_map_size = 64;
constexpr uint8_t c_no_surface = 63; // floor or ceiling number of a cell without that surface

// The binary layers of one level: the MAP file (cells, light, sound layers,
// lights and monsters) and the FLOORS file. Walls, items and models each take
// one cell record; coordinates are in cells.
class LevelMap
{
public:
	struct Light
	{
		float x, y, inner, outer;
		uint16_t power, level;
	};

	LevelMap();

	// A wall stored in the given cell; false when the cell is taken.
	bool WallInCell(int cell_x, int cell_y, float x0, float y0, float x1, float y1, uint8_t texture);
	// A wall stored in a free cell next to it (the cell only matters for links and procedures).
	bool Wall(float x0, float y0, float x1, float y1, uint8_t texture);
	// The walls of a rectangular room, facing inwards, in unit pieces; openings
	// are unit pieces left out: given by the cell inside the room next to them.
	bool Room(int x0, int y0, int x1, int y1, uint8_t texture, const std::vector<std::array<int, 2>>& openings = {});

	bool Item(int cell_x, int cell_y, uint8_t item_id, uint8_t difficulty = 7, uint8_t angle_code = 0);
	bool Model(int cell_x, int cell_y, uint8_t model_id, uint8_t difficulty = 7, uint8_t angle_code = 0);
	void Monster(float x, float y, uint8_t monster_id, uint8_t angle_code, uint8_t difficulty);
	void PlayerStart(float x, float y, uint8_t angle_code, uint8_t number);
	void AddLight(const Light& light);

	// Inclusive cell rectangles.
	void Surfaces(int x0, int y0, int x1, int y1, uint8_t floor, uint8_t ceiling);
	void Ceiling(int x0, int y0, int x1, int y1, uint8_t ceiling);
	void AmbientSound(int x0, int y0, int x1, int y1, uint8_t sound);
	void SetBaseLight(int level) { base_light_ = level; }

	void SetFloorTexture(unsigned number, std::vector<uint8_t> pixels); // 64 x 64

	std::vector<uint8_t> EncodeMap() const;
	std::vector<uint8_t> EncodeFloors() const;

	// Placements that did not fit; the writer's own tests check there are none.
	bool HasErrors() const { return !errors_.empty(); }
	const std::vector<std::string>& Errors() const { return errors_; }

private:
	struct Cell
	{
		uint8_t code = 0;
		uint8_t span = 0;
		uint8_t angle = 0;
		uint16_t a = 0, b = 0, c = 0, d = 0; // wall ends, or x, y
		uint8_t difficulty = 0;
		bool wall = false;
	};
	struct Placement
	{
		float x, y;
		uint8_t code, angle, difficulty;
	};

	Cell* FreeCell(int x, int y);
	int LightAt(float x, float y) const;
	uint8_t LightByte(float x, float y) const;

	std::vector<Cell> cells_;
	std::vector<uint8_t> floors_, ceilings_, ambient_sounds_;
	std::vector<Light> lights_;
	std::vector<Placement> monsters_;
	std::vector<std::vector<uint8_t>> floor_textures_;
	int base_light_ = 90;
	std::vector<std::string> errors_;
};

} // namespace Varkhold::SampleData
