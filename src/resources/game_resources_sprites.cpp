/*
 * Decodes the sprite files named by the effect and BMP object descriptions into resources.sprites
 * and records, for each description, the index of its sprite. SpriteTable maps each file name to
 * the slot it got on first request, so a file named by many records is decoded once and shared.
 * Its running pixel total enforces c_max_sprites_total_pixels across all decoded sprites. The
 * descriptions must be filled before LoadGameSprites runs, and the table holds references to the
 * Vfs and the sprite vector only for the call's duration.
 */
#include "resources/game_resources_sprites.h"

#include "common/log.h"
#include "resources/sprite_loader.h"
#include "resources/vfs.h"

#include <string>
#include <unordered_map>

namespace Varkhold
{

namespace
{

class SpriteTable
{
public:
	SpriteTable(const Vfs& vfs, std::vector<Sprite>& sprites) : vfs_(vfs), sprites_(sprites) {}

	uint32_t IndexOf(const char* name)
	{
		// The slot index is the vector's size before the push, so it equals the position the new
		// sprite takes.
		const auto [it, inserted] = indices_.try_emplace(name, uint32_t(sprites_.size()));
		if (inserted)
			sprites_.push_back(Decode(name));
		return it->second;
	}

private:
	Sprite Decode(const char* name)
	{
		Sprite sprite;
		const FileContent file = vfs_.ReadFile(name);
		SpriteSize size;
		// Checks run cheapest first: header size, the per-sprite caps, the remaining total budget,
		// and only then the full decode.
		if (!ReadSpriteSize(file, size))
			Log::Info("Warning, can not load \"", name, "\"");
		else if (!size.IsAllowed())
			Log::Info("Warning, sprite \"", name, "\" is too big, ignored");
		else if (size.Pixels() > c_max_sprites_total_pixels - total_pixels_)
			Log::Info("Warning, sprites take too much memory, \"", name, "\" ignored");
		else if (!LoadSprite(file, sprite))
			Log::Info("Warning, can not load \"", name, "\"");
		else
			total_pixels_ += sprite.data.size();
		return sprite;
	}

	const Vfs& vfs_;
	std::vector<Sprite>& sprites_;
	// Keyed by the exact file name, so names differing only in case are decoded separately.
	std::unordered_map<std::string, uint32_t> indices_;
	// Grows only by sprites that decoded successfully.
	size_t total_pixels_ = 0;
};

} // namespace

void LoadGameSprites(const Vfs& vfs, GameResources& resources)
{
	resources.sprites.clear();
	// Effects are indexed first, so their sprites take the lowest slots.
	SpriteTable table(vfs, resources.sprites);

	resources.effects_sprites.clear();
	for (const SpriteEffectDescription& description : resources.sprites_effects_description)
		resources.effects_sprites.push_back(table.IndexOf(description.sprite_file_name));

	resources.bmp_objects_sprites.clear();
	for (const BmpObjectDescription& description : resources.bmp_objects_description)
		resources.bmp_objects_sprites.push_back(table.IndexOf(description.sprite_file_name));
}

} // namespace Varkhold
