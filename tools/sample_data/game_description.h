#pragma once

namespace Varkhold::SampleData
{

class ArchiveBuilder;

// Indices into the description file's lists that the levels refer to.
namespace Item
{
constexpr unsigned c_backpack = 0;
constexpr unsigned c_pistol = 1;
constexpr unsigned c_shotgun = 2;
constexpr unsigned c_bullets = 8;
constexpr unsigned c_shells = 10;
constexpr unsigned c_health = 16;
constexpr unsigned c_big_health = 17;
constexpr unsigned c_armor = 18;
constexpr unsigned c_invisibility = 20;
constexpr unsigned c_barrel = 21;
constexpr unsigned c_mine = 30;
constexpr unsigned c_count = 32;
} // namespace Item

namespace Monster
{
constexpr unsigned c_player = 0;
constexpr unsigned c_grunt = 1;
constexpr unsigned c_brute = 2;
constexpr unsigned c_spitter = 3;
} // namespace Monster

// "DRASK.INF" with every section, and every model, sprite and sound it names.
void AddGameDescription(ArchiveBuilder& archive);

} // namespace Varkhold::SampleData
