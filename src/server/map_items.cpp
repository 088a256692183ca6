/*
 * Links what the player touches and collects to level procedures and player inventory.
 * ProcessPlayerTouches checks the floor cells under the player, then each wall or model link whose
 * element IsTouchedByPlayer reports as touched, and either starts or returns its procedure.
 * ProcessPlayerPickups grants keys, items and backpacks, queues their sounds through
 * PlayMonsterLinkedSound, and fires the links of the taken element through ActivateLinksAt. Both
 * passes read the player's position once at the start.
 */
#include "server/map.h"

#include "server/collision_geometry.h"
#include "server/map_data_access.h"
#include "server/map_mechanics_helpers.h"

#include <algorithm>
#include <cmath>

// What a player touches and collects: floor links, links of walls and
// models, keys, items and backpacks.

namespace Varkhold
{

namespace
{

using LinkType = MapData::Link::Type;
using IndexKind = MapData::IndexElement::Kind;

// Radius around the player for floor cells and for reaching keys.
constexpr float c_floor_touch_radius = 0.234375f;
constexpr float c_touch_radius = 0.390625f;
// Pickups compare with a strict less-than, so an item at exactly this distance is not taken.
constexpr float c_pickup_square_distance = 0.15258789f; // 0.390625 squared
// Height of the player's body. A touch needs the player's vertical span, z to z + 0.9, to overlap
// the object's span.
constexpr float c_player_height = 0.9f;

constexpr int32_t c_red_key_kind = 141;
constexpr int32_t c_green_key_kind = 142;
constexpr int32_t c_blue_key_kind = 143;

constexpr uint8_t c_sound_health_pickup = 62;
constexpr uint8_t c_sound_other_pickup = 60;
constexpr uint8_t c_sound_key_pickup = 63;
// Base of the weapon pickup sounds. For example, item code 3 plays 53, and code 45 plays 45 / 10 +
// 50 = 54.
constexpr int32_t c_sound_weapon_pickup_base = 50;

// Ignores z; each caller makes its own height test where one is needed.
float HorizontalSquareDistance(const Vec3& a, const Vec3& b)
{
	return (a.xy() - b.xy()).SquareLength();
}

bool IsKeyKind(const int32_t kind)
{
	return kind == c_red_key_kind || kind == c_green_key_kind || kind == c_blue_key_kind;
}

} // namespace

// Returns false for an index beyond its container and for any kind other than walls and static
// models. out only receives the contact point that CollideCircleWithSegment requires.
bool Map::IsTouchedByPlayer(const MapData::IndexElement element, const Vec3& p) const
{
	const uint32_t index = element.GetIndex();
	Vec2 out;
	switch (element.GetKind())
	{
	case IndexKind::StaticWall:
	{
		if (index >= map_data_->static_walls.size())
			return false;
		const MapData::Wall& wall = map_data_->static_walls[index];
		// Walls whose two ends coincide, and walls with walk-through textures, are never touched.
		// Static walls have no height test.
		return WallEnd0(wall) != WallEnd1(wall) && !IsWallTextureWalkThrough(*map_data_, wall.texture_id) &&
			CollideCircleWithSegment(WallEnd0(wall), WallEnd1(wall), p.xy(), c_touch_radius, out);
	}
	case IndexKind::DynamicWall:
	{
		if (index >= dynamic_walls_.size())
			return false;
		const DynamicWall& wall = dynamic_walls_[index];
		// A moving wall spans wall.z to wall.z + 2. For example, with wall.z = 1, a player
		// standing anywhere from z = 0.1 to z = 3 can touch it.
		return wall.vert_pos[0] != wall.vert_pos[1] && !IsWallTextureWalkThrough(*map_data_, wall.texture_id) &&
			p.z + c_player_height >= wall.z && p.z <= wall.z + 2.0f &&
			CollideCircleWithSegment(wall.vert_pos[0], wall.vert_pos[1], p.xy(), c_touch_radius, out);
	}
	case IndexKind::StaticModel:
	{
		if (index >= static_models_.size())
			return false;
		const StaticModel& model = static_models_[index];
		const MapData::ModelDescription* description = GetModelDescription(model.model_id);
		const Model* geometry = GetModel(model.model_id);
		if (model.picked || description == nullptr || geometry == nullptr)
			return false;
		// Model radius plus touch radius, compared in squares to avoid a square root.
		const float reach = description->radius + c_touch_radius;
		return p.z + c_player_height >= model.pos.z + geometry->z_min && p.z <= model.pos.z + geometry->z_max &&
			HorizontalSquareDistance(p, model.pos) <= reach * reach;
	}
	default:
		return false;
	}
}

// Starts the procedure of each Link-type link whose cell holds this element.
void Map::ActivateLinksAt(const MapData::IndexElement element, const Time now, Player& player, MessageSender& player_sender)
{
	ForEachLinkAt(*map_data_, element, LinkType::Link, [&](const MapData::Link& link)
	{
		TryActivateProcedure(link.proc_id, now, player, player_sender);
	});
}

void Map::ProcessPlayerTouches(const Time now, uint16_t, Player& player, MessageSender& player_sender)
{
	const Vec3 p = player.Position();
	// A non-finite position would make the cell range below meaningless, so nothing is touched.
	if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
		return;

	// Floor links of the cells the player stands on.
	const auto cell = [](float v) { return int32_t(std::clamp(std::floor(v), 0.0f, float(c_grid_size - 1))); };
	for (int32_t y = cell(p.y - c_floor_touch_radius); y <= cell(p.y + c_floor_touch_radius); ++y)
		for (int32_t x = cell(p.x - c_floor_touch_radius); x <= cell(p.x + c_floor_touch_radius); ++x)
		{
			// The loops cover the circle's bounding square; corner cells the circle does not reach
			// are skipped.
			if (!CircleIntersectsCell(p.xy(), c_floor_touch_radius, uint32_t(x), uint32_t(y)))
				continue;
			for (const MapData::Link& link : map_data_->links)
			{
				if (link.x != x || link.y != y)
					continue;
				// Floor links start their procedure, and ReturnF links return it.
				if (link.type == LinkType::Floor)
					TryActivateProcedure(link.proc_id, now, player, player_sender);
				else if (link.type == LinkType::ReturnF)
					ReturnProcedure(link.proc_id, now);
			}
		}

	// Links of the walls, then the moving walls, then the models the player touches.
	for (const IndexKind kind : {IndexKind::StaticWall, IndexKind::DynamicWall, IndexKind::StaticModel})
		for (const MapData::Link& link : map_data_->links)
		{
			// Floor links were handled above; only Link and Return links fire on walls and models.
			if (link.type != LinkType::Link && link.type != LinkType::Return)
				continue;
			// The link's cell is looked up in the map index, and its kind must be the one of the
			// current pass.
			const MapData::IndexElement element = CellElement(*map_data_, link.x, link.y);
			if (element.GetKind() != kind || !IsTouchedByPlayer(element, p))
				continue;
			if (link.type == LinkType::Link)
				TryActivateProcedure(link.proc_id, now, player, player_sender);
			else
				ReturnProcedure(link.proc_id, now);
		}
}

void Map::ProcessPlayerPickups(const Time now, const uint16_t player_id, Player& player, MessageSender& player_sender)
{
	const Vec3 p = player.Position();

	// Keys: the placement decides what the model is, whatever the difficulty.
	for (uint32_t i = 0; i < static_models_.size(); ++i)
	{
		StaticModel& model = static_models_[i];
		const MapData::ModelDescription* description = GetModelDescription(map_data_->static_models[i].model_id);
		if (model.picked || description == nullptr || !IsKeyKind(ModelKindCode(*description)))
			continue;
		// Keys use the smaller floor radius, compared with less-or-equal, and have no height test.
		const float reach = c_floor_touch_radius + description->radius;
		if (!(HorizontalSquareDistance(p, model.pos) <= reach * reach))
			continue;
		// Marked before the key is given, so the key is taken only once; both this loop and
		// IsTouchedByPlayer skip picked models.
		model.picked = true;
		const int32_t kind = ModelKindCode(*description);
		if (kind == c_red_key_kind)
			player.GiveRedKey();
		else if (kind == c_green_key_kind)
			player.GiveGreenKey();
		else
			player.GiveBlueKey();
		PlayMonsterLinkedSound(player_id, c_sound_key_pickup);
		ActivateLinksAt(MapData::IndexElement::Make(IndexKind::StaticModel, i), now, player, player_sender);
	}

	for (uint32_t i = 0; i < items_.size(); ++i)
	{
		Item& item = items_[i];
		if (!item.enabled || item.picked_up || !(HorizontalSquareDistance(p, item.pos) < c_pickup_square_distance))
			continue;
		// When TryPickUpItem refuses, the item stays and is tried again on the next call.
		item.picked_up = player.TryPickUpItem(item.item_id, now);
		if (!item.picked_up)
			continue;
		const int32_t code = resources_->items_description[item.item_id].params[2];
		// The sound follows params[2]. Codes 1 to 8 play code + 50 plus the health sound; 102 and
		// 120 play the health sound only; 10 to 89 play code / 10 + 50, so 37 plays 53. Any other
		// code plays the generic pickup sound.
		if (code >= 1 && code <= 8)
		{
			PlayMonsterLinkedSound(player_id, uint8_t(code + c_sound_weapon_pickup_base));
			PlayMonsterLinkedSound(player_id, c_sound_health_pickup);
		}
		else if (code == 102 || code == 120)
			PlayMonsterLinkedSound(player_id, c_sound_health_pickup);
		else if (code >= 10 && code <= 89)
			PlayMonsterLinkedSound(player_id, uint8_t(code / 10 + c_sound_weapon_pickup_base));
		else
			PlayMonsterLinkedSound(player_id, c_sound_other_pickup);
		ActivateLinksAt(MapData::IndexElement::Make(IndexKind::Item, i), now, player, player_sender);
	}

	// erase returns the next element, so the iterator advances only when the backpack is kept.
	for (auto it = backpacks_.begin(); it != backpacks_.end();)
	{
		if (!(HorizontalSquareDistance(p, it->second->pos) < c_pickup_square_distance) ||
			!player.TryPickUpBackpack(*it->second))
		{
			++it;
			continue;
		}
		PlayMonsterLinkedSound(player_id, c_sound_other_pickup);
		Messages::DynamicItemDeath message;
		// The map key is the id that AddBackpack sent in the birth message.
		message.item_id = it->first;
		events_.dynamic_item_death.push_back(message);
		it = backpacks_.erase(it);
	}
}

} // namespace Varkhold
