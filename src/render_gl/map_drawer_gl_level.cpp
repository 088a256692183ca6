// What every level change rebuilds: floor, wall and level-model textures and
// geometry, the lighting, and the sky when its picture changes.

#include "render_gl/map_drawer_gl.h"

#include "common/log.h"
#include "ogl/gl_functions.h"
#include "resources/picture.h"
#include "resources/picture_colors.h"
#include "resources/vfs.h"

#include <cstdio>
#include <cstring>

namespace Varkhold
{

namespace
{

// Each layer of the walls texture array is this many texels wide and high.
constexpr uint32_t c_wall_texture_size = 128;

} // namespace

void MapDrawerGL::SetMap(const std::shared_ptr<const MapData>& map_data)
{
	// The check compares pointers, so passing the current map again rebuilds nothing.
	if (map_data == nullptr || map_data == current_map_data_)
		return;
	// The lighting must see the new map first: PrepareWallsGeometry reads wall lightmap
	// coordinates from it, and the floor lightmap is taken from it at the end.
	map_light_.SetMap(map_data);
	current_map_data_ = map_data;
	const MapData& map = *map_data;
	LoadFloorsTextures(map);
	LoadWallsTextures(map);
	PrepareFloorsGeometry(map);
	PrepareWallsGeometry(map);
	PrepareModels(map.models, level_models_, textures_[LevelModelsTexture]);
	LoadSky(map);
	floor_lightmap_ = map_light_.GetFloorLightmap();
}

void MapDrawerGL::LoadFloorsTextures(const MapData& map)
{
	constexpr uint32_t size = MapData::c_floor_texture_size;
	glBindTexture(GL_TEXTURE_2D_ARRAY, textures_[FloorsTexture]);
	// All layers are allocated with no data and then filled one at a time below.
	glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, size, size, MapData::c_floors_textures_count, 0, GL_RGBA,
		GL_UNSIGNED_BYTE, nullptr);
	std::vector<uint8_t> rgba(size * size * 4);
	const Palette& palette = game_resources_->palette;
	for (uint32_t t = 0; t < MapData::c_floors_textures_count; ++t)
	{
		for (uint32_t i = 0; i < size * size; ++i)
		{
			const uint8_t index = map.floor_textures_data[t][i];
			// The palette holds three bytes per color index.
			rgba[i * 4] = palette[index * 3];
			rgba[i * 4 + 1] = palette[index * 3 + 1];
			rgba[i * 4 + 2] = palette[index * 3 + 2];
			rgba[i * 4 + 3] = 255;
		}
		glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, GLint(t), size, size, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
	}
	SetArrayFiltration(false);
	// Mipmaps are generated once, after every layer has been uploaded.
	glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
}

bool MapDrawerGL::LoadWallTexture(const char* path, std::vector<uint8_t>& rgba) const
{
	const FileContent content = game_resources_->vfs->ReadFile(path);
	// An empty read fails without logging; decode and size failures below write a log line first.
	if (content.empty())
		return false;
	CelPicture picture;
	if (!DecodeCel(content, picture))
	{
		Log::Info("Warning, damaged wall texture \"", path, "\"");
		return false;
	}
	const uint32_t width = picture.size.width, height = picture.size.height;
	// The width must divide 128 so that x % width tiles evenly: a 32-wide picture repeats four
	// times across. At least 128 rows are required because rows 0 to 127 are read.
	if (width == 0 || width > c_wall_texture_size || c_wall_texture_size % width != 0 || height < c_wall_texture_size)
	{
		Log::Info("Invalid wall texture size: ", width, "x", height);
		return false;
	}
	const Palette& palette = game_resources_->palette;
	for (uint32_t r = 0; r < c_wall_texture_size; ++r)
	{
		// Upside down: the first row uploaded is the bottom of the wall.
		const uint8_t* const source = &picture.pixels[size_t(c_wall_texture_size - 1 - r) * width];
		for (uint32_t x = 0; x < c_wall_texture_size; ++x)
		{
			const uint8_t index = source[x % width];
			uint8_t* const texel = &rgba[(size_t(r) * c_wall_texture_size + x) * 4];
			texel[0] = palette[index * 3];
			texel[1] = palette[index * 3 + 1];
			texel[2] = palette[index * 3 + 2];
			// Palette index 255 becomes fully transparent; every other index is opaque.
			texel[3] = index == 255 ? 0 : 255;
		}
	}
	// Runs only when texture filtering is on.
	if (filter_textures_)
		FillTransparentTexelsColor(int(c_wall_texture_size), int(c_wall_texture_size), rgba);
	return true;
}

void MapDrawerGL::LoadWallsTextures(const MapData& map)
{
	Log::Info("Loading walls textures for map");
	glBindTexture(GL_TEXTURE_2D_ARRAY, textures_[WallsTexture]);
	glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, c_wall_texture_size, c_wall_texture_size,
		MapData::c_max_walls_textures, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
	std::vector<uint8_t> rgba(c_wall_texture_size * c_wall_texture_size * 4);
	for (uint32_t i = 0; i < MapData::c_max_walls_textures; ++i)
	{
		const char* const path = map.walls_textures[i].file_path;
		// A layer with an empty path or a failed load gets no upload and stays as allocated.
		if (path[0] == '\0' || !LoadWallTexture(path, rgba))
			continue;
		glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, GLint(i), c_wall_texture_size, c_wall_texture_size, 1, GL_RGBA,
			GL_UNSIGNED_BYTE, rgba.data());
	}
	SetArrayFiltration(false);
	// Wall v runs over exactly one texture height, so clamping T stops filtered samples at the top
	// and bottom edges from blending in the opposite edge.
	if (filter_textures_)
		glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
	glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
}

void MapDrawerGL::PrepareFloorsGeometry(const MapData& map)
{
	std::vector<FloorVertex> vertices;
	// floors_ranges_ is filled even when no cell is drawn, in which case both counts are 0.
	BuildFloorsGeometry(map, vertices, floors_ranges_);
	floors_buffer_ = PolygonBuffer();
	if (vertices.empty())
		return;
	floors_buffer_.VertexData(vertices.data(), unsigned(vertices.size() * sizeof(FloorVertex)), sizeof(FloorVertex));
	floors_buffer_.SetPrimitiveType(GL_TRIANGLES);
	// Cell corners go to the shader as unnormalized byte values, so position 3 arrives as 3.0.
	floors_buffer_.VertexAttribPointer(0, 2, GL_UNSIGNED_BYTE, false, offsetof(FloorVertex, pos));
	floors_buffer_.VertexAttribPointerInt(1, 1, GL_UNSIGNED_BYTE, offsetof(FloorVertex, tex_id));
}

namespace
{

void SetWallAttributes(PolygonBuffer& buffer)
{
	// Position stays unnormalized, in cells * 256. The normal is normalized from signed bytes.
	// tex_id is read as an integer so it can select an array layer exactly.
	buffer.VertexAttribPointer(0, 3, GL_UNSIGNED_SHORT, false, offsetof(WallVertex, pos));
	buffer.VertexAttribPointer(1, 2, GL_SHORT, false, offsetof(WallVertex, tex_coord));
	buffer.VertexAttribPointerInt(2, 1, GL_UNSIGNED_BYTE, offsetof(WallVertex, tex_id));
	buffer.VertexAttribPointer(3, 2, GL_BYTE, true, offsetof(WallVertex, normal));
	buffer.VertexAttribPointer(4, 2, GL_UNSIGNED_BYTE, false, offsetof(WallVertex, lightmap_coord));
}

} // namespace

void MapDrawerGL::PrepareWallsGeometry(const MapData& map)
{
	std::vector<WallVertex> vertices;
	std::vector<uint16_t> indices;
	BuildStaticWallsGeometry(
		map, [this](uint32_t wall, uint8_t out[2]) { map_light_.GetStaticWallLightmapCoord(wall, out); }, vertices,
		indices);
	static_walls_buffer_ = PolygonBuffer();
	if (!vertices.empty())
	{
		static_walls_buffer_.VertexData(vertices.data(), unsigned(vertices.size() * sizeof(WallVertex)), sizeof(WallVertex));
		static_walls_buffer_.IndexData(indices.data(), unsigned(indices.size() * 2), GL_UNSIGNED_SHORT, GL_TRIANGLES);
		SetWallAttributes(static_walls_buffer_);
	}

	// Dynamic walls: storage only, their vertices are written every frame.
	const uint32_t dynamic_count = uint32_t(std::min<size_t>(map.dynamic_walls.size(), 65536 / 4));
	// Dynamic walls get zeroed CPU storage, capped at the same 16384 walls as static ones.
	dynamic_walls_vertices_.assign(size_t(dynamic_count) * 4, WallVertex{});
	indices.clear();
	// The index pattern depends only on wall slots, so it is built once here, while the vertices
	// change.
	for (uint32_t k = 0; k < dynamic_count; ++k)
		AppendWallIndices(k, indices);
	dynamic_walls_buffer_ = PolygonBuffer();
	if (dynamic_count > 0)
	{
		// A null pointer only sizes the vertex buffer; the vertex data is supplied later.
		dynamic_walls_buffer_.VertexData(
			nullptr, unsigned(dynamic_walls_vertices_.size() * sizeof(WallVertex)), sizeof(WallVertex));
		dynamic_walls_buffer_.IndexData(indices.data(), unsigned(indices.size() * 2), GL_UNSIGNED_SHORT, GL_TRIANGLES);
		SetWallAttributes(dynamic_walls_buffer_);
	}
}

void MapDrawerGL::LoadSky(const MapData& map)
{
	char name[sizeof(sky_texture_name_)]{};
	// The buffer starts zeroed and the copy is one byte short, so name always ends in a terminator
	// and compares correctly with the stored name.
	std::strncpy(name, map.sky_texture_name, sizeof(name) - 1);
	// An unchanged name skips the reload.
	if (std::strcmp(name, sky_texture_name_) == 0)
		return;
	// The name is stored before the load is attempted, so a sky that fails to load is not tried
	// again until the name changes.
	std::memcpy(sky_texture_name_, name, sizeof(name));

	char path[64];
	// The path is truncated if it would exceed 63 characters.
	std::snprintf(path, sizeof(path), "COMMON/%s", name);
	CelPicture picture;
	// A missing or damaged sky keeps the previous picture.
	if (!LoadCel(*game_resources_->vfs, path, picture))
		return;
	std::vector<uint8_t> rgba(picture.pixels.size() * 4);
	ConvertToRGBA(picture.pixels, game_resources_->palette, rgba, 255);
	sky_texture_ = Texture(PixelFormat::RGBA8, picture.size.width, picture.size.height, rgba.data());
	sky_texture_.SetFiltration(TextureFiltration::Nearest, TextureFiltration::Nearest);
	// Counts successful sky loads.
	++sky_loads_;
}

} // namespace Varkhold
