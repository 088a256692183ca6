#pragma once

#include "resources/map_data.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace Varkhold
{

class Vfs;

// Loads levels from their MAP, FLOORS, RESOURCE and PROCESS files and keeps
// the last one, which a second request for the same number gets again.
class MapLoader
{
public:
	explicit MapLoader(std::shared_ptr<Vfs> vfs);

	// Empty when the number is above 99 or a file is missing or damaged.
	MapDataConstPtr LoadMap(uint32_t number);

	// The text files' readers, in the order the loader calls them.
	static void LoadProcess(std::string_view text, MapData& map);
	static void LoadMapName(std::string_view text, MapData& map);
	static void LoadSkyTextureName(std::string_view text, MapData& map);
	static void LoadModelsDescription(std::string_view text, MapData& map);
	static void LoadWallsTextures(std::string_view text, const char* gfx_path, MapData& map);

	// The MAP and FLOORS files; false when either is too short for its layout.
	static bool LoadMapLayers(std::span<const uint8_t> map_file, std::span<const uint8_t> floors_file, MapData& map);

private:
	void LoadLevelModels(MapData& map) const;

	std::shared_ptr<Vfs> vfs_;
	MapDataConstPtr last_loaded_map_;
	char level_path_[16] = {};
	char models_path_[16] = {};
	char animations_path_[16] = {};
};

// The level's own sounds (numbers 80 to 111) and its ambient sounds (0 to 31).
void LoadMapSounds(std::string_view text, MapData& map);
void LoadMapAmbientSounds(std::string_view text, MapData& map);

} // namespace Varkhold
