/*
 * Writes a map's live state into a SaveStream as one flat sequence. Map::Save puts the random
 * generator's inner state first, then passes each object collection to a helper in a fixed order,
 * with id counters and a flag placed between them. Each collection helper writes a 32-bit element
 * count and then each element's fields one after another, with no names or tags, so a reader has
 * to take the values back in exactly this order and width. Map-keyed collections also write their
 * 16-bit id for each entry, in ascending key order. The wind and damage grids close the stream and
 * carry no count.
 */
#include "server/map.h"

#include "common/save_stream.h"
#include "server/monster.h"

namespace Varkhold
{

namespace
{

void SaveWalls(SaveStream& stream, const std::vector<MapDynamicWall>& walls)
{
	// An empty collection writes only the zero count, and every helper below follows the same
	// count-then-elements pattern.
	stream.WriteU32(uint32_t(walls.size()));
	for (const MapDynamicWall& wall : walls)
	{
		for (const Vec2& v : wall.vert_pos)
			stream.WriteVec2(v);
		for (const Vec2& v : wall.vert_velocity)
			stream.WriteVec2(v);
		stream.WriteFloat(wall.z);
		stream.WriteU8(wall.texture_id);
		stream.WriteBool(wall.mortal);
	}
}

void SaveProcedures(SaveStream& stream, const std::vector<MapProcedureState>& procedures)
{
	stream.WriteU32(uint32_t(procedures.size()));
	for (const MapProcedureState& procedure : procedures)
	{
		stream.WriteBool(procedure.locked);
		stream.WriteBool(procedure.first_message_shown);
		// The enum goes out as a 32-bit number, so its numeric values are part of the saved
		// format.
		stream.WriteU32(uint32_t(procedure.movement_state));
		stream.WriteFloat(procedure.movement_stage);
		stream.WriteTime(procedure.last_state_change_time);
	}
}

void SaveStaticModels(SaveStream& stream, const std::vector<MapStaticModel>& models)
{
	stream.WriteU32(uint32_t(models.size()));
	for (const MapStaticModel& model : models)
	{
		stream.WriteVec3(model.pos);
		stream.WriteVec2(model.velocity);
		stream.WriteFloat(model.base_z);
		stream.WriteFloat(model.angle);
		stream.WriteU8(model.model_id);
		stream.WriteI32(model.health);
		stream.WriteU32(uint32_t(model.animation_state));
		stream.WriteTime(model.animation_start_time);
		stream.WriteU32(uint32_t(model.animation_stop_frame));
		stream.WriteU32(uint32_t(model.current_animation_frame));
		stream.WriteBool(model.picked);
		stream.WriteBool(model.mortal);
		// Only whether the switch state is nonzero is kept: a state of 3 and a state of 1 are both
		// saved as true.
		stream.WriteBool(model.link_switch_state != 0);
		// A presence flag comes before the optional light. A model without a light writes just
		// false; a model with one writes true and then the two times, the radius and the
		// brightness.
		stream.WriteBool(model.light != nullptr);
		if (model.light != nullptr)
		{
			stream.WriteTime(model.light->start_time);
			stream.WriteTime(model.light->end_time);
			stream.WriteFloat(model.light->radius);
			stream.WriteFloat(model.light->brightness);
		}
	}
}

void SaveItems(SaveStream& stream, const std::vector<MapItem>& items)
{
	stream.WriteU32(uint32_t(items.size()));
	for (const MapItem& item : items)
	{
		stream.WriteVec3(item.pos);
		stream.WriteU8(item.item_id);
		stream.WriteBool(item.picked_up);
		stream.WriteBool(item.enabled);
	}
}

void SaveRockets(SaveStream& stream, const std::vector<MapRocket>& rockets)
{
	stream.WriteU32(uint32_t(rockets.size()));
	for (const MapRocket& rocket : rockets)
	{
		stream.WriteTime(rocket.start_time);
		stream.WriteVec3(rocket.start_point);
		stream.WriteVec3(rocket.normalized_direction);
		stream.WriteU16(rocket.rocket_id);
		stream.WriteU16(rocket.owner_id);
		stream.WriteU8(rocket.rocket_type_id);
		stream.WriteVec3(rocket.previous_position);
		stream.WriteFloat(rocket.track_length);
		stream.WriteVec3(rocket.speed);
	}
}

void SaveMines(SaveStream& stream, const std::vector<MapMine>& mines)
{
	stream.WriteU32(uint32_t(mines.size()));
	for (const MapMine& mine : mines)
	{
		stream.WriteTime(mine.planting_time);
		stream.WriteVec3(mine.pos);
		stream.WriteU16(mine.id);
		stream.WriteU16(mine.owner_id);
		stream.WriteBool(mine.turned_on);
	}
}

// Backpacks keep each weapon as "owned" then its ammunition.
void SaveBackpacks(SaveStream& stream, const std::map<uint16_t, std::unique_ptr<MapBackpack>>& backpacks)
{
	stream.WriteU32(uint32_t(backpacks.size()));
	// std::map iterates in ascending key order, so backpacks with ids 7 and 2 are written as 2
	// then 7. The id is stored so that each entry can get its key back.
	for (const auto& [id, backpack] : backpacks)
	{
		stream.WriteU16(id);
		stream.WriteVec3(backpack->pos);
		stream.WriteFloat(backpack->vertical_speed);
		stream.WriteFloat(backpack->min_z);
		for (uint32_t i = 0; i < 8; ++i)
		{
			stream.WriteBool(backpack->weapons[i] != 0);
			stream.WriteU8(backpack->ammo[i]);
		}
		// Keys collapse to flags, like the weapons, while ammunition and armor keep their full
		// byte.
		stream.WriteBool(backpack->red_key != 0);
		stream.WriteBool(backpack->green_key != 0);
		stream.WriteBool(backpack->blue_key != 0);
		stream.WriteU8(backpack->armor);
	}
}

void SaveActors(SaveStream& stream, const Map::MonstersTable& actors)
{
	stream.WriteU32(uint32_t(actors.size()));
	for (const auto& [id, actor] : actors)
	{
		stream.WriteU16(id);
		// The type byte goes before the actor's own data so that a reader knows which kind of
		// actor to build. Monster::Save then writes the base state followed by its AI fields.
		stream.WriteU8(actor->MonsterId());
		actor->Save(stream);
	}
}

void SaveLightSources(SaveStream& stream, const std::map<uint16_t, MapLightSource>& lights)
{
	stream.WriteU32(uint32_t(lights.size()));
	for (const auto& [id, light] : lights)
	{
		stream.WriteU16(id);
		stream.WriteTime(light.birth_time);
		// Only the x and y of the position are written.
		stream.WriteFloat(light.pos.x);
		stream.WriteFloat(light.pos.y);
		stream.WriteFloat(light.radius);
		stream.WriteFloat(light.brightness);
		stream.WriteU16(light.turn_on_time_ms);
	}
}

template <typename WindGrid, typename DamageGrid>
void SaveGrids(SaveStream& stream, const WindGrid& wind, const DamageGrid& damage)
{
	// Neither grid writes a count, so the cell count is whatever the containers hold. A wind cell
	// is two signed bytes and a damage cell is three unsigned bytes.
	for (const auto& cell : wind)
	{
		stream.WriteI8(cell.x);
		stream.WriteI8(cell.y);
	}
	for (const auto& cell : damage)
	{
		stream.WriteU8(cell.damage);
		stream.WriteU8(cell.z_bottom);
		stream.WriteU8(cell.z_top);
	}
}

} // namespace

void Map::Save(SaveStream& stream) const
{
	// The generator's inner state goes first, so restoring it lets the map continue the same
	// random sequence.
	stream.WriteU32(random_->GetInnerState());
	SaveWalls(stream, dynamic_walls_);
	SaveProcedures(stream, procedures_);
	stream.WriteBool(map_end_requested_);
	SaveStaticModels(stream, static_models_);
	SaveItems(stream, items_);
	SaveRockets(stream, rockets_);
	SaveMines(stream, mines_);
	SaveBackpacks(stream, backpacks_);
	// Scalars sit between collections at fixed places, so moving this counter or the monster
	// counter shifts every later value in the stream.
	stream.WriteU16(next_object_id_);
	SaveActors(stream, monsters_);
	stream.WriteU16(next_monster_id_);
	SaveLightSources(stream, light_sources_);
	SaveGrids(stream, wind_field_, death_field_);
}

} // namespace Varkhold
