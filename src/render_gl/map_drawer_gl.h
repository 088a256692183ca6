/*
 * Declares the OpenGL map drawer. Set-up makes the sprite and model textures, one ModelsGroup per
 * model kind (geometry, polygon buffer and animation store), the monsters' shared buffer and
 * store, and the shader programs. The private floor, wall and sky loaders take a MapData. Draw
 * then renders one view through a fixed order of passes, using MapLight for lightmaps and
 * rewriting the dynamic walls' vertices each frame. Array textures are raw GL names kept in
 * textures_ by TextureName and freed by the destructor, and per-frame counters are kept for tests.
 */
#pragma once

#include "client/i_map_drawer.h"
#include "client/map_state.h"
#include "ogl/glsl_program.h"
#include "ogl/polygon_buffer.h"
#include "ogl/texture.h"
#include "render_gl/animations_storage.h"
#include "render_gl/map_drawer_gl_geometry.h"
#include "render_gl/map_drawer_gl_programs.h"
#include "render_gl/map_lighting_gl.h"
#include "render_gl/models_group.h"
#include "render_gl/monster_models.h"
#include "resources/game_resources.h"
#include "resources/map_data.h"
#include "system/rendering_context.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Varkhold
{

class Settings;

// The OpenGL level view: walls and floors from texture arrays, every model from
// a few shared buffers animated on the GPU, lightmaps from MapLight.
class MapDrawerGL final : public IMapDrawer
{
public:
	// Calls OpenGL straight away, so the context must be current.
	MapDrawerGL(Settings& settings, std::shared_ptr<const GameResources> game_resources, const RenderingContextGL& context);
	~MapDrawerGL() override;
	// Copying is deleted because the destructor frees the raw texture names in textures_ and
	// sprites_textures_, and a copy would free them twice.
	MapDrawerGL(const MapDrawerGL&) = delete;
	MapDrawerGL& operator=(const MapDrawerGL&) = delete;

	void SetMap(const std::shared_ptr<const MapData>& map_data) override;
	// Does nothing until a map has been set. monster_id_to_skip is passed on to the monster pass
	// and the monster shadow pass.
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
	// Draws only when the state's blend alpha is above 0.001.
	void DrawActiveFullscreenBlend(const MapState& map_state) override;
	void DrawMapRelatedModels(
		const MapRelatedModel* models,
		uint32_t count,
		const Mat4& view_matrix,
		const Vec3& camera_position,
		const ViewClipPlanes& view_clip_planes) override;

	// What the last Draw did; read by tests.
	struct FrameStats
	{
		uint32_t model_draws = 0; // objects drawn by every model pass
		uint32_t opaque_pass_model_draws = 0; // of them, by the opaque pass
		// Copied from MapLight at the start of each Draw.
		uint32_t relit_dynamic_walls = 0;
	};
	// Reset at the start of every Draw that has a map.
	const FrameStats& GetFrameStats() const { return stats_; }

	// Read by tests.
	uint32_t GetSkyLoads() const { return sky_loads_; }
	// pass must be 0 or 1; the value is not checked.
	const FloorRange& GetFloorRange(uint32_t pass) const { return floors_ranges_[pass]; }

private:
	// TextureNamesCount sizes textures_ and the glGenTextures call, so an entry added before it is
	// created and freed along with the rest.
	enum TextureName : uint32_t
	{
		FloorsTexture,
		WallsTexture,
		LevelModelsTexture,
		ItemModelsTexture,
		RocketModelsTexture,
		GibModelsTexture,
		WeaponModelsTexture,
		TextureNamesCount
	};

	// One object of a model kind to draw.
	struct ModelDraw
	{
		const ModelGeometry* geometry = nullptr;
		// Its frame bounding boxes are read through GetFrameBox, which rejects frames out of
		// range.
		const Submodel* model = nullptr; // for the bounding boxes
		uint32_t frame = 0;
		Mat4 model_matrix;
		// Comes from MakeModelMatrices, or from MakePointLightmapMatrix, which samples the
		// lightmap at one point.
		Mat3 lightmap_matrix;
		Mat4 rotation_matrix;
	};

	// Set-up.
	void LoadSpritesTextures(const std::vector<Sprite>& sprites, std::vector<uint32_t>& out_names);
	// The sprite table entry of a record whose sprite index is entry `record` of `indices`; false outside.
	bool FindSprite(const std::vector<uint32_t>& indices, uint64_t record, uint32_t& out) const;
	void PrepareSkyGeometry();
	void PrepareModels(const std::vector<Model>& models, ModelsGroup& group, uint32_t texture_name);
	void PrepareMonstersModels();
	void MakePrograms();
	void LoadFloorsTextures(const MapData& map);
	void LoadWallsTextures(const MapData& map);
	bool LoadWallTexture(const char* path, std::vector<uint8_t>& rgba) const;
	void PrepareFloorsGeometry(const MapData& map);
	void PrepareWallsGeometry(const MapData& map);
	void LoadSky(const MapData& map);
	// Acts on the array texture that is bound at the time of the call.
	void SetArrayFiltration(bool clamp_t) const;
	// Returns a reference into player_skins_ or into the first monster's texture.
	Texture& GetPlayerSkin(uint8_t color);

	// Frame.
	void UpdateDynamicWalls(const MapState::DynamicWalls& walls);
	void DrawWalls(const Mat4& frame_matrix);
	void DrawFloors(const Mat4& frame_matrix);
	void DrawSky(const Mat4& view_matrix);
	void BindModelsGroup(const ModelsGroup& group, uint32_t texture_name, const GLSLProgram& program);
	void BindMonsters();
	void DrawModel(const GLSLProgram& program, const ModelDraw& draw, bool transparent, const Mat4& frame_matrix,
		const ViewClipPlanes& planes);
	void DrawStaticModels(const MapState& map_state, const Mat4& frame_matrix, const ViewClipPlanes& planes, bool transparent);
	void DrawItems(const MapState& map_state, const Mat4& frame_matrix, const ViewClipPlanes& planes, bool transparent);
	void DrawDynamicItems(const MapState& map_state, const Mat4& frame_matrix, const ViewClipPlanes& planes, bool transparent);
	void DrawMonsters(const MapState& map_state, const Mat4& frame_matrix, const ViewClipPlanes& planes,
		uint16_t monster_id_to_skip, bool transparent, bool with_invisible);
	void DrawMonstersBodyParts(const MapState& map_state, const Mat4& frame_matrix, const ViewClipPlanes& planes, bool transparent);
	void DrawRockets(const MapState& map_state, const Mat4& frame_matrix, const ViewClipPlanes& planes, bool transparent);
	void DrawGibs(const MapState& map_state, const Mat4& frame_matrix, const ViewClipPlanes& planes, bool transparent);
	void DrawStaticModelsShadows(const MapState& map_state, const Mat4& frame_matrix);
	void DrawItemsShadows(const MapState& map_state, const Mat4& frame_matrix);
	void DrawMonstersShadows(const MapState& map_state, const Mat4& frame_matrix, uint16_t monster_id_to_skip);
	void DrawModelShadow(const ModelGeometry& geometry, uint32_t frame, const Vec3& pos, float angle,
		const Vec3& light_pos, const Mat4& frame_matrix);
	void DrawSprites(const MapState& map_state, const Mat4& frame_matrix, const Vec3& camera_position);
	void DrawSpriteEffects(const MapState& map_state, const Mat4& frame_matrix, const Vec3& camera_position);

	Settings& settings_;
	const std::shared_ptr<const GameResources> game_resources_;
	const RenderingContextGL rendering_context_;
	// Read once from the settings at construction.
	const bool filter_textures_;
	std::shared_ptr<const MapData> current_map_data_;
	// Set in the constructor body from the chosen storage kind and read by every later set-up
	// step.
	bool use_2d_textures_for_animations_ = false;
	const bool dynamic_lighting_;
	// Not owned, and null at first. DrawFloors dereferences it unchecked, so it must point at a
	// lightmap before any Draw with a map.
	const Texture* floor_lightmap_ = nullptr;
	uint32_t textures_[TextureNamesCount];
	std::vector<uint32_t> sprites_textures_; // one per entry of the resources' sprite table

	GLSLProgram floors_program_;
	PolygonBuffer floors_buffer_;
	// Two floor ranges, drawn with pos_z 0 and 2; an empty range is skipped.
	FloorRange floors_ranges_[2];

	GLSLProgram walls_program_;
	PolygonBuffer static_walls_buffer_;
	PolygonBuffer dynamic_walls_buffer_;
	// Four vertices per dynamic wall, rewritten and uploaded every frame.
	std::vector<WallVertex> dynamic_walls_vertices_;

	GLSLProgram models_program_;
	GLSLProgram models_shadow_program_;
	ModelsGroup level_models_;
	ModelsGroup item_models_;
	ModelsGroup rocket_models_;
	ModelsGroup gib_models_;
	ModelsGroup weapon_models_;

	GLSLProgram sprites_program_;
	GLSLProgram monsters_program_;
	std::vector<MonsterModel> monsters_models_;
	PolygonBuffer monsters_buffer_;
	// The one animation store shared by every monster model.
	AnimationsStorage monsters_animations_;
	// Indexed by player colour; slot 0 stays empty.
	std::vector<Texture> player_skins_;

	char sky_texture_name_[32]{};
	uint32_t sky_loads_ = 0;
	GLSLProgram sky_program_;
	Texture sky_texture_;
	PolygonBuffer sky_buffer_;

	GLSLProgram fullscreen_blend_program_;
	// Bound for the full-screen blend, whose six vertices come without attributes.
	EmptyVertexArray empty_vertex_array_;

	MapLight map_light_;
	std::vector<const MapState::SpriteEffect*> sorted_sprite_effects_;
	FrameStats stats_;
};

} // namespace Varkhold
