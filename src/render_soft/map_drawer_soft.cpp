/*
 * Prepares the software map drawer's textures. At construction every shared model set and the
 * sprite table are converted from palette indices to frame pixels. SetMap rebuilds the per-map
 * state (BSP tree, map model textures, wall and floor textures and records, sky) only when a
 * different, non-null map arrives. Player skins are made on first request and kept. All conversion
 * goes through Color, which dereferences the colour table unchecked, so the context must carry
 * one.
 */
#include "render_soft/map_drawer_soft.h"

#include "common/log.h"
#include "resources/picture.h"
#include "resources/picture_colors.h"
#include "resources/vfs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Varkhold
{

namespace
{

// Player colour shifts of the palette's player range 224-239, by colour number.
constexpr int c_player_color_shifts[MapDrawerSoft::c_player_colors] = {
	0, -32, -80, -144, -192, -96, -224, -16, -160, -112, -128};

} // namespace

// The viewport size, row length and pixel pointer are copied out of the context, so later changes
// to that context are not seen here. Every floor texture starts as c_floor_texture_texels zeros.
MapDrawerSoft::MapDrawerSoft(
	Settings& settings, std::shared_ptr<const GameResources> game_resources, const RenderingContextSoft& context)
	: settings_(settings), game_resources_(std::move(game_resources)), viewport_size_(context.viewport_size),
	  row_length_(context.row_length), pixels_(context.pixels), component_positions_(context.component_positions),
	  color_table_(context.color_table), half_width_(float(context.viewport_size.width) * 0.5f),
	  half_height_(float(context.viewport_size.height) * 0.5f),
	  rasterizer_(context.viewport_size.width, context.viewport_size.height, context.row_length, context.pixels),
	  surfaces_cache_(context.viewport_size.width, context.viewport_size.height),
	  floor_textures_(MapData::c_floors_textures_count, FloorTexture(c_floor_texture_texels, 0))
{
	PrepareModelTextures(game_resources_->items_models, models_textures_);
	PrepareModelTextures(game_resources_->rockets_models, rockets_textures_);
	PrepareModelTextures(game_resources_->gibs_models, gibs_textures_);
	PrepareModelTextures(game_resources_->weapons_models, weapons_textures_);
	PrepareModelTextures(game_resources_->monsters_models, monsters_textures_);
	PrepareSprites(game_resources_->sprites, sprites_);
}

MapDrawerSoft::~MapDrawerSoft() = default;

// Textures are packed one after another, with offsets as running sums. For example, models of
// 64x32 and 16x16 get offsets 0 and 2048 and a total of 2304 texels.
void MapDrawerSoft::PrepareModelTextures(const std::vector<Model>& models, ModelsTextures& out) const
{
	size_t total = 0;
	for (const Model& model : models)
		total += size_t(model.texture_width) * model.texture_height;
	out.texels.assign(total, 0);
	out.entries.resize(models.size());

	uint32_t offset = 0;
	for (size_t i = 0; i < models.size(); ++i)
	{
		const Model& model = models[i];
		const uint32_t size = model.texture_width * model.texture_height;
		out.entries[i] = {model.texture_width, model.texture_height, offset};
		// A texture shorter than its size leaves the rest transparent.
		const size_t count = std::min(size_t(size), model.texture_data.size());
		for (size_t j = 0; j < count; ++j)
		{
			const uint8_t index = model.texture_data[j];
			// Index 0 is transparent in model textures too.
			out.texels[offset + j] = index == 0 ? Color(0) & 0x00FFFFFFu : Color(index);
		}
		offset += size;
	}
}

// A sprite's frames lie one after another, frame_width * frame_height texels each. Data of any
// other length leaves an all-zero entry, so indices stay aligned with the sprite table.
void MapDrawerSoft::PrepareSprites(const std::vector<Sprite>& sprites, std::vector<SpriteTexture>& out) const
{
	out.resize(sprites.size());
	for (size_t i = 0; i < sprites.size(); ++i)
	{
		const Sprite& sprite = sprites[i];
		SpriteTexture& texture = out[i];
		const size_t size = size_t(sprite.frame_width) * sprite.frame_height * sprite.frames_count;
		if (size != sprite.data.size())
		{
			texture = SpriteTexture{}; // drawn as nothing
			continue;
		}
		texture.frame_width = sprite.frame_width;
		texture.frame_height = sprite.frame_height;
		texture.frame_count = sprite.frames_count;
		texture.texels.resize(size);
		for (size_t j = 0; j < size; ++j)
			texture.texels[j] = Color(sprite.data[j]);
	}
}

// This is a two-step lookup, and either index being out of range gives null instead of a read past
// the end.
const MapDrawerSoft::SpriteTexture* MapDrawerSoft::FindSprite(const std::vector<uint32_t>& indices, size_t record) const
{
	if (record >= indices.size() || indices[record] >= sprites_.size())
		return nullptr;
	return &sprites_[indices[record]];
}

// Passing the current map again does nothing. A null map is stored, but the previous tree, records
// and textures are left as they were.
void MapDrawerSoft::SetMap(const std::shared_ptr<const MapData>& map_data)
{
	if (map_data == map_)
		return;
	map_ = map_data;
	if (map_ == nullptr)
		return;

	// The cache is emptied before the records that hold surface slots are rebuilt for the new map.
	surfaces_cache_.Reset();

	std::vector<BSPTree::WallLine> lines;
	lines.reserve(map_->static_walls.size());
	for (const MapData::Wall& wall : map_->static_walls)
		lines.push_back({Vec2(wall.x0, wall.y0), Vec2(wall.x1, wall.y1)});
	// The tree is built only from static walls; moving walls are kept as separate records.
	tree_ = std::make_unique<BSPTree>(lines);

	PrepareModelTextures(map_->models, map_models_textures_);
	LoadWallsTextures(*map_);
	LoadFloorsTextures(*map_);
	BuildWallsRecords(*map_);
	BuildFloorsRecords(*map_);
	LoadSky(*map_);
}

// The name is remembered before the file is read, so a missing or damaged sky is not retried while
// the name stays the same. On failure, width and height stay 0 and the texels stay empty.
void MapDrawerSoft::LoadSky(const MapData& map)
{
	// Only the first 32 characters of the name count.
	char name[sizeof(sky_name_)]{};
	std::memcpy(name, map.sky_texture_name, strnlen(map.sky_texture_name, sizeof(name) - 1));
	if (std::strcmp(name, sky_name_) == 0)
		return;
	std::memcpy(sky_name_, name, sizeof(sky_name_));

	sky_width_ = sky_height_ = 0;
	sky_texels_.clear();
	++sky_loads_;

	char path[64];
	// "COMMON/" plus at most 32 characters fits the 64-byte buffer.
	std::snprintf(path, sizeof(path), "COMMON/%s", sky_name_);
	const FileContent content = game_resources_->vfs->ReadFile(path);
	CelPicture picture;
	// A missing file is silent; only an undecodable one is logged.
	if (content.empty())
		return;
	if (!DecodeCel(content, picture))
	{
		Log::Info("Warning, damaged sky picture \"", path, "\"");
		return;
	}
	sky_width_ = picture.size.width;
	sky_height_ = picture.size.height;
	sky_texels_.resize(picture.pixels.size());
	for (size_t i = 0; i < picture.pixels.size(); ++i)
		sky_texels_[i] = Color(picture.pixels[i]);
}

// The colour is taken modulo 11; for example, 13 becomes 2 with shift -80. Colour 0 returns
// monster model 0's prepared texture as is. Other colours are built once by shifting palette
// indices 224-239 and are kept in player_skins_.
MapDrawerSoft::SkinView MapDrawerSoft::GetPlayerSkin(uint8_t color)
{
	const uint32_t c = color % c_player_colors;
	if (monsters_textures_.entries.empty())
		return {};
	const ModelsTextures::Entry& entry = monsters_textures_.entries[0];
	if (c == 0)
		return {entry.width, entry.height, monsters_textures_.texels.data() + entry.offset};

	if (player_skins_.size() < c + 1)
		player_skins_.resize(c + 1);
	PlayerSkin& skin = player_skins_[c];
	if (skin.texels.empty())
	{
		// A non-empty entries list means monsters_models had a model 0, since entries are sized
		// from it.
		const Model& model = game_resources_->monsters_models[0];
		const size_t size = size_t(model.texture_width) * model.texture_height;
		std::vector<uint8_t> shifted(size, 0);
		ColorShift(224, 240, c_player_color_shifts[c], model.texture_data, shifted);
		skin.width = model.texture_width;
		skin.height = model.texture_height;
		skin.texels.resize(size);
		for (size_t i = 0; i < size; ++i)
			skin.texels[i] = Color(shifted[i]);
	}
	return {skin.width, skin.height, skin.texels.data()};
}

} // namespace Varkhold
