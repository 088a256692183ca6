/*
 * Writes model, animation, monster and sprite files in fixed-offset layouts. The 3O model and the
 * monster file both use the 32-byte polygon record of PutPolygons. A monster's header sizes come
 * from the same frame and sound lists that are appended afterwards, and in the same order.
 */
#include "sample_data/model_files.h"

#include "sample_data/byte_writer.h"

#include <algorithm>
#include <cmath>

namespace Varkhold::SampleData
{

namespace
{

// Each polygon record holds four 16-bit vertex indices, four u/v pairs at bytes 8..27, then group,
// flags and two zero bytes.
constexpr size_t c_polygon_size = 32;

uint16_t ToU16(float value)
{
	// Rounds and clamps, so negative texture coordinates become 0.
	return uint16_t(std::clamp(std::lround(value), 0l, 65535l));
}

// scale: texel to file units of the texture coordinates (1 for 3O, 256 for monsters).
void PutPolygons(ByteWriter& out, size_t offset, const Mesh& mesh, float scale)
{
	for (size_t i = 0; i < mesh.polygons.size(); ++i)
	{
		const MeshPolygon& polygon = mesh.polygons[i];
		const size_t at = offset + i * c_polygon_size;
		for (size_t c = 0; c < 4; ++c)
		{
			// A triangle's fourth index is 0xFFFF, but u and v are still written from corners[3].
			const bool unused = c == 3 && !polygon.quad;
			out.PutU16(at + c * 2, unused ? uint16_t(0xFFFF) : polygon.corners[c].vertex);
			out.PutU16(at + 8 + c * 4, ToU16(polygon.corners[c].u * scale));
			out.PutU16(at + 10 + c * 4, ToU16(polygon.corners[c].v * scale));
		}
		out.PutU8(at + 28, polygon.group);
		out.PutU8(at + 29, polygon.flags);
		out.PutU16(at + 30, 0);
	}
}

void AppendFrame(ByteWriter& out, const Frame& frame)
{
	for (const MeshVertex& v : frame)
	{
		out.I16(v.x);
		out.I16(v.y);
		out.I16(v.z);
	}
}

void AppendFrames(ByteWriter& out, const std::vector<Frame>& frames)
{
	for (const Frame& frame : frames)
		AppendFrame(out, frame);
}

uint16_t FramesSize(const std::vector<Frame>& frames)
{
	size_t size = 0;
	for (const Frame& frame : frames)
		size += frame.size() * 6;
	// Counts six bytes per vertex per frame, saturating at 65535 rather than wrapping.
	return uint16_t(std::min<size_t>(size, 65535));
}

} // namespace

void AddBox(Mesh& mesh, MeshVertex min, MeshVertex max, TexRect texture, uint8_t group, uint8_t part)
{
	// The bits of the vertex number pick its corner: bit 0 max x, bit 1 max y, bit 2 max z, so
	// vertex 5 is (max.x, min.y, max.z).
	const uint16_t first = uint16_t(mesh.vertices.size());
	for (int i = 0; i < 8; ++i)
	{
		mesh.vertices.push_back(MeshVertex{(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z});
		mesh.vertex_parts.push_back(part);
	}
	// Corner order of each face, looking at it from outside.
	constexpr int c_faces[6][4] = {
		{4, 5, 7, 6}, // top
		{0, 2, 3, 1}, // bottom
		{0, 1, 5, 4}, // -y
		{3, 2, 6, 7}, // +y
		{2, 0, 4, 6}, // -x
		{1, 3, 7, 5}, // +x
	};
	const float us[4] = {texture.u0, texture.u1, texture.u1, texture.u0};
	// Corners 0 and 1 of every face take v1 and corners 2 and 3 take v0, so each face spans the
	// whole texture rectangle.
	const float vs[4] = {texture.v1, texture.v1, texture.v0, texture.v0};
	for (const auto& face : c_faces)
	{
		MeshPolygon polygon;
		polygon.group = group;
		for (int c = 0; c < 4; ++c)
			polygon.corners[size_t(c)] = MeshCorner{uint16_t(first + face[c]), us[c], vs[c]};
		mesh.polygons.push_back(polygon);
	}
}

std::vector<uint8_t> EncodeModel(const Mesh& mesh, const Image& texture)
{
	// Polygons start at byte 0, with room for 400 before 12800. Vertices follow from 12800 at 6
	// bytes each. The counts and the low 10 bits of the texture height sit at 18432..18437, and
	// the pixels come after.
	ByteWriter out(18438);
	PutPolygons(out, 0, mesh, 1.0f);
	for (size_t i = 0; i < mesh.vertices.size(); ++i)
	{
		out.PutI16(12800 + i * 6 + 0, mesh.vertices[i].x);
		out.PutI16(12800 + i * 6 + 2, mesh.vertices[i].y);
		out.PutI16(12800 + i * 6 + 4, mesh.vertices[i].z);
	}
	out.PutU16(18432, uint16_t(mesh.vertices.size()));
	out.PutU16(18434, uint16_t(mesh.polygons.size()));
	out.PutU16(18436, uint16_t(texture.height & 0x3FF));
	out.Resize(18438);
	out.Bytes(texture.pixels);
	return out.Take();
}

std::vector<uint8_t> EncodeAnimation(const std::vector<Frame>& frames)
{
	ByteWriter out;
	// One vertex count covers all frames and is taken from the first; with no frames it is 0 and
	// nothing follows it.
	out.U16(uint16_t(frames.empty() ? 0 : frames.front().size()));
	AppendFrames(out, frames);
	return out.Take();
}

std::vector<uint8_t> EncodeMonster(const MonsterFile& monster)
{
	// The header holds 20 slot frame sizes, then 3 flying/resting gib size pairs from byte 40 and
	// 7 sound sizes from byte 70. Polygons start at byte 102, and the counts sit at 18534..18539.
	// Pixels, slot frames, gib blocks and sounds are then appended in exactly that order.
	ByteWriter out(18540);
	for (size_t slot = 0; slot < 20; ++slot)
		out.PutU16(slot * 2, FramesSize(monster.slots[slot]));
	for (size_t gib = 0; gib < 3; ++gib)
	{
		out.PutU16(40 + gib * 4, FramesSize(monster.gibs[gib].flying));
		out.PutU16(42 + gib * 4, FramesSize(monster.gibs[gib].resting));
	}
	for (size_t sound = 0; sound < 7; ++sound)
		out.PutU16(70 + sound * 2, uint16_t(monster.sounds[sound].size()));
	PutPolygons(out, 102, monster.mesh, 256.0f);
	out.PutU16(18534, uint16_t(monster.mesh.vertices.size()));
	out.PutU16(18536, uint16_t(monster.mesh.polygons.size()));
	// This is the pixel count, not the height as in EncodeModel.
	out.PutU16(18538, uint16_t(monster.texture.pixels.size()));
	out.Resize(18540);
	out.Bytes(monster.texture.pixels);
	for (const std::vector<Frame>& slot : monster.slots)
		AppendFrames(out, slot);
	for (const MonsterGib& gib : monster.gibs)
	{
		if (gib.flying.empty() && gib.resting.empty())
			continue; // a gib without frames takes no space
		// Each gib with frames gets its own 18438-byte block laid out like a model without a
		// texture, followed by its flying frames and then its resting frames.
		const size_t block = out.Size();
		PutPolygons(out, block, gib.mesh, 256.0f);
		out.PutU16(block + 18432, uint16_t(gib.mesh.vertices.size()));
		out.PutU16(block + 18434, uint16_t(gib.mesh.polygons.size()));
		out.Resize(block + 18438);
		AppendFrames(out, gib.flying);
		AppendFrames(out, gib.resting);
	}
	for (const std::vector<uint8_t>& sound : monster.sounds)
		out.Bytes(sound);
	return out.Take();
}

std::vector<uint8_t> EncodeSprite(const std::vector<SpriteFrame>& frames)
{
	ByteWriter out;
	out.U16(uint16_t(frames.size()));
	for (const SpriteFrame& frame : frames)
	{
		out.U16(uint16_t(frame.image.width));
		out.U16(uint16_t(frame.image.height));
		out.U16(uint16_t(frame.hot_spot));
		// Pixels go out column by column, each column from the bottom row up: a 2 x 3 frame writes
		// (0, 2), (0, 1), (0, 0), (1, 2) and so on.
		for (int x = 0; x < frame.image.width; ++x)
			for (int y = frame.image.height - 1; y >= 0; --y)
				out.U8(frame.image.At(x, y));
	}
	return out.Take();
}

} // namespace Varkhold::SampleData
