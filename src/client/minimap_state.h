#pragma once

#include "common/vec.h"

#include <memory>
#include <vector>

namespace Varkhold
{

struct MapData;
class MapState;

// Remembers which walls the player has seen; the minimap shows only those
// unless the full map is on.
class MinimapState
{
public:
	using WallsVisibility = std::vector<bool>;

	static constexpr unsigned c_columns = 320;
	// Walls with greater texture ids are never marked.
	static constexpr unsigned c_max_visible_texture_id = 86;

	explicit MinimapState(std::shared_ptr<const MapData> map_data);

	// Casts a coarse one-dimensional view from the player and marks the walls
	// nearest to the eye. Never clears a mark.
	void Update(const MapState& map_state, const Vec2& camera_position, float view_angle);

	const WallsVisibility& GetStaticWallsVisibility() const { return static_walls_visibility_; }
	const WallsVisibility& GetDynamicWallsVisibility() const { return dynamic_walls_visibility_; }

	// Both sizes must match the level's wall counts; otherwise nothing changes.
	void SetState(const WallsVisibility& static_walls_visibility, const WallsVisibility& dynamic_walls_visibility);

private:
	const std::shared_ptr<const MapData> map_data_;
	WallsVisibility static_walls_visibility_;
	WallsVisibility dynamic_walls_visibility_;
};

} // namespace Varkhold
