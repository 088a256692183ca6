/*
 * Builds the shared GameResources. It reads the palette and "DRASK.INF", parses every section into
 * description vectors, then loads the files those descriptions name. Each model vector is first
 * resized to its description vector, so index i of models matches index i of descriptions even
 * when a file fails. A failed file only logs a warning. Paths join fixed folder prefixes with the
 * names stored in the records.
 */
#include "resources/game_resources.h"

#include "common/log.h"
#include "resources/game_resources_loader.h"
#include "resources/game_resources_sprites.h"
#include "resources/model_loader.h"
#include "resources/vfs.h"

#include <string>
#include <string_view>

namespace Varkhold
{

namespace
{

constexpr const char* c_description_file_name = "DRASK.INF";

void LoadSounds(std::string_view text, GameResources& resources)
{
	// Entries are cleared here because ParseSoundsDescriptions leaves the ones it does not fill
	// untouched. Without [SOUNDS] the table stays empty.
	for (SoundDescription& sound : resources.sounds)
		sound = SoundDescription{};
	const size_t begin = text.find("[SOUNDS]");
	if (begin == std::string_view::npos)
	{
		Log::Info("Warning, section [SOUNDS] not found in ", c_description_file_name);
		return;
	}
	const size_t end = text.find("[SOUNDS_END]", begin);
	// The slice runs from the header to just before "[SOUNDS_END]", or to the text's end when that
	// marker is missing. Offset 0 makes line number N fill entry N.
	ParseSoundsDescriptions(text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin), 0, resources.sounds);
}

void LoadDescriptions(std::string_view text, GameResources& resources)
{
	// Each reader searches the whole text, so the order of sections in the file does not matter.
	LoadModelsDescription(text, resources.items_description);
	LoadMonstersDescription(text, resources.monsters_description);
	LoadSpriteEffectsDescription(text, resources.sprites_effects_description);
	LoadBmpObjectsDescription(text, resources.bmp_objects_description);
	LoadWeaponsDescription(text, resources.weapons_description);
	LoadRocketsDescription(text, resources.rockets_description);
	LoadGibsDescription(text, resources.gibs_description);
	LoadSounds(text, resources);
}

void WarnDamaged(const std::string& path)
{
	Log::Info("Warning, can not load \"", path, "\"");
}

void LoadModelFiles(const Vfs& vfs, const std::string& model_path, const std::string& animation_path, Model& out)
{
	const FileContent model_file = vfs.ReadFile(model_path.c_str());
	// With no animation name, an empty file content is passed instead of a read of the bare
	// folder.
	const FileContent animation_file = animation_path.empty() ? FileContent{} : vfs.ReadFile(animation_path.c_str());
	if (!LoadModel(model_file, animation_file, out))
		WarnDamaged(model_path);
}

void LoadItemsAndMonsters(const Vfs& vfs, GameResources& resources)
{
	resources.items_models.resize(resources.items_description.size());
	for (size_t i = 0; i < resources.items_description.size(); ++i)
	{
		const ModelDescription& description = resources.items_description[i];
		const std::string animation = description.animation_file_name[0] == '\0' ? "" : std::string("ANI/") + description.animation_file_name;
		LoadModelFiles(vfs, std::string("MODELS/") + description.file_name, animation, resources.items_models[i]);
	}

	resources.monsters_models.resize(resources.monsters_description.size());
	for (size_t i = 0; i < resources.monsters_description.size(); ++i)
	{
		const std::string path = std::string("CARACTER/") + resources.monsters_description[i].model_file_name;
		// Monster models are loaded from the model file alone, with no separate animation file.
		if (!LoadMonsterModel(vfs.ReadFile(path.c_str()), resources.monsters_models[i]))
			WarnDamaged(path);
	}
}

void LoadWeapons(const Vfs& vfs, GameResources& resources)
{
	resources.weapons_models.resize(resources.weapons_description.size());
	for (size_t i = 0; i < resources.weapons_description.size(); ++i)
	{
		const WeaponDescription& description = resources.weapons_description[i];
		const std::string path = std::string("MODELS/") + description.model_file_name;
		const FileContent stat = vfs.ReadFile((std::string("ANI/WEAPON/") + description.animation_file_name).c_str());
		const FileContent shoot = vfs.ReadFile((std::string("ANI/WEAPON/") + description.shoot_animation_file_name).c_str());
		// The spans view stat and shoot, so these locals must outlive the LoadModelWithAnimations
		// call below.
		const std::span<const uint8_t> animations[2] = {stat, shoot};
		if (!LoadModelWithAnimations(vfs.ReadFile(path.c_str()), animations, resources.weapons_models[i]))
			WarnDamaged(path);
	}
}

void LoadRocketsAndGibs(const Vfs& vfs, GameResources& resources)
{
	resources.rockets_models.resize(resources.rockets_description.size());
	for (size_t i = 0; i < resources.rockets_description.size(); ++i)
	{
		const RocketDescription& description = resources.rockets_description[i];
		// A shot without a flying body keeps a default Model in its slot.
		if (description.model_file_name[0] == '\0')
			continue;
		const std::string animation = description.animation_file_name[0] == '\0' ? "" : std::string("ANI/") + description.animation_file_name;
		LoadModelFiles(vfs, std::string("MODELS/") + description.model_file_name, animation, resources.rockets_models[i]);
	}

	resources.gibs_models.resize(resources.gibs_description.size());
	// Gibs have no animation field, so an empty animation path is passed.
	for (size_t i = 0; i < resources.gibs_description.size(); ++i)
		if (resources.gibs_description[i].model_file_name[0] != '\0')
			LoadModelFiles(vfs, std::string("MODELS/") + resources.gibs_description[i].model_file_name, "", resources.gibs_models[i]);
}

} // namespace

GameResourcesConstPtr LoadGameResources(std::shared_ptr<Vfs> vfs)
{
	const auto resources = std::make_shared<GameResources>();
	resources->vfs = vfs;
	LoadPalette(*vfs, resources->palette);

	const FileContent description_file = vfs->ReadFile(c_description_file_name);
	// An empty result stands for a missing file, so an empty file is fatal too.
	if (description_file.empty())
		Log::FatalError("Can not read DRASK.INF");
	// The file is text; a NUL ends it.
	std::string_view text(reinterpret_cast<const char*>(description_file.data()), description_file.size());
	// Without a NUL, find gives npos and substr keeps the whole text.
	text = text.substr(0, text.find('\0'));

	// Descriptions must come first, because the loaders below size and fill their vectors from
	// them.
	LoadDescriptions(text, *resources);
	LoadItemsAndMonsters(*vfs, *resources);
	LoadGameSprites(*vfs, *resources);
	LoadWeapons(*vfs, *resources);
	LoadRocketsAndGibs(*vfs, *resources);
	return resources;
}

} // namespace Varkhold
