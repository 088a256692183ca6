#pragma once

#include "sample_data/image.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Varkhold::SampleData
{

// Model geometry in file units: 2048 per map cell.
struct MeshVertex
{
	int16_t x = 0, y = 0, z = 0;
};

struct MeshCorner
{
	uint16_t vertex = 0;
	float u = 0.0f, v = 0.0f; // texel coordinates in the model's 64-wide texture
};

struct MeshPolygon
{
	std::array<MeshCorner, 4> corners{};
	bool quad = true;
	uint8_t group = 0; // body-group bits of monster models
	uint8_t flags = 1; // bit 0 two-sided, bit 1 alpha-tested, bits 2-3 transparent
};

struct Mesh
{
	std::vector<MeshVertex> vertices;
	std::vector<MeshPolygon> polygons;
	std::vector<uint8_t> vertex_parts; // which moving part each vertex belongs to
};

using Frame = std::vector<MeshVertex>;

struct TexRect
{
	float u0, v0, u1, v1;
};

// An axis-aligned box of six two-sided quads, every face showing the whole rectangle.
void AddBox(Mesh& mesh, MeshVertex min, MeshVertex max, TexRect texture, uint8_t group, uint8_t part);

// 3O model file: polygons, reference frame, counts, texture word, 64-wide texture.
std::vector<uint8_t> EncodeModel(const Mesh& mesh, const Image& texture);

// ANI file: vertex count, then frames.
std::vector<uint8_t> EncodeAnimation(const std::vector<Frame>& frames);

struct MonsterGib
{
	Mesh mesh;
	std::vector<Frame> flying; // first animation
	std::vector<Frame> resting; // second animation
};

struct MonsterFile
{
	Mesh mesh;
	Image texture; // 64 wide
	std::array<std::vector<Frame>, 20> slots;
	std::array<MonsterGib, 3> gibs;
	std::array<std::vector<uint8_t>, 7> sounds; // signed 8-bit samples
};

// CAR file: slot, gib and sound sizes, polygons, counts, texture, frames, gib blocks, sounds.
std::vector<uint8_t> EncodeMonster(const MonsterFile& monster);

struct SpriteFrame
{
	Image image;
	int hot_spot = 0; // the column that lands in the middle of the sprite frame
};

// Sprite file: frames stored column by column, each from the bottom row up.
std::vector<uint8_t> EncodeSprite(const std::vector<SpriteFrame>& frames);

} // namespace Varkhold::SampleData
