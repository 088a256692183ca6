#pragma once

#include "resources/game_resources.h"

#include <span>
#include <string_view>
#include <vector>

namespace Varkhold
{

// Section readers of "DRASK.INF". Each takes the whole file text, finds its
// section header and fills one vector; a missing header gives an empty vector
// and a warning.
void LoadModelsDescription(std::string_view text, std::vector<ModelDescription>& out);
void LoadMonstersDescription(std::string_view text, std::vector<MonsterDescription>& out);
void LoadSpriteEffectsDescription(std::string_view text, std::vector<SpriteEffectDescription>& out);
void LoadBmpObjectsDescription(std::string_view text, std::vector<BmpObjectDescription>& out);
void LoadWeaponsDescription(std::string_view text, std::vector<WeaponDescription>& out);
void LoadRocketsDescription(std::string_view text, std::vector<RocketDescription>& out);
void LoadGibsDescription(std::string_view text, std::vector<GibDescription>& out);

// Sound lines "N = FILE [v=VOLUME]" after one header line. Entry N - number_offset
// of sounds gets the line; numbers outside the table are ignored. Entries are not
// cleared here.
void ParseSoundsDescriptions(std::string_view text, unsigned number_offset, std::span<SoundDescription> sounds);

} // namespace Varkhold
