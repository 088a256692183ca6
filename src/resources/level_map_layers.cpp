// The MAP file (cells, light and sound layers, lights, monsters) and the FLOORS file.

#include "resources/map_loader.h"

#include "common/binary_reader.h"
#include "common/log.h"

#include <algorithm>
#include <cmath>

namespace Varkhold
{

namespace
{

// The map is c_size by c_size cells, c_size * c_size entries in every per-cell layer.
constexpr uint32_t c_size = MapData::c_size;
constexpr size_t c_cells_count = size_t(c_size) * c_size;
constexpr size_t c_wall_lights_offset = 65535;
constexpr size_t c_cells_offset = 0x18001;
constexpr size_t c_cell_record_size = 11;
constexpr size_t c_ceilings_offset = 0x23001;
constexpr size_t c_floors_offset = 0x24001;
constexpr size_t c_ambient_light_offset = 0x25001;
constexpr size_t c_ambient_sound_offset = 0x26001;
constexpr size_t c_lights_offset = 0x27001;
constexpr size_t c_light_record_size = 12;
constexpr size_t c_monster_record_size = 8;
constexpr size_t c_floor_texture_stride = 5504;
constexpr size_t c_floor_texture_bytes = size_t(MapData::c_floor_texture_size) * MapData::c_floor_texture_size;
// A 64-byte header, then textures every c_floor_texture_stride bytes; the last one needs only its
// own bytes, not a full stride.
constexpr size_t c_floors_file_size = 64 + c_floor_texture_stride * (MapData::c_floors_textures_count - 1) + c_floor_texture_bytes;
constexpr float c_pi = 3.14159265358979f;

// Cell codes 131 to 162 are items with ids 0 to 31, and 163 to 226 static models with ids 0 to 63.
constexpr uint8_t c_first_item_code = 131;
constexpr uint8_t c_last_item_code = 162;
constexpr uint8_t c_first_model_code = 163;
constexpr uint8_t c_last_model_code = 226;

using DynamicCells = std::vector<bool>;

size_t FileIndex(uint32_t x, uint32_t y)
{
	// The file stores cells x-major; for x 1, y 2 this gives 66.
	return size_t(x) * c_size + y;
}

size_t MemoryIndex(uint32_t x, uint32_t y)
{
	// Memory is y-major; for x 1, y 2 this gives 129, so every layer copied from the file is
	// transposed.
	return size_t(x) + size_t(y) * c_size;
}

// Light bytes of the file: 0 is the brightest.
uint8_t LightLevel(uint8_t file_byte)
{
	// 255 minus six times the byte, modulo 256: 0 gives 255 and 10 gives 195.
	return uint8_t(~(file_byte * 6));
}

float AngleFromCode(uint8_t code)
{
	// Only the low three bits matter, in steps of pi/4 starting at pi: code 2 gives 3pi/2 and code
	// 10 gives the same.
	return float(code % 8) * (c_pi / 4.0f) + c_pi;
}

bool IsMovingCommand(MapData::Procedure::ActionCommandId id)
{
	using Id = MapData::Procedure::ActionCommandId;
	return id == Id::Move || id == Id::XMove || id == Id::YMove || id == Id::Rotate || id == Id::Up || id == Id::Change;
}

// A float that truncates to a cell coordinate 0 to 63.
bool ToCell(float value, uint32_t& cell)
{
	// Accepts -1 < value < c_size; int truncates toward zero, so -0.5 gives cell 0 and 63.9 gives
	// 63, and NaN is rejected.
	if (!(value > -1.0f && value < float(c_size)))
		return false;
	cell = uint32_t(int(value));
	return true;
}

DynamicCells FindDynamicCells(const MapData& map)
{
	// One flag per cell, indexed by MemoryIndex; a cell is dynamic when any moving command has its
	// first two arguments inside it.
	DynamicCells cells(c_cells_count, false);
	for (const MapData::Procedure& procedure : map.procedures)
		for (const MapData::Procedure::ActionCommand& command : procedure.action_commands)
		{
			uint32_t x = 0, y = 0;
			if (IsMovingCommand(command.id) && ToCell(command.args[0], x) && ToCell(command.args[1], y))
				cells[MemoryIndex(x, y)] = true;
		}
	return cells;
}

void LoadLightmap(std::span<const uint8_t> file, MapData& map)
{
	for (uint32_t r = 0; r < MapData::c_lightmap_size; ++r)
		for (uint32_t c = 1; c < MapData::c_lightmap_size; ++c)
		{
			// The same index is used for the file and the lightmap, so this layer is not
			// transposed.
			const size_t index = size_t(r) * MapData::c_lightmap_size + c;
			map.lightmap[index] = LightLevel(file[index]);
		}
}

void LoadWall(std::span<const uint8_t> record, uint32_t x, uint32_t y, std::span<const uint8_t> file, bool dynamic, MapData& map)
{
	BinaryReader reader(record);
	const uint8_t code = reader.U8();
	// Record layout: code, texture span, one skipped byte, then the two end points as four 16-bit
	// values in units of 1/256 cell.
	const uint8_t span = reader.U8();
	reader.Skip(1);
	MapData::Wall wall{};
	wall.x0 = float(reader.U16()) / 256.0f;
	wall.y0 = float(reader.U16()) / 256.0f;
	wall.x1 = float(reader.U16()) / 256.0f;
	wall.y1 = float(reader.U16()) / 256.0f;
	// LoadCells calls this only when the span byte is 64 or 128, giving 0.5 or 1.0.
	wall.texture_span = float(span) / 128.0f;
	wall.texture_id = code;
	// Eight light bytes per cell, indexed by MemoryIndex rather than FileIndex.
	const size_t lights = c_wall_lights_offset + 8 * MemoryIndex(x, y);
	for (size_t j = 0; j < 8; ++j)
		wall.lights[j] = LightLevel(file[lights + j]);
	std::vector<MapData::Wall>& walls = dynamic ? map.dynamic_walls : map.static_walls;
	// The index is taken before push_back, so it is the wall's position in the vector it is added
	// to.
	map.map_index[MemoryIndex(x, y)] =
		MapData::IndexElement::Make(dynamic ? MapData::IndexElement::DynamicWall : MapData::IndexElement::StaticWall, uint32_t(walls.size()));
	walls.push_back(wall);
}

template <typename Object>
Object ReadObject(std::span<const uint8_t> record)
{
	BinaryReader reader(record);
	// Skips the code and the next byte; then angle code, x and y in 1/256 cell, and difficulty
	// flags.
	reader.Skip(2);
	Object object{};
	object.angle = AngleFromCode(reader.U8());
	object.x = float(reader.U16()) / 256.0f;
	object.y = float(reader.U16()) / 256.0f;
	object.difficulty_flags = reader.U8();
	return object;
}

void LoadCells(std::span<const uint8_t> file, const DynamicCells& dynamic, MapData& map)
{
	for (uint32_t x = 0; x < c_size; ++x)
		for (uint32_t y = 0; y < c_size; ++y)
		{
			// Cell records are c_cell_record_size bytes in file order; they end where the ceiling
			// layer begins.
			const std::span<const uint8_t> record = file.subspan(c_cells_offset + c_cell_record_size * FileIndex(x, y), c_cell_record_size);
			const uint8_t code = record[0];
			const size_t cell = MemoryIndex(x, y);
			// Codes 0, 128 to 130 and 227 and above add nothing and leave the cell's index element
			// empty.
			if (code >= 1 && code <= 127)
			{
				if (record[1] == 64 || record[1] == 128)
					LoadWall(record, x, y, file, dynamic[cell], map);
			}
			else if (code >= c_first_item_code && code <= c_last_item_code)
			{
				MapData::Item item = ReadObject<MapData::Item>(record);
				item.item_id = uint8_t(code - c_first_item_code);
				map.map_index[cell] = MapData::IndexElement::Make(MapData::IndexElement::Item, uint32_t(map.items.size()));
				map.items.push_back(item);
			}
			else if (code >= c_first_model_code && code <= c_last_model_code)
			{
				MapData::StaticModel model = ReadObject<MapData::StaticModel>(record);
				model.model_id = uint8_t(code - c_first_model_code);
				// Set when a moving command targets this cell, as found by FindDynamicCells.
				model.is_dynamic = dynamic[cell] ? 1 : 0;
				map.map_index[cell] = MapData::IndexElement::Make(MapData::IndexElement::StaticModel, uint32_t(map.static_models.size()));
				map.static_models.push_back(model);
			}
		}
}

void LoadLayers(std::span<const uint8_t> file, MapData& map)
{
	for (uint32_t x = 0; x < c_size; ++x)
		for (uint32_t y = 0; y < c_size; ++y)
		{
			const size_t from = FileIndex(x, y), to = MemoryIndex(x, y);
			map.floor_textures[to] = file[c_floors_offset + from];
			map.ceiling_textures[to] = file[c_ceilings_offset + from];
			// Stored scaled by six: byte 0 gives 108, byte 15 gives 18, and 18 or more gives 0.
			const int ambient = 18 - int(file[c_ambient_light_offset + from]);
			map.ambient_lightmap[to] = uint8_t(ambient > 0 ? ambient * 6 : 0);
			map.ambient_sound_map[to] = file[c_ambient_sound_offset + from];
		}
}

// Lights and monsters; false when their counts run past the file's end.
bool LoadLightsAndMonsters(std::span<const uint8_t> file, MapData& map)
{
	// Reads start at c_lights_offset; LoadMapLayers has already checked the file reaches the
	// lights count.
	BinaryReader reader(file, c_lights_offset);
	const uint16_t lights_count = reader.U16();
	// The whole light table is checked before any record is read, so a large count cannot read
	// past the file.
	if (!reader.CanRead(size_t(lights_count) * c_light_record_size))
		return false;
	map.lights.reserve(lights_count);
	for (uint16_t i = 0; i < lights_count; ++i)
	{
		MapData::Light light{};
		light.x = float(reader.U16()) / 256.0f;
		light.y = float(reader.U16()) / 256.0f;
		light.power = float(reader.U16());
		const float inner = float(reader.U16()) / 256.0f;
		const float outer = float(reader.U16()) / 256.0f;
		// 128 minus the stored value, so 0 means the brightest level 128.
		light.max_light_level = 128.0f - float(reader.U16());
		light.outer_radius = outer + 0.25f;
		// Example: inner 512 and outer 768 give inner 2.0 and outer 3.25; an inner not below the
		// outer becomes 0.
		light.inner_radius = outer > inner ? inner : 0.0f;
		map.lights.push_back(light);
	}
	const uint16_t monsters_count = reader.U16();
	// Ok() catches a failed read of the monsters count itself.
	if (!reader.Ok() || !reader.CanRead(size_t(monsters_count) * c_monster_record_size))
		return false;
	map.monsters.reserve(monsters_count);
	for (uint16_t i = 0; i < monsters_count; ++i)
	{
		MapData::Monster monster{};
		monster.x = float(reader.U16()) / 256.0f;
		monster.y = float(reader.U16()) / 256.0f;
		// The file's kind byte minus 100, modulo 256, so 101 gives id 1.
		monster.monster_id = uint8_t(reader.U8() - 100);
		reader.Skip(1);
		monster.angle = AngleFromCode(reader.U8());
		monster.difficulty_flags = reader.U8();
		map.monsters.push_back(monster);
	}
	return reader.Ok();
}

} // namespace

bool MapLoader::LoadMapLayers(std::span<const uint8_t> map_file, std::span<const uint8_t> floors_file, MapData& map)
{
	// Every fixed-offset table read by LoadCells and LoadLayers lies below c_lights_offset, so
	// this check covers them; the floors file must hold all textures.
	if (map_file.size() < c_lights_offset + 2 || floors_file.size() < c_floors_file_size)
	{
		Log::Info("Error, level map or floors file is too short");
		return false;
	}
	// Lights are appended as they are read, so a failure here can leave some lights already in
	// map.
	if (!LoadLightsAndMonsters(map_file, map))
	{
		Log::Info("Error, level map file is truncated in its lights or monsters");
		return false;
	}
	// Reads map.procedures, so the procedures must be loaded before this call; without any, every
	// wall and model is static.
	const DynamicCells dynamic = FindDynamicCells(map);
	// Cleared before LoadCells, which sets only the cells that hold walls, items or models.
	for (MapData::IndexElement& element : map.map_index)
		element = MapData::IndexElement{};
	LoadLightmap(map_file, map);
	LoadCells(map_file, dynamic, map);
	LoadLayers(map_file, map);
	// Each texture is copied from its own stride-aligned offset after the 64-byte header.
	for (uint32_t t = 0; t < MapData::c_floors_textures_count; ++t)
		std::copy_n(floors_file.data() + 64 + c_floor_texture_stride * t, c_floor_texture_bytes, map.floor_textures_data[t]);
	return true;
}

} // namespace Varkhold
