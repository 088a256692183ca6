/*
 * Interface of the minimap drawer: SetMap gives it a level's data, then Draw paints that level
 * from the map and minimap state around the player's position and view angle.
 */
#pragma once

#include "common/vec.h"

#include <memory>

namespace Varkhold
{

struct MapData;
class MapState;
class MinimapState;

class IMinimapDrawer
{
public:
	virtual ~IMinimapDrawer() = default;

	virtual void SetMap(const std::shared_ptr<const MapData>& map_data) = 0;
	virtual void Draw(
		const MapState& map_state,
		const MinimapState& minimap_state,
		bool full_map,
		const Vec2& player_position,
		float view_angle) = 0;
};

} // namespace Varkhold
