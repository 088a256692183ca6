#pragma once

#include "client/map_related_model.h"
#include "client/view_clip_planes.h"
#include "common/mat.h"

#include <cstdint>
#include <memory>

namespace Varkhold
{

struct MapData;
class MapState;
class WeaponState;

class IMapDrawer
{
public:
	virtual ~IMapDrawer() = default;

	// Prepares everything per level; the drawer keeps the map.
	virtual void SetMap(const std::shared_ptr<const MapData>& map_data) = 0;

	// monster_id_to_skip 0 hides nothing.
	virtual void Draw(
		const MapState& map_state,
		const Mat4& view_matrix,
		const Vec3& camera_position,
		const ViewClipPlanes& view_clip_planes,
		uint16_t monster_id_to_skip) = 0;

	virtual void DrawWeapon(
		const WeaponState& weapon_state,
		const Mat4& weapon_matrix,
		const Vec3& camera_position,
		float pitch,
		float yaw,
		uint8_t translucent) = 0;

	virtual void DrawActiveFullscreenBlend(const MapState& map_state) = 0;

	// Extra models of the current map drawn over the picture after the depth
	// buffer is cleared.
	virtual void DrawMapRelatedModels(
		const MapRelatedModel* models,
		uint32_t count,
		const Mat4& view_matrix,
		const Vec3& camera_position,
		const ViewClipPlanes& view_clip_planes) = 0;
};

} // namespace Varkhold
