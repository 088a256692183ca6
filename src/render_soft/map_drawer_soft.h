/*
 * Declares the software map drawer, the prepared texture and record types it keeps per map, and
 * hooks for tests. Textures are converted once to frame pixels: each model set goes into one texel
 * array addressed by Entry offsets, walls and floors into four-mip chains, and sprites frame after
 * frame. Wall and floor records hold per-mip slots into the SurfacesCache, which the cache nulls
 * on eviction, so a slot may turn null between uses. Polygons are built from a fixed pool of
 * linked vertices before projection.
 */
#pragma once

#include "client/i_map_drawer.h"
#include "client/map_state.h"
#include "render_soft/bsp_tree.h"
#include "render_soft/rasterizer.h"
#include "render_soft/surfaces_cache.h"
#include "resources/game_resources.h"
#include "resources/map_data.h"
#include "system/rendering_context.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Varkhold
{

class Settings;
// The software renderer's level view: walls front to back through the BSP
// tree against the occlusion bitmap, floors, ceilings and sky from pre-lit
// cached surfaces, then models, shadows, sprites and the weapon depth-tested.
class MapDrawerSoft final : public IMapDrawer
{
public:
	// Model i's texels start at texels[entries[i].offset], width * height of them in the order of
	// the model's texture data.
	struct ModelsTextures
	{
		struct Entry
		{
			uint32_t width = 0;
			uint32_t height = 0;
			uint32_t offset = 0;
		};
		std::vector<Entry> entries; // one per model
		std::vector<uint32_t> texels; // every model's texture, one after another
	};

	// All fields stay zero for a sprite whose data length did not match its frames, so it draws as
	// nothing.
	struct SpriteTexture
	{
		uint32_t frame_width = 0;
		uint32_t frame_height = 0;
		uint32_t frame_count = 0;
		std::vector<uint32_t> texels;
	};

	// Entries are indexed by player colour number; entry 0 is never filled.
	struct PlayerSkin
	{
		uint32_t width = 0;
		uint32_t height = 0;
		std::vector<uint32_t> texels; // empty until made
	};

	// Borrows texels from monsters_textures_ or player_skins_ and owns nothing. texels is null
	// when there is no monster model.
	struct SkinView
	{
		uint32_t width = 0;
		uint32_t height = 0;
		const uint32_t* texels = nullptr;
	};

	static constexpr uint32_t c_wall_texture_height = 128;
	static constexpr uint32_t c_mips = 4;

	struct WallTexture
	{
		uint32_t width = 0; // 0: no texture
		uint32_t height = 0;
		// The uint8_t is enough because rows never exceed the 128 of c_wall_texture_height.
		uint8_t first_row = 0; // rows holding a visible texel: [first_row, end_row)
		uint8_t end_row = 0;
		bool has_holes = false;
		std::vector<uint32_t> storage; // the four mips, 170 × width texels
		// These point into storage. 170 = 128 + 32 + 8 + 2 matches four mips that each halve both
		// sides of a 128-row texture; for example, width 64 gives 10880 texels.
		uint32_t* mips[c_mips]{};
	};

	using Surface = SurfacesCache::Surface;

	struct WallRecord
	{
		uint32_t surface_width = 0; // texels along the wall: 64 or 128
		uint8_t texture_id = 0;
		uint8_t lights[8]{};
		Surface* surfaces[c_mips]{}; // owner slots, nulled by the cache on eviction
	};

	struct FloorRecord
	{
		uint8_t x = 0;
		uint8_t y = 0;
		uint8_t texture_number = 0;
		Surface* surfaces[c_mips]{};
	};

	// Vertices are chained through next inside polygon_vertices_. u and v are kept as float but
	// scaled as 16.16 texels.
	struct PolygonVertex
	{
		float x, y, z;
		float u, v; // 16.16 texels held as float
		PolygonVertex* next;
	};

	// What the last frame did; read by tests and the benchmark.
	struct FrameStats
	{
		uint32_t walls_submitted = 0; // static and moving wall polygons that reached the occlusion test
		uint32_t walls_occluded = 0;
		uint32_t floors_submitted = 0;
		uint32_t floors_occluded = 0;
		uint32_t sky_quads_occluded = 0;
		uint32_t models_depth_rejected = 0;
		uint32_t models_drawn = 0; // models that reached triangle setup
		uint32_t surface_lookups = 0;
		uint32_t surface_builds = 0;
		// Time spent in each pass of the last Draw.
		enum Pass : uint32_t
		{
			Walls,
			FloorsAndCeilings,
			Sky,
			Models,
			Shadows,
			Sprites,
			PassCount
		};
		// Indexed by Pass; PassCount is the array size, not a pass.
		uint64_t pass_nanoseconds[PassCount]{};
	};

	// 4096 + 1024 + 256 + 64 = 5440 texels per floor texture. The mip offsets below are the
	// running sums of the same sizes.
	static constexpr uint32_t c_floor_texture_texels = 64 * 64 + 32 * 32 + 16 * 16 + 8 * 8;
	static constexpr uint32_t c_floor_mip_offsets[c_mips] = {0, 4096, 5120, 5376};
	// The size of the fixed vertex pool polygon_vertices_.
	static constexpr uint32_t c_polygon_pool_size = 32;
	// Matches the 11 entries of the player colour shift table; colours are taken modulo this.
	static constexpr uint32_t c_player_colors = 11;

	MapDrawerSoft(Settings& settings, std::shared_ptr<const GameResources> game_resources, const RenderingContextSoft& context);
	~MapDrawerSoft() override;

	void SetMap(const std::shared_ptr<const MapData>& map_data) override;
	void Draw(
		const MapState& map_state,
		const Mat4& view_matrix,
		const Vec3& camera_position,
		const ViewClipPlanes& view_clip_planes,
		uint16_t monster_id_to_skip) override;
	void DrawWeapon(
		const WeaponState& weapon_state,
		const Mat4& weapon_matrix,
		const Vec3& camera_position,
		float pitch,
		float yaw,
		uint8_t translucent) override;
	void DrawActiveFullscreenBlend(const MapState& map_state) override;
	void DrawMapRelatedModels(
		const MapRelatedModel* models,
		uint32_t count,
		const Mat4& view_matrix,
		const Vec3& camera_position,
		const ViewClipPlanes& view_clip_planes) override;

	// Turns off the whole-polygon and whole-model rejection tests; the picture
	// must not change (tests compare the two).
	void SetCullingEnabled(bool enabled) { culling_enabled_ = enabled; }
	const FrameStats& GetFrameStats() const { return stats_; }
	// There is no bounds check: id must be below MapData::c_max_walls_textures.
	const WallTexture& GetWallTexture(uint32_t id) const { return wall_textures_[id]; }
	std::vector<WallRecord>& GetStaticWallRecords() { return static_walls_; }
	const std::vector<WallRecord>& GetDynamicWallRecords() const { return dynamic_walls_; }
	std::vector<FloorRecord>& GetFloorRecords() { return floors_; }
	uint32_t GetFirstCeiling() const { return first_ceiling_; }
	const BSPTree* GetTree() const { return tree_.get(); }
	// There is no bounds check: number must be below MapData::c_floors_textures_count.
	const uint32_t* GetFloorTexture(uint32_t number) const { return floor_textures_[number].data(); }
	uint32_t GetSkyWidth() const { return sky_width_; }
	uint32_t GetSkyHeight() const { return sky_height_; }
	uint32_t GetSkyLoads() const { return sky_loads_; }

	// Building blocks, public for tests.
	static void BuildWallTextureMips(const uint32_t* source, uint32_t width, uint32_t height, uint32_t* destination);
	static void BuildFloorTextureMips(const uint32_t* source, uint32_t width, uint32_t height, uint32_t* destination);
	// Scales a level by 334. For example, level 3 gives 1002 and level 255 gives 85170.
	static int32_t LightFromLevel(uint8_t level) { return int32_t(level) * 334; }
	static uint32_t LightTexel(uint32_t texel, int32_t light);
	static uint32_t SelectWallMip(int32_t dv, int32_t dx, int32_t dy);
	static uint32_t SelectFloorMip(int64_t texel_square, int64_t pixel_square);
	Surface* GetWallSurface(WallRecord& record, uint32_t mip);
	Surface* GetFloorSurface(FloorRecord& record, uint32_t mip);
	SkinView GetPlayerSkin(uint8_t color);

	// One model to draw: which, where, and how.
	struct ModelRequest
	{
		const ModelsTextures* textures = nullptr;
		const std::vector<Model>* models = nullptr;
		uint32_t model_index = 0;
		uint32_t frame = 0;
		const ViewClipPlanes* planes = nullptr;
		Vec3 position;
		Mat4 rotation;
		const Mat4* frame_matrix = nullptr;
		Vec3 camera_position;
		uint8_t groups_mask = 255;
		bool translucent_pass = false;
		bool translucent = false;
		bool full_bright = false;
		uint32_t submodel = c_whole_model;
		uint8_t color = 0;
		// Unless set otherwise, a request is opaque, drawn in the opaque pass, and depth-tested.
		bool depth_cull = true; // off for the cutscene characters drawn over a finished frame
	};
	static constexpr uint32_t c_whole_model = 0xFFFFFFFF;

private:
	using FloorTexture = std::vector<uint32_t>;

	// Set-up.
	void PrepareModelTextures(const std::vector<Model>& models, ModelsTextures& out) const;
	void PrepareSprites(const std::vector<Sprite>& sprites, std::vector<SpriteTexture>& out) const;
	// The prepared sprite of a record whose sprite index is entry `record` of `indices`; null outside.
	const SpriteTexture* FindSprite(const std::vector<uint32_t>& indices, size_t record) const;
	void LoadWallsTextures(const MapData& map);
	bool LoadWallTexture(const char* path, WallTexture& texture);
	void LoadFloorsTextures(const MapData& map);
	void BuildWallsRecords(const MapData& map);
	void BuildFloorsRecords(const MapData& map);
	void LoadSky(const MapData& map);
	// Unlike FrameWriter::Color, this does not check for a missing colour table.
	uint32_t Color(uint8_t index) const { return (*color_table_)[index]; }

	// Polygons.
	PolygonVertex* StartPolygon(uint32_t count);
	uint32_t ClipPolygon(const ViewClipPlane& plane, uint32_t count);
	uint32_t ClipPolygonByAll(const ViewClipPlanes& planes, uint32_t count);
	uint32_t ProjectPolygon(const Mat4& matrix, RasterizerVertex* out) const;
	static RasterizerVertex ProjectVertex(const PolygonVertex& v, const Mat4& matrix, float half_width, float half_height);

	// Level geometry.
	void DrawWalls(const MapState& map_state, const Mat4& frame_matrix, const Vec3& camera_position, const ViewClipPlanes& planes);
	void DrawWall(
		WallRecord& record, const Vec2& first_end, const Vec2& second_end, float z, float second_end_coord,
		float first_end_coord, const Mat4& frame_matrix, const Vec3& camera_position, const ViewClipPlanes& planes);
	void DrawDynamicWall(
		WallRecord& record, const MapState::DynamicWall& wall, const Mat4& frame_matrix, const Vec3& camera_position,
		const ViewClipPlanes& planes);
	void DrawWallPolygon(
		WallRecord& record, const Vec2& p0, const Vec2& p1, float z, float c1, float c2, bool is_static,
		const Mat4& frame_matrix, const Vec3& camera_position, const ViewClipPlanes& planes);
	void DrawFloorsAndCeilings(const Mat4& frame_matrix, const ViewClipPlanes& planes);
	void DrawSky(const Mat4& frame_matrix, const Vec3& camera_position, const ViewClipPlanes& planes);
	void DrawDebugViews(const MapState& map_state);

	// Models and billboards.
	void DrawModelPasses(const MapState& map_state, const Mat4& frame_matrix, const Vec3& camera_position,
		const ViewClipPlanes& planes, uint16_t monster_id_to_skip, bool translucent_pass);
	void DrawShadows(const MapState& map_state, const Mat4& frame_matrix, const Vec3& camera_position,
		const ViewClipPlanes& planes, uint16_t monster_id_to_skip);
	void DrawModel(const ModelRequest& request);
	static bool ModelFrameIsValid(const Submodel& model, uint32_t frame);
	// Projects the corners; near and far get their least and greatest depth.
	bool IsModelBoxHidden(
		const Vec3* corners, uint32_t count, const Mat4& full_matrix, float& near, float& far, bool depth_cull) const;
	void DrawModelShadow(const ModelRequest& request, const Vec3& light_position);
	void DrawModelTriangles(const ModelRequest& request, const Submodel& model, const std::vector<uint16_t>& triangles,
		const Mat4& full_matrix, const Vec3& camera_in_model, uint32_t needed_planes, const ViewClipPlane* model_planes,
		bool affine);
	void DrawSpriteEffects(const MapState& map_state, const Mat4& frame_matrix, const Vec3& camera_position,
		const ViewClipPlanes& planes);
	void DrawSprites(const MapState& map_state, const Mat4& frame_matrix, const Vec3& camera_position,
		const ViewClipPlanes& planes);
	void DrawBillboard(const Mat4& billboard_matrix, float half_width, float half_height, const SpriteTexture& sprite,
		uint32_t frame, const Mat4& frame_matrix, const ViewClipPlanes& planes, bool lit, int32_t light);
	int32_t LightAt(float x, float y) const;
	static Mat4 MakeFrameMatrix(const Mat4& view_matrix, const Vec3& camera_position);

	Settings& settings_;
	const std::shared_ptr<const GameResources> game_resources_;
	// Copied from the context at construction and never updated.
	const ViewportSize viewport_size_;
	const uint32_t row_length_;
	uint32_t* const pixels_;
	const ColorComponentPositions component_positions_;
	const std::shared_ptr<const ColorTable> color_table_;
	const float half_width_;
	const float half_height_;
	Rasterizer rasterizer_;
	SurfacesCache surfaces_cache_;
	// Compared by pointer in SetMap, so a new map object with the same content still causes a
	// rebuild.
	std::shared_ptr<const MapData> map_;
	std::unique_ptr<BSPTree> tree_;
	ModelsTextures map_models_textures_;
	ModelsTextures models_textures_;
	ModelsTextures rockets_textures_;
	ModelsTextures gibs_textures_;
	ModelsTextures weapons_textures_;
	ModelsTextures monsters_textures_;
	// Rebuilt by BuildWallsRecords on every new map.
	std::vector<WallRecord> static_walls_;
	std::vector<WallRecord> dynamic_walls_;
	std::vector<FloorRecord> floors_;
	uint32_t first_floor_ = 0;
	uint32_t first_ceiling_ = 0;
	std::vector<SpriteTexture> sprites_; // one per entry of the resources' sprite table
	// 32 name characters plus the terminator; compared with the next map's name to skip reloading
	// the same sky.
	char sky_name_[33]{};
	uint32_t sky_width_ = 0;
	uint32_t sky_height_ = 0;
	std::vector<uint32_t> sky_texels_;
	// Counts every load attempt after a name change, including failed ones.
	uint32_t sky_loads_ = 0;
	// Grown to colour + 1 entries on demand.
	std::vector<PlayerSkin> player_skins_;
	std::vector<const MapState::SpriteEffect*> sorted_sprite_effects_;
	// first_vertex_ and used_vertices_ track the polygon currently being built out of this pool.
	PolygonVertex polygon_vertices_[c_polygon_pool_size]{};
	PolygonVertex* first_vertex_ = nullptr;
	uint32_t used_vertices_ = 0;
	WallTexture wall_textures_[MapData::c_max_walls_textures];
	// One entry per floor texture number, each holding all four mips at c_floor_mip_offsets.
	std::vector<FloorTexture> floor_textures_;
	// Only the rejection tests depend on this; what is drawn must stay the same either way.
	bool culling_enabled_ = true;
	FrameStats stats_;
};

} // namespace Varkhold
