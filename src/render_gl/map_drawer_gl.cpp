// Map drawer set-up: settings, programs, sprite textures, sky geometry and the
// model groups that live as long as the drawer.

#include "render_gl/map_drawer_gl.h"

#include "common/settings.h"
#include "ogl/gl_functions.h"
#include "render_gl/map_drawer_gl_programs.h"
#include "resources/picture_colors.h"

#include <cstdio>

namespace Varkhold
{

// map_light_ is declared after game_resources_ and dynamic_lighting_, so both are set when it is
// built. It must take the member, because the parameter has already been moved from. Both settings
// are read once here and are created with their defaults if absent.
MapDrawerGL::MapDrawerGL(
	Settings& settings, std::shared_ptr<const GameResources> game_resources, const RenderingContextGL& context)
	: settings_(settings), game_resources_(std::move(game_resources)), rendering_context_(context),
	  filter_textures_(settings.GetOrSetBool("r_filter_textures", false)),
	  dynamic_lighting_(settings.GetOrSetBool("r_dynamic_lighting", true)),
	  map_light_(game_resources_, context, dynamic_lighting_)
{
	// One name per TextureName entry; the destructor frees them.
	glGenTextures(TextureNamesCount, textures_);
	LoadSpritesTextures(game_resources_->sprites, sprites_textures_);
	PrepareSkyGeometry();

	GLint max_texture_buffer_size = 0;
	glGetIntegerv(GL_MAX_TEXTURE_BUFFER_SIZE, &max_texture_buffer_size);
	// Decided before PrepareModels, PrepareMonstersModels and MakePrograms, which all read it to
	// pick the animation store and the shaders' defines.
	use_2d_textures_for_animations_ =
		ChooseAnimationsStorageKind(settings_, max_texture_buffer_size) == AnimationsStorageKind::Texture2D;

	PrepareModels(game_resources_->items_models, item_models_, textures_[ItemModelsTexture]);
	PrepareMonstersModels();
	PrepareModels(game_resources_->rockets_models, rocket_models_, textures_[RocketModelsTexture]);
	PrepareModels(game_resources_->gibs_models, gib_models_, textures_[GibModelsTexture]);
	PrepareModels(game_resources_->weapons_models, weapon_models_, textures_[WeaponModelsTexture]);
	// Runs last, because the programs' defines depend on the animation store kind chosen above.
	MakePrograms();
}

MapDrawerGL::~MapDrawerGL()
{
	glDeleteTextures(TextureNamesCount, textures_);
	// Sprite names exist only when the sprite table was not empty.
	if (!sprites_textures_.empty())
		glDeleteTextures(GLsizei(sprites_textures_.size()), sprites_textures_.data());
}

void MapDrawerGL::MakePrograms()
{
	char lightmap_scale[64];
	// %f writes the scale as 0.015625, the same 1/64 factor that MakeModelMatrices applies to
	// lightmap coordinates.
	std::snprintf(lightmap_scale, sizeof(lightmap_scale), "LIGHTMAP_SCALE %f", 1.0f / 64.0f);
	const std::vector<std::string> lightmap_defines{lightmap_scale};
	const std::vector<std::string> animation_defines = GetAnimationsStorageDefines(
		use_2d_textures_for_animations_ ? AnimationsStorageKind::Texture2D : AnimationsStorageKind::TextureBuffer);
	const GLSLVersion& version = rendering_context_.glsl_version;
	const bool d = dynamic_lighting_;
	// Attribute locations shared by the model and monster programs. Monsters add groups_mask at
	// location 4, which the shadow program also reads, so one vertex layout feeds all three
	// programs.
	const AttribLocations model_attributes{{"vertex_id", 0}, {"tex_coord", 1}, {"tex_id", 2}, {"alpha_test_mask", 3}};
	AttribLocations monster_attributes = model_attributes;
	monster_attributes.push_back({"groups_mask", 4});

	MakeProgram(floors_program_, {"floors_v.glsl", d ? "floors_f.glsl" : "static_light/floors_f.glsl"}, version,
		lightmap_defines, {{"pos", 0}, {"tex_id", 1}});
	MakeProgram(walls_program_,
		{d ? "walls_v.glsl" : "static_light/walls_v.glsl", d ? "walls_f.glsl" : "static_light/walls_f.glsl"}, version,
		lightmap_defines, {{"pos", 0}, {"tex_coord", 1}, {"tex_id", 2}, {"normal", 3}, {"lightmap_coord", 4}});
	// With dynamic lighting off, the static_light shaders are used and no geometry shader is
	// attached.
	MakeProgram(models_program_,
		{d ? "models_v.glsl" : "static_light/models_v.glsl", d ? "models_f.glsl" : "static_light/models_f.glsl",
			d ? "models_g.glsl" : nullptr},
		version, animation_defines, model_attributes);
	MakeProgram(models_shadow_program_, {"models_shadow_v.glsl", "models_shadow_f.glsl"}, version, animation_defines,
		{{"vertex_id", 0}, {"groups_mask", 4}});
	MakeProgram(sprites_program_, {d ? "sprites_v.glsl" : "static_light/sprites_v.glsl", "sprites_f.glsl"}, version, {},
		{{"pos", 0}});
	MakeProgram(monsters_program_,
		{d ? "monsters_v.glsl" : "static_light/monsters_v.glsl", d ? "monsters_f.glsl" : "static_light/monsters_f.glsl",
			d ? "monsters_g.glsl" : nullptr},
		version, animation_defines, monster_attributes);
	MakeProgram(sky_program_, {"sky_v.glsl", "sky_f.glsl"}, version, {}, {{"pos", 0}});
	MakeProgram(fullscreen_blend_program_, {"fullscreen_blend_v.glsl", "fullscreen_blend_f.glsl"}, version, {}, {});
}

void MapDrawerGL::SetArrayFiltration(bool clamp) const
{
	// Acts on whichever array texture is bound, so callers must bind first. Minification always
	// samples mipmaps, so glGenerateMipmap must follow the upload.
	glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, filter_textures_ ? GL_LINEAR : GL_NEAREST);
	glTexParameteri(
		GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, filter_textures_ ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR);
	// Edge clamping is set only when filtering is on; otherwise the wrap mode is left as it was.
	if (clamp && filter_textures_)
	{
		glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
		glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
	}
}

void MapDrawerGL::LoadSpritesTextures(const std::vector<Sprite>& sprites, std::vector<uint32_t>& out_names)
{
	// Every sprite gets a name, even one skipped below, so index i here always matches sprite i.
	out_names.assign(sprites.size(), 0);
	if (sprites.empty())
		return;
	glGenTextures(GLsizei(out_names.size()), out_names.data());
	const Palette& palette = game_resources_->palette;
	for (size_t i = 0; i < sprites.size(); ++i)
	{
		const Sprite& sprite = sprites[i];
		// A 32 by 48 frame with 5 frames gives 1536 pixels per frame, 7680 pixels in all and 30720
		// RGBA bytes. Each frame becomes one layer of the array.
		const size_t frame_pixels = size_t(sprite.frame_width) * sprite.frame_height;
		const size_t pixels = frame_pixels * sprite.frames_count;
		glBindTexture(GL_TEXTURE_2D_ARRAY, out_names[i]);
		// A sprite whose data does not cover its frames gets no picture.
		if (pixels == 0 || sprite.data.size() < pixels)
			continue;
		std::vector<uint8_t> rgba(pixels * 4);
		ConvertToRGBA(std::span(sprite.data.data(), pixels), palette, rgba, 255);
		// With filtering on, each frame's own slice of rgba, starting at f * frame_pixels * 4
		// bytes, is processed separately.
		if (filter_textures_)
			for (uint32_t f = 0; f < sprite.frames_count; ++f)
				FillTransparentTexelsColor(int(sprite.frame_width), int(sprite.frame_height),
					std::span(rgba).subspan(f * frame_pixels * 4, frame_pixels * 4));
		glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, GLsizei(sprite.frame_width), GLsizei(sprite.frame_height),
			GLsizei(sprite.frames_count), 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
		SetArrayFiltration(true);
		glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
	}
}

bool MapDrawerGL::FindSprite(const std::vector<uint32_t>& indices, uint64_t record, uint32_t& out) const
{
	// Returns true only when record indexes indices and the entry found lies inside both the
	// resource sprite table and sprites_textures_. For example, indices {3, 7} with record 1 gives
	// 7. out may be written even when false is returned.
	if (record >= indices.size())
		return false;
	out = indices[size_t(record)];
	return out < game_resources_->sprites.size() && out < sprites_textures_.size();
}

void MapDrawerGL::PrepareSkyGeometry()
{
	// Attribute 0 with three floats matches the sky program's pos location.
	sky_buffer_.VertexData(c_sky_vertices, sizeof(c_sky_vertices), sizeof(c_sky_vertices[0]));
	sky_buffer_.IndexData(c_sky_indices, sizeof(c_sky_indices), GL_UNSIGNED_SHORT, GL_TRIANGLES);
	sky_buffer_.VertexAttribPointer(0, 3, GL_FLOAT, false, 0);
}

void MapDrawerGL::PrepareModels(const std::vector<Model>& models, ModelsGroup& group, uint32_t texture_name)
{
	ModelsGroupContent content;
	BuildModelsGroupContent(models, game_resources_->palette, content);
	group.geometry = std::move(content.geometry);

	// The name is bound even when there are no layers, which leaves an array with no image.
	glBindTexture(GL_TEXTURE_2D_ARRAY, texture_name);
	if (content.layer_count > 0)
	{
		glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, c_models_layer_width, c_models_layer_height,
			GLsizei(content.layer_count), 0, GL_RGBA, GL_UNSIGNED_BYTE, content.texels.data());
		SetArrayFiltration(false);
		// The 16-row gaps keep mip levels 0 and 1 of neighbouring pictures apart.
		glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LOD, 1);
		glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
	}

	// Make may pad content.buffers.animation_vertices; the vector is local, so nothing else sees
	// the change.
	group.animations_storage = AnimationsStorage::Make(
		use_2d_textures_for_animations_ ? AnimationsStorageKind::Texture2D : AnimationsStorageKind::TextureBuffer,
		content.buffers.animation_vertices);
	// Starts from a fresh buffer before filling it.
	group.polygon_buffer = PolygonBuffer();
	SetupModelsPolygonBuffer(content.buffers.vertices, content.buffers.indices, group.polygon_buffer);
}

void MapDrawerGL::PrepareMonstersModels()
{
	const std::vector<Model>& models = game_resources_->monsters_models;
	// One entry per resource model, indexed the same way as content.entries.
	monsters_models_.resize(models.size());
	MonstersContent content;
	BuildMonstersContent(models, content);
	for (size_t m = 0; m < models.size(); ++m)
	{
		MonsterModel& monster = monsters_models_[m];
		monster.body = content.entries[m].body;
		monster.gibs = content.entries[m].gibs;
		const std::vector<uint8_t> rgba = MakeModelPictureRGBA(models[m], game_resources_->palette, 0);
		// A model with no picture keeps an empty texture but still gets its body and gibs ranges.
		if (rgba.empty())
			continue;
		monster.texture = Texture(PixelFormat::RGBA8, models[m].texture_width, models[m].texture_height, rgba.data());
		monster.texture.SetFiltration(
			filter_textures_ ? TextureFiltration::LinearMipmapLinear : TextureFiltration::NearestMipmapLinear,
			filter_textures_ ? TextureFiltration::Linear : TextureFiltration::Nearest);
		monster.texture.BuildMips();
	}
	// Unlike the other model kinds, all monsters share this one animation store and one polygon
	// buffer.
	monsters_animations_ = AnimationsStorage::Make(
		use_2d_textures_for_animations_ ? AnimationsStorageKind::Texture2D : AnimationsStorageKind::TextureBuffer,
		content.buffers.animation_vertices);
	SetupModelsPolygonBuffer(content.buffers.vertices, content.buffers.indices, monsters_buffer_);
}

Texture& MapDrawerGL::GetPlayerSkin(uint8_t color)
{
	// Colours wrap at c_player_colors_count, so c_player_colors_count + 2 uses skin 2. Colour 0
	// uses the first monster model's own texture.
	const uint32_t c = color % c_player_colors_count;
	if (c == 0 || game_resources_->monsters_models.empty())
		return monsters_models_.front().texture;
	// Slot c is made on first use and then cached, and slot 0 stays empty. Growing the vector can
	// move earlier skins, so callers must not keep a returned reference across calls.
	if (player_skins_.size() < c + 1)
		player_skins_.resize(c + 1);
	Texture& skin = player_skins_[c];
	if (skin.IsEmpty())
	{
		const Model& model = game_resources_->monsters_models.front();
		const std::vector<uint8_t> rgba = MakePlayerSkinRGBA(model, game_resources_->palette, uint8_t(c));
		// A failed build leaves the slot empty, so the next call tries again.
		if (rgba.empty())
			return monsters_models_.front().texture;
		// Made while a frame draws: the new texture is bound on unit 0, where it goes
		// anyway, never on the unit that holds the monsters' animation store.
		glActiveTexture(GL_TEXTURE0);
		skin = Texture(PixelFormat::RGBA8, model.texture_width, model.texture_height, rgba.data());
		skin.SetFiltration(filter_textures_ ? TextureFiltration::LinearMipmapLinear : TextureFiltration::NearestMipmapLinear,
			filter_textures_ ? TextureFiltration::Linear : TextureFiltration::Nearest);
		skin.BuildMips();
	}
	return skin;
}

} // namespace Varkhold
