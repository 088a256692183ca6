#include "server/map.h"

#include <algorithm>

// Mines that arm, go off and expire; backpacks that jump and settle.

namespace Varkhold
{

namespace
{

constexpr float c_mine_arming_time = 1.5f; // seconds
constexpr float c_mine_lifetime = 30.0f;
constexpr float c_mine_trigger_reach = 0.5f; // beyond the actor's radius
constexpr float c_mine_blast_radius = 2.3f;
constexpr int32_t c_mine_blast_damage = 140;
constexpr uint8_t c_mine_blast_particle = 4;
constexpr uint8_t c_sound_mine_armed = 72;
constexpr uint8_t c_sound_mine_blast = 40;
constexpr float c_gravity = 9.8f;

} // namespace

void Map::TickMines(const Time now)
{
	for (size_t i = 0; i < mines_.size();)
	{
		Mine& mine = mines_[i];
		const float age = (now - mine.planting_time).ToSeconds();
		bool remove = age > c_mine_lifetime;
		if (!remove && age >= c_mine_arming_time)
		{
			if (!mine.turned_on)
			{
				mine.turned_on = true;
				PlayMapEventSound(mine.pos, c_sound_mine_armed);
			}
			// Any actor sets it off, its owner too.
			for (const auto& [id, actor] : monsters_)
			{
				const float square_distance = (actor->Position().xy() - mine.pos.xy()).SquareLength();
				const float reach = actor->GetCollisionRadius() + c_mine_trigger_reach;
				if (square_distance <= 64.0f && reach * reach > square_distance)
				{
					remove = true;
					break;
				}
			}
			if (remove)
			{
				const Mine exploded = mine;
				Blast(exploded.pos, c_mine_blast_radius, c_mine_blast_damage, exploded.owner_id, now);
				AddParticleEffect(exploded.pos, c_mine_blast_particle);
				PlayMapEventSound(exploded.pos, c_sound_mine_blast);
			}
		}
		if (!remove)
		{
			++i;
			continue;
		}
		Messages::DynamicItemDeath message;
		message.item_id = mines_[i].id;
		events_.dynamic_item_death.push_back(message);
		// The last mine takes this place and is handled next.
		mines_[i] = mines_.back();
		mines_.pop_back();
	}
}

void Map::TickBackpacks(const float dt)
{
	for (auto& [id, backpack] : backpacks_)
	{
		backpack->vertical_speed -= c_gravity * dt;
		backpack->pos.z = std::max(backpack->pos.z + backpack->vertical_speed * dt, backpack->min_z);
	}
}

} // namespace Varkhold
