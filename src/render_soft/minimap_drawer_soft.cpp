/*
 * Draws the minimap into the frame: static walls, dynamic walls, the player's arrow and a frame
 * around the map rectangle. Wall ends go through one matrix into screen space and are handed to
 * DrawLine as 16.16 coordinates. The shared line_state_ carries the colour, thickness and clip
 * bounds between calls. SetMap must have been given a map before Draw does anything, and the map
 * data is only read.
 */
#include "render_soft/minimap_drawer_soft.h"

#include "client/map_state.h"
#include "client/minimap_state.h"
#include "common/mat.h"
#include "resources/map_data.h"

#include <algorithm>
#include <cmath>

namespace Varkhold
{

namespace
{

constexpr uint8_t c_walls_color = 248;
constexpr uint8_t c_arrow_color = 163;
constexpr uint8_t c_frame_shadow_color = 0;
constexpr uint8_t c_frame_color = 8;
// Twelve map units from the centre to the rectangle's top and bottom edges.
constexpr float c_map_units_scale = -1.0f / 12.0f;

// Pixels to 16.16; far-off points are held inside the 32-bit range.
int32_t ToFixed(float pixels)
{
	// Values at or beyond the largest float below 2^31 are clamped before the cast, which would
	// otherwise be out of range. The negated tests also send a NaN to the lower bound.
	const float fixed = pixels * 65536.0f;
	if (!(fixed > -2147483520.0f))
		return -2147483520;
	if (!(fixed < 2147483520.0f))
		return 2147483520;
	return int32_t(fixed);
}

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

} // namespace

MinimapDrawerSoft::MinimapDrawerSoft(Settings&, std::shared_ptr<const GameResources> game_resources, const RenderingContextSoft& rendering_context)
	: frame_(rendering_context)
	, game_resources_(std::move(game_resources))
{
}

void MinimapDrawerSoft::SetMap(const std::shared_ptr<const MapData>& map_data)
{
	map_data_ = map_data;
}

void MinimapDrawerSoft::Draw(
	const MapState& map_state,
	const MinimapState& minimap_state,
	bool full_map,
	const Vec2& player_position,
	float view_angle)
{
	if (map_data_ == nullptr)
		return;

	const int32_t width = frame_.Width();
	const int32_t height = frame_.Height();
	// k scales line widths and margins. At 1920x1080 the smaller factor is 1080*0.005 = 5.4, and
	// 5.4 * 0.65 = 3.51, so k = 3. Small screens never go below 1.
	const int32_t k = std::max(1, int32_t(std::min(float(width) * 0.003125f, float(height) * 0.005f) * 0.65f));
	const int32_t x_min = 16 * k, y_min = 16 * k;
	// The map takes the left half minus a margin and the top two thirds. At 1920x1080 with k = 3
	// the rectangle runs from (48, 48) to (864, 720).
	const int32_t x_max = width / 2 - 32 * k, y_max = int32_t(float(height) * 0.6666666f);
	const float rect_width = float(x_max - x_min), rect_height = float(y_max - y_min);

	const float v = rect_height * 0.5f;
	// vx works out to rect_height/2 as well, so both axes use the same pixels per map unit and the
	// map is not stretched to the rectangle's width.
	const float vx = (rect_height / rect_width) * (rect_width * 0.5f);
	const float cx = float(x_min) + rect_width * 0.5f, cy = float(y_min) + v;

	// Points multiply on the left (Vec3 * Mat4), so the factors act from left to right: the map
	// unit scale, then the half-height scale, then the move to the rectangle's centre. The two
	// negative factors cancel on y and leave x negated.
	const Mat4 view_to_screen = MakeScale(c_map_units_scale, c_map_units_scale) * MakeScale(vx, -v) * MakeTranslation(cx, cy);
	// Moving by the negative player position first puts the player at the rectangle's centre.
	const Mat4 map_to_screen = MakeTranslation(-player_position.x, -player_position.y) * view_to_screen;

	// Wall lines are clipped to the map rectangle and drawn k pixels thick.
	line_state_ = MakeLineState(x_min, y_min, x_max, y_max, frame_.Color(c_walls_color), uint32_t(k));
	const auto draw_segment = [&](const Vec2& a, const Vec2& b, const Mat4& m)
	{
		const Vec3 p0 = Vec3(a.x, a.y, 0.0f) * m;
		const Vec3 p1 = Vec3(b.x, b.y, 0.0f) * m;
		DrawLine(frame_, line_state_, ToFixed(p0.x), ToFixed(p0.y), ToFixed(p1.x), ToFixed(p1.y));
	};

	const MinimapState::WallsVisibility& static_seen = minimap_state.GetStaticWallsVisibility();
	for (size_t i = 0; i < map_data_->static_walls.size(); ++i)
	{
		// With full_map every static wall is drawn. Otherwise only walls marked seen are drawn,
		// and a wall past the end of the visibility list counts as unseen.
		if (!full_map && !(i < static_seen.size() && static_seen[i]))
			continue;
		const MapData::Wall& wall = map_data_->static_walls[i];
		draw_segment(Vec2(wall.x0, wall.y0), Vec2(wall.x1, wall.y1), map_to_screen);
	}

	// The full map does not give away dynamic walls never seen.
	const MinimapState::WallsVisibility& dynamic_seen = minimap_state.GetDynamicWallsVisibility();
	const MapState::DynamicWalls& dynamic_walls = map_state.GetDynamicWalls();
	// Only indices present in both the map state and the visibility list are drawn, so the two
	// lists may differ in length.
	for (size_t i = 0; i < dynamic_walls.size() && i < dynamic_seen.size(); ++i)
		if (dynamic_seen[i])
			draw_segment(dynamic_walls[i].vert_pos[0], dynamic_walls[i].vert_pos[1], map_to_screen);

	// Only the colour changes; the arrow keeps the rectangle clip and the k thickness.
	line_state_.color = frame_.Color(c_arrow_color);
	Mat4 rotation;
	rotation.RotateZ(view_angle);
	// The arrow leaves out the player translation, so it always sits at the rectangle's centre,
	// turned by view_angle.
	const Mat4 arrow_to_screen = rotation * view_to_screen;
	const Vec2 arrow[3]{Vec2(-0.25f, -0.5f), Vec2(0.25f, -0.5f), Vec2(0.0f, 0.5f)};
	draw_segment(arrow[0], arrow[2], arrow_to_screen);
	draw_segment(arrow[1], arrow[0], arrow_to_screen);
	draw_segment(arrow[2], arrow[1], arrow_to_screen);

	const int32_t fx_min = ToFixed(float(x_min)), fy_min = ToFixed(float(y_min));
	const int32_t fx_max = ToFixed(float(x_max)), fy_max = ToFixed(float(y_max));
	// The frame lies on the rectangle's edges, so it is clipped to the whole viewport instead. The
	// 3k-thick shadow is drawn first and the k-thick frame on top of it.
	const auto draw_frame = [&](uint8_t color_index, uint32_t thickness)
	{
		line_state_ = MakeLineState(0, 0, width, height, frame_.Color(color_index), thickness);
		DrawLine(frame_, line_state_, fx_min, fy_min, fx_max, fy_min);
		DrawLine(frame_, line_state_, fx_min, fy_min, fx_min, fy_max);
		DrawLine(frame_, line_state_, fx_max, fy_min, fx_max, fy_max);
		DrawLine(frame_, line_state_, fx_min, fy_max, fx_max, fy_max);
	};
	draw_frame(c_frame_shadow_color, uint32_t(3 * k));
	draw_frame(c_frame_color, uint32_t(k));
}

} // namespace Varkhold
