/*
 * Draws the automap as GL lines from one vertex buffer that SetMap builds in this order: static
 * wall endpoints, dynamic wall endpoints, the arrow and the frame, recording where each range
 * starts. Beside it lies one visibility byte per line, uploaded to a 1D R8 texture. Each Draw
 * re-uploads dynamic wall positions and visibility, draws all walls clipped to the map box, then
 * draws the arrow and a two-pass frame against a second texture that holds only 255. Draw does
 * nothing until SetMap has received a map.
 */
#include "render_gl/minimap_drawer_gl.h"

#include "client/map_state.h"
#include "client/minimap_state.h"
#include "common/mat.h"
#include "ogl/gl_functions.h"
#include "ogl/gl_state.h"
#include "ogl/shader_loader.h"
#include "resources/game_resources.h"
#include "resources/map_data.h"

#include <algorithm>
#include <cmath>

namespace Varkhold
{

namespace
{

// Palette indices passed to SetColor.
constexpr uint8_t c_walls_color = 248;
constexpr uint8_t c_arrow_color = 163;
constexpr uint8_t c_frame_shadow_color = 0;
constexpr uint8_t c_frame_color = 8;
// Line counts of the fixed shapes; each line takes two vertices and one visibility byte.
constexpr uint32_t c_arrow_lines = 3;
constexpr uint32_t c_frame_lines = 4;

// A triangle pointing along +y: base from (-0.5, -1) to (0.5, -1), sides meeting at (0, 1).
constexpr Vec2 c_arrow[2 * c_arrow_lines]{{-0.5f, -1.0f}, {0.5f, -1.0f}, {-0.5f, -1.0f}, {0.0f, 1.0f}, {0.5f, -1.0f}, {0.0f, 1.0f}};
// The square from -1 to 1, scaled to the map box in Draw.
constexpr Vec2 c_frame[2 * c_frame_lines]{
	{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}};

const GLState c_minimap_state(true, false, false, false, {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, {0.0f, 0.0f, 0.0f, 0.0f}, 1.0f, GL_BACK, true);

Mat4 MakeScale(float x, float y)
{
	Mat4 m;
	m.Scale(Vec3(x, y, 1.0f));
	return m;
}

Mat4 MakeTranslation(float x, float y)
{
	Mat4 m;
	m.Translate(Vec3(x, y, 0.0f));
	return m;
}

// Indices past the end of the bit set count as unseen.
bool IsSeen(const MinimapState::WallsVisibility& bits, size_t i)
{
	return i < bits.size() && bits[i];
}

} // namespace

MinimapDrawerGL::MinimapDrawerGL(Settings&, std::shared_ptr<const GameResources> game_resources, const RenderingContextGL& rendering_context)
	: game_resources_(std::move(game_resources))
	, rendering_context_(rendering_context)
{
	// Only names are created here; SetMap gives both textures storage sized to the map.
	GLuint textures[2]{};
	glGenTextures(2, textures);
	visibility_texture_ = textures[0];
	all_visible_texture_ = textures[1];

	const GLSLVersion& version = rendering_context_.glsl_version;
	// Attribute 0 is bound to pos before linking, matching the VertexAttribPointer(0, ...) call in
	// SetMap.
	program_.SetShaderSources(BuildShaderText("minimap_f.glsl", version, {}), BuildShaderText("minimap_v.glsl", version, {}));
	program_.SetAttribLocation("pos", 0);
	program_.Create();
}

MinimapDrawerGL::~MinimapDrawerGL()
{
	const GLuint textures[2]{visibility_texture_, all_visible_texture_};
	glDeleteTextures(2, textures);
}

void MinimapDrawerGL::SetMap(const std::shared_ptr<const MapData>& map_data)
{
	// The same map again skips the rebuild; a null map keeps the old buffers but makes Draw return
	// early.
	if (map_data == map_data_)
		return;
	map_data_ = map_data;
	if (map_data_ == nullptr)
		return;

	const size_t static_count = map_data_->static_walls.size();
	const size_t dynamic_count = map_data_->dynamic_walls.size();
	const size_t lines = static_count + dynamic_count;
	std::vector<Vec2> vertices;
	vertices.reserve(2 * lines + std::size(c_arrow) + std::size(c_frame));
	for (const std::vector<MapData::Wall>* walls : {&map_data_->static_walls, &map_data_->dynamic_walls})
		for (const MapData::Wall& wall : *walls)
		{
			vertices.emplace_back(wall.x0, wall.y0);
			vertices.emplace_back(wall.x1, wall.y1);
		}
	vertices.insert(vertices.end(), std::begin(c_arrow), std::end(c_arrow));
	vertices.insert(vertices.end(), std::begin(c_frame), std::end(c_frame));

	// Example: 10 static and 4 dynamic walls put the dynamic walls at vertex 20, the arrow at 28
	// and the frame at 34, with 42 vertices and 21 visibility bytes in all.
	static_walls_first_vertex_ = 0;
	dynamic_walls_first_vertex_ = uint32_t(2 * static_count);
	arrow_first_vertex_ = uint32_t(2 * lines);
	frame_first_vertex_ = arrow_first_vertex_ + 2 * c_arrow_lines;
	lines_.VertexData(vertices.data(), unsigned(vertices.size() * sizeof(Vec2)), sizeof(Vec2));
	lines_.VertexAttribPointer(0, 2, GL_FLOAT, false, 0);
	lines_.SetPrimitiveType(GL_LINES);
	dynamic_walls_points_.assign(2 * dynamic_count, Vec2());

	// Every byte starts at 255. visibility_texture_ gets storage without contents until the first
	// UpdateVisibility, while all_visible_texture_ keeps these 255 bytes.
	visibility_.assign(lines + c_arrow_lines + c_frame_lines, 255);
	SetUpVisibilityTexture(visibility_texture_, visibility_.size(), nullptr);
	SetUpVisibilityTexture(all_visible_texture_, visibility_.size(), visibility_.data());
}

// Nearest filtering keeps each line on its own byte instead of a blend with its neighbours. The
// texture is left bound on unit 0.
void MinimapDrawerGL::SetUpVisibilityTexture(uint32_t texture, size_t size, const uint8_t* bytes)
{
	glActiveTexture(GL_TEXTURE0);
	glBindTexture(GL_TEXTURE_1D, texture);
	glTexImage1D(GL_TEXTURE_1D, 0, GL_R8, GLsizei(size), 0, GL_RED, GL_UNSIGNED_BYTE, bytes);
	glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
	glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void MinimapDrawerGL::UpdateDynamicWalls(const MapState& map_state)
{
	if (dynamic_walls_points_.empty())
		return;
	const MapState::DynamicWalls& walls = map_state.GetDynamicWalls();
	// A map state of another size keeps the points it cannot give.
	const size_t count = std::min(walls.size(), dynamic_walls_points_.size() / 2);
	for (size_t i = 0; i < count; ++i)
	{
		dynamic_walls_points_[2 * i] = walls[i].vert_pos[0];
		dynamic_walls_points_[2 * i + 1] = walls[i].vert_pos[1];
	}
	// Rewrites the whole dynamic range, starting dynamic_walls_first_vertex_ vertices into the
	// buffer.
	lines_.VertexSubData(dynamic_walls_points_.data(), unsigned(dynamic_walls_points_.size() * sizeof(Vec2)),
		unsigned(dynamic_walls_first_vertex_ * sizeof(Vec2)));
}

// Needs map_data_ to be set, which Draw checks. full_map forces every wall byte to 255, and the
// arrow and frame bytes are reset to 255 on each call.
void MinimapDrawerGL::UpdateVisibility(const MinimapState& minimap_state, bool full_map)
{
	const size_t static_count = map_data_->static_walls.size();
	const size_t dynamic_count = map_data_->dynamic_walls.size();
	for (size_t i = 0; i < static_count; ++i)
		visibility_[i] = full_map || IsSeen(minimap_state.GetStaticWallsVisibility(), i) ? 255 : 0;
	for (size_t i = 0; i < dynamic_count; ++i)
		visibility_[static_count + i] = full_map || IsSeen(minimap_state.GetDynamicWallsVisibility(), i) ? 255 : 0;
	std::fill(visibility_.begin() + std::ptrdiff_t(static_count + dynamic_count), visibility_.end(), uint8_t(255));

	glActiveTexture(GL_TEXTURE0);
	glBindTexture(GL_TEXTURE_1D, visibility_texture_);
	glTexSubImage1D(GL_TEXTURE_1D, 0, 0, GLsizei(visibility_.size()), GL_RED, GL_UNSIGNED_BYTE, visibility_.data());
}

// Reads three bytes per palette index, so index 248 uses bytes 744..746; alpha is fixed at 0.7.
void MinimapDrawerGL::SetColor(uint8_t index)
{
	const Palette& palette = game_resources_->palette;
	program_.Uniform("color", float(palette[3 * index]) / 255.0f, float(palette[3 * index + 1]) / 255.0f,
		float(palette[3 * index + 2]) / 255.0f, 0.7f);
}

void MinimapDrawerGL::Draw(const MapState& map_state, const MinimapState& minimap_state, bool full_map,
	const Vec2& player_position, float view_angle)
{
	if (map_data_ == nullptr)
		return;
	UpdateDynamicWalls(map_state);
	UpdateVisibility(minimap_state, full_map);

	// Example for 1280x720: t is 479, s is 2, g is 32, the box is 544 by 447, and the scissor
	// corner is at (32, 241).
	const float w = float(rendering_context_.viewport_size.width);
	const float h = float(rendering_context_.viewport_size.height);
	const float t = std::trunc(h * 0.6666666f);
	const float s = std::max(1.0f, std::trunc(std::min(w * 0.003125f, h * 0.005f) * 0.65f));
	const float g = std::trunc(16.0f * s);
	const float box_width = std::trunc(w / 2.0f) - std::trunc(32.0f * s) - g;
	const float box_height = t - g;

	ApplyGLState(c_minimap_state);
	program_.Bind();

	const Mat4 t1 = MakeTranslation(-player_position.x, -player_position.y);
	// Both axes are negated, and the x scale includes h/w so that one map unit spans the same
	// number of pixels horizontally and vertically.
	const Mat4 s1 = MakeScale((h / w) * (-1.0f / 12.0f), -1.0f / 12.0f);
	const Mat4 s2 = MakeScale(box_height / h, box_height / h);
	const Mat4 t2 = MakeTranslation((std::trunc(w / 2.0f) - std::trunc(32.0f * s) + g - w) / w, (h - t - g) / h);

	glActiveTexture(GL_TEXTURE0);
	glBindTexture(GL_TEXTURE_1D, visibility_texture_);
	program_.Uniform("visibility_texture", 0);
	glLineWidth(s);
	SetColor(c_walls_color);
	program_.Uniform("view_matrix", t1 * s1 * s2 * t2);
	glEnable(GL_SCISSOR_TEST);
	glScissor(GLint(g), GLint(h - t), GLsizei(std::max(box_width, 0.0f)), GLsizei(std::max(box_height, 0.0f)));
	lines_.Bind();
	// Static and dynamic walls are contiguous from vertex 0, so arrow_first_vertex_ is also the
	// wall vertex count.
	glDrawArrays(GL_LINES, GLint(static_walls_first_vertex_), GLsizei(arrow_first_vertex_));
	// Only the walls are clipped; the arrow and frame are drawn without the scissor.
	glDisable(GL_SCISSOR_TEST);

	// The arrow and frame sample the all-visible texture.
	glBindTexture(GL_TEXTURE_1D, all_visible_texture_);
	Mat4 rotation;
	rotation.RotateZ(view_angle);
	// Without the player translation, the arrow sits where the player's position lands, at half
	// size and turned by view_angle.
	program_.Uniform("view_matrix", MakeScale(0.5f, 0.5f) * rotation * s1 * s2 * t2);
	SetColor(c_arrow_color);
	glDrawArrays(GL_LINES, GLint(arrow_first_vertex_), 2 * c_arrow_lines);

	program_.Uniform("view_matrix", MakeScale(box_width / w, box_height / h) * t2);
	SetColor(c_frame_shadow_color);
	// Draws a line three times as wide in the shadow colour, then the frame colour at normal width
	// on top; the width is finally reset to 1.
	glLineWidth(3.0f * s);
	glDrawArrays(GL_LINES, GLint(frame_first_vertex_), 2 * c_frame_lines);
	SetColor(c_frame_color);
	glLineWidth(s);
	glDrawArrays(GL_LINES, GLint(frame_first_vertex_), 2 * c_frame_lines);
	glLineWidth(1.0f);
}

} // namespace Varkhold
