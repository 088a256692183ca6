/*
 * Writes and reads the client's part of a save, in this order: chosen weapon, minimap mode, level
 * number, then the minimap's static and dynamic wall visibility. Load checks every field before
 * changing any client state. It then keeps the walls until the matching level loads.
 */
#include "client/client.h"

#include "common/log.h"
#include "resources/map_data.h"

#include <cstdio>

namespace Varkhold
{

namespace
{

// Writes a u32 count, then one byte per wall: 1 for seen, 0 for not.
void WriteVisibility(SaveStream& stream, const MinimapState::WallsVisibility& visibility)
{
	stream.WriteU32(uint32_t(visibility.size()));
	for (const bool seen : visibility)
		stream.WriteU8(seen ? 1 : 0);
}

// The count comes from the file: it must fit the bytes that are left.
bool ReadVisibility(LoadStream& stream, const SaveLoadBuffer& buffer, MinimapState::WallsVisibility& out)
{
	uint32_t count = 0;
	stream.ReadU32(count);
	// Each flag takes one byte. With 100 bytes in the buffer and the position at 60, a count above
	// 40 is refused before the resize.
	if (!stream.IsOk() || count > buffer.size() - stream.GetBufferPos())
		return false;

	out.resize(count);
	for (uint32_t i = 0; i < count; ++i)
	{
		uint8_t seen = 0;
		stream.ReadU8(seen);
		out[i] = seen != 0;
	}
	return stream.IsOk();
}

} // namespace

bool Client::Save(SaveLoadBuffer& buffer, SaveComment& out_comment)
{
	if (minimap_state_ == nullptr || current_map_data_ == nullptr)
		return false;

	SaveStream stream(buffer, Time());
	stream.WriteU32(requested_weapon_index_);
	stream.WriteU8(minimap_mode_ ? 1 : 0);
	stream.WriteU32(current_map_data_->number);
	WriteVisibility(stream, minimap_state_->GetStaticWallsVisibility());
	WriteVisibility(stream, minimap_state_->GetDynamicWallsVisibility());

	// snprintf cuts the text to the comment's size. Level 3 with health 75 gives "Level 3  health
	// 075".
	std::snprintf(
		out_comment.data(), out_comment.size(), "Level%2d  health %03d",
		int(current_map_data_->number), int(player_state_.health));
	return true;
}

bool Client::Load(const SaveLoadBuffer& buffer, uint32_t& position)
{
	LoadStream stream(buffer, position, Time());

	uint32_t requested_weapon = 0;
	uint8_t minimap_mode = 0;
	RestoredMinimap minimap;
	stream.ReadU32(requested_weapon);
	stream.ReadU8(minimap_mode);
	stream.ReadU32(minimap.map_number);
	if (!stream.IsOk() ||
		!ReadVisibility(stream, buffer, minimap.static_walls) ||
		!ReadVisibility(stream, buffer, minimap.dynamic_walls))
	{
		Log::Info("Warning, the client part of the save is missing or broken, client state not restored");
		return false;
	}

	// Any saved index at or above c_weapon_count falls back to 0.
	requested_weapon_index_ = requested_weapon < PlayerState::c_weapon_count ? requested_weapon : 0u;
	minimap_mode_ = minimap_mode != 0;
	restored_minimap_ = std::move(minimap);
	// The position moves only on success; a failed read leaves it where it was.
	position = stream.GetBufferPos();
	return true;
}

} // namespace Varkhold
