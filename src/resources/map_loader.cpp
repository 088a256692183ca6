/*
 * Loads a numbered level from four files in its LEVELnn/ directory through the Vfs and fills a new
 * MapData. The steps run in a fixed order. The PROCESS text goes first, then the binary MAP and
 * FLOORS layers, then the RESOURCE text sections, and last the level models, whose files are found
 * through the path prefixes stored in the members. Only a fully loaded map replaces the cached
 * last map, which a later request for the same number returns without reading files.
 */
#include "resources/map_loader.h"

#include "resources/level_text.h"
#include "resources/model_loader.h"
#include "resources/vfs.h"

#include "common/log.h"

#include <cstdio>
#include <string>

namespace Varkhold
{

namespace
{

std::string_view AsText(const FileContent& content)
{
	// The view borrows the bytes of content. Each parser finishes before LoadMap returns and the
	// files go out of scope.
	return std::string_view(reinterpret_cast<const char*>(content.data()), content.size());
}

std::string FormatName(const char* format, const char* directory, uint32_t number)
{
	char name[64];
	// snprintf cuts the name to 63 characters plus the NUL.
	std::snprintf(name, sizeof(name), format, directory, number);
	return name;
}

} // namespace

MapLoader::MapLoader(std::shared_ptr<Vfs> vfs) : vfs_(std::move(vfs)) {}

MapDataConstPtr MapLoader::LoadMap(uint32_t number)
{
	if (number > MapData::c_max_map_number)
		return nullptr;
	// A cache hit returns the same shared object, so callers share one read-only map.
	if (last_loaded_map_ != nullptr && last_loaded_map_->number == number)
		return last_loaded_map_;

	Log::Info("Loading map ", number);
	char directory[16];
	// With number at most 99, %02u always gives two digits: 7 becomes "LEVEL07/".
	std::snprintf(directory, sizeof(directory), "LEVEL%02u/", number);
	const FileContent map_file = vfs_->ReadFile(FormatName("%sMAP.%02u", directory, number).c_str());
	const FileContent resource_file = vfs_->ReadFile(FormatName("%sRESOURCE.%02u", directory, number).c_str());
	const FileContent floors_file = vfs_->ReadFile(FormatName("%sFLOORS.%02u", directory, number).c_str());
	const FileContent process_file = vfs_->ReadFile(FormatName("%sPROCESS.%02u", directory, number).c_str());
	// An empty file is treated as missing.
	if (map_file.empty() || resource_file.empty() || floors_file.empty() || process_file.empty())
	{
		Log::Info("Map ", number, " not found");
		return nullptr;
	}

	// These prefixes must be set before LoadWallsTextures and LoadLevelModels read them.
	LevelText::CopyToField(std::string(directory) + "GFX/", level_path_);
	LevelText::CopyToField(std::string(directory) + "3D/", models_path_);
	LevelText::CopyToField(std::string(directory) + "ANI/", animations_path_);

	const auto map = std::make_shared<MapData>();
	// The procedures come first: they decide which cells hold moving walls.
	LoadProcess(AsText(process_file), *map);
	if (!LoadMapLayers(map_file, floors_file, *map))
	{
		Log::Info("Map ", number, " not found");
		return nullptr;
	}
	const std::string_view resource = AsText(resource_file);
	LoadMapName(resource, *map);
	LoadSkyTextureName(resource, *map);
	LoadModelsDescription(resource, *map);
	LoadWallsTextures(resource, level_path_, *map);
	LoadMapSounds(resource, *map);
	LoadMapAmbientSounds(resource, *map);
	LoadLevelModels(*map);

	map->number = number;
	// On any earlier return the previous cached map stays in place.
	last_loaded_map_ = map;
	return last_loaded_map_;
}

void MapLoader::LoadLevelModels(MapData& map) const
{
	Log::Info("Loading map models");
	map.models.resize(map.models_description.size());
	for (size_t i = 0; i < map.models_description.size(); ++i)
	{
		const MapData::ModelDescription& description = map.models_description[i];
		char path[64];
		std::snprintf(path, sizeof(path), "%s%s", models_path_, description.file_name);
		const FileContent model_file = vfs_->ReadFile(path);
		FileContent animation_file;
		if (description.animation_file_name[0] != '\0')
		{
			const char* name = description.animation_file_name;
			// A single leading '%' is dropped from the name: "%X.ANI" is read from the ANI/ prefix
			// as "X.ANI".
			if (name[0] == '%')
				++name;
			char animation_path[64];
			std::snprintf(animation_path, sizeof(animation_path), "%s%s", animations_path_, name);
			animation_file = vfs_->ReadFile(animation_path);
		}
		// LoadModel resets the model on failure, so a broken model stays empty and loading goes on
		// with the next one.
		if (!LoadModel(model_file, animation_file, map.models[i]))
			Log::Info("Warning, could not load level model \"", path, "\"");
	}
}

} // namespace Varkhold
