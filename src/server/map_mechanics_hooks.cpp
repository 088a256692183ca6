#include "server/map.h"

// The level's mechanics plug in here: procedures and moving walls, model
// animations, rockets and shots, mines, teleports, wind and damage zones,
// crushing, backpacks, model lights, touches and pickups.
// Until they are written the world has none of them.

namespace Varkhold
{

void Map::TickProcedures(Time) {}
void Map::ApplyProcedureMovements(Time) {}
void Map::TickModelAnimations(Time) {}
void Map::TickRockets(Time, float) {}
void Map::TickMines(Time) {}
void Map::ApplyTeleportsWindAndDamage(uint16_t, MonsterBase&, Time, float, int32_t) {}
void Map::TickCrushing(Time) {}
void Map::TickBackpacks(float) {}
void Map::TickModelLights(Time) {}
void Map::ProcessPlayerTouches(Time, uint16_t, Player&, MessageSender&) {}
void Map::ProcessPlayerPickups(Time, uint16_t, Player&, MessageSender&) {}

bool Map::TryActivateProcedure(uint32_t, Time, Player&, MessageSender&)
{
	return false;
}

} // namespace Varkhold
