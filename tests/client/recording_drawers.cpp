/*
 * Drawers that record what they are asked to do into a shared DrawLog instead of drawing, so
 * client tests can assert on the calls and on their arguments.
 */
#include "recording_drawers.h"

#include <algorithm>

namespace Varkhold::ClientTests
{

size_t DrawLog::Count(const std::string& call) const
{
	// Counts only exact matches of the call name.
	return size_t(std::count(calls.begin(), calls.end(), call));
}

void RecordingTextDrawer::Print(int x, int y, const char* text, uint32_t scale, FontColor color, Alignment alignment)
{
	log_->prints.push_back(DrawLog::Print{x, y, text, scale, color, alignment});
}

void RecordingMapDrawer::SetMap(const std::shared_ptr<const MapData>& map_data)
{
	log_->calls.push_back("Map.SetMap");
	// A null map is logged as 0xFFFFFFFF, so the log still shows that SetMap was called.
	log_->map_number = map_data != nullptr ? map_data->number : 0xFFFFFFFF;
}

void RecordingMapDrawer::Draw(const MapState& map_state, const Mat4&, const Vec3& camera_position, const ViewClipPlanes&, uint16_t skip)
{
	log_->calls.push_back("Map.Draw");
	log_->camera_position = camera_position;
	log_->skipped_monster_id = skip;
	log_->drawn_monsters = map_state.GetMonsters().size();
}

void RecordingMapDrawer::DrawWeapon(const WeaponState&, const Mat4&, const Vec3&, float, float yaw, uint8_t)
{
	log_->calls.push_back("Map.DrawWeapon");
	log_->weapon_yaw = yaw;
}

IHudDrawerPtr RecordingDrawersFactory::CreateHudDrawer(const std::shared_ptr<SharedDrawers>& shared_drawers)
{
	auto hud_drawer = std::make_unique<RecordingHudDrawer>(log, shared_drawers);
	// The factory keeps a non-owning pointer to the HUD drawer, which is valid only while the
	// caller holds the returned drawer.
	hud = hud_drawer.get();
	return hud_drawer;
}

} // namespace Varkhold::ClientTests
