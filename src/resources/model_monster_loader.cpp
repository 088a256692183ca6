/*
 * Loads CAR monster models. The file starts with the byte sizes of 20 animation slots, three gibs
 * and seven sounds, and then polygon records. The vertex count, polygon count and texture size sit
 * at fixed offsets and are followed by the texture. After the texture, one reader moves forward
 * through all animation frames as one run, then each present gib block, then the sound bytes, in
 * that order. Polygons are read last with a separate reader at their fixed offset. On failure out
 * is emptied.
 */
#include "resources/model_loader.h"

#include "resources/model_polygons.h"

namespace Varkhold
{

namespace
{

// CAR layout.
constexpr uint32_t c_animation_slots = 20;
constexpr uint32_t c_gibs_count = 3;
constexpr uint32_t c_sounds_count = 7;
constexpr size_t c_gibs_sizes_offset = 40;
constexpr size_t c_sounds_sizes_offset = 70;
constexpr size_t c_polygons_offset = 102;
constexpr size_t c_vertices_count_offset = 18534;
constexpr size_t c_texture_offset = 18540;
// (18534 - 102) / 32 = 576 records fit between the polygon start and the counts.
constexpr uint32_t c_max_polygons = (c_vertices_count_offset - c_polygons_offset) / c_polygon_record_size; // 576
constexpr uint32_t c_texture_width = 64;

// Gib block layout, relative to the block's start.
constexpr size_t c_gib_vertices_count_offset = 18432;
constexpr size_t c_gib_frames_offset = 18438;
// 18432 / 32 = 576 records fit before a gib's counts.
constexpr uint32_t c_gib_max_polygons = c_gib_vertices_count_offset / c_polygon_record_size; // 576

struct MonsterHeader
{
	uint16_t animation_sizes[c_animation_slots];
	uint16_t gib_sizes[c_gibs_count][2];
	uint16_t sound_sizes[c_sounds_count];
	uint32_t vertices_count;
	uint32_t polygons_count;
	uint32_t texture_size;
};

bool ReadHeader(std::span<const uint8_t> file, MonsterHeader& header)
{
	BinaryReader reader(file);
	for (uint16_t& size : header.animation_sizes)
		size = reader.U16();
	for (auto& sizes : header.gib_sizes)
	{
		sizes[0] = reader.U16();
		sizes[1] = reader.U16();
	}
	// The bytes between the gib sizes, which end at 52, and offset 70 are not read.
	reader.Seek(c_sounds_sizes_offset);
	for (uint16_t& size : header.sound_sizes)
		size = reader.U16();
	reader.Seek(c_vertices_count_offset);
	header.vertices_count = reader.U16();
	header.polygons_count = reader.U16();
	header.texture_size = reader.U16();
	// A texture size of at least 64 gives a texture height of at least 1, which polygon v
	// coordinates are divided by.
	return reader.Ok() && header.vertices_count != 0 && header.polygons_count <= c_max_polygons &&
		header.texture_size >= c_texture_width;
}

void MakeAnimations(const MonsterHeader& header, Model& out)
{
	// vertices_count comes from a 16-bit field, so the product cannot overflow 32 bits.
	const uint32_t frame_size = header.vertices_count * 6;
	for (uint32_t slot = 0; slot < c_animation_slots; ++slot)
	{
		// A slot smaller than one frame gets no animation, but its slot number is kept as the id,
		// so ids can have gaps. With 100 vertices, a 1900-byte slot gives 3 frames.
		const uint32_t frames = header.animation_sizes[slot] / frame_size;
		if (frames == 0)
			continue;
		// Each animation starts at the running frame total. The frames are then read back to back
		// as one run.
		out.animations.push_back(ModelAnimation{slot, out.frames_count, frames});
		out.frames_count += frames;
	}
}

// One gib block at the reader's position; the reader ends after the block.
bool ReadGib(BinaryReader& reader, const uint16_t (&sizes)[2], uint32_t gib_index, uint32_t texture_height, Submodel& gib)
{
	// A block holds its fixed part up to the frames offset plus the bytes of both of its
	// animations.
	const size_t frames_size = size_t(sizes[0]) + sizes[1];
	BinaryReader block(reader.Span(c_gib_frames_offset + frames_size));
	// Span moves the outer reader past the block even though the block's own reads use a separate
	// reader.
	if (!reader.Ok())
		return false;

	block.Seek(c_gib_vertices_count_offset);
	const uint32_t vertices_count = block.U16();
	const uint32_t polygons_count = block.U16();
	if (vertices_count == 0 || polygons_count > c_gib_max_polygons)
		return false;
	const uint32_t frame_size = vertices_count * 6;
	// The frame count comes from both sizes together. With 50 vertices (300 bytes a frame) and
	// sizes 900 and 600, that is 5 frames.
	gib.frames_count = uint32_t(frames_size / frame_size);
	if (gib.frames_count == 0)
	{
		// Not even one whole frame: nothing to draw.
		gib = Submodel{};
		return true;
	}

	block.Seek(c_gib_frames_offset);
	if (!ReadFrames(block, gib.frames_count, vertices_count, gib))
		return false;
	block.Seek(0);
	const PolygonsParams params{PolygonsFormat::Monster, vertices_count, texture_height, 0};
	if (!ReadPolygons(block, polygons_count, params, gib))
		return false;

	// Both animations carry the gib's index as their id. The second starts after the first's
	// frames: in the example above, {i, 0, 3} and {i, 3, 2}.
	const uint32_t first_frames = sizes[0] / frame_size;
	const uint32_t second_frames = sizes[1] / frame_size;
	if (first_frames != 0)
		gib.animations.push_back(ModelAnimation{gib_index, 0, first_frames});
	if (second_frames != 0)
		gib.animations.push_back(ModelAnimation{gib_index, first_frames, second_frames});
	ComputeBoundingBoxes(vertices_count, gib);
	return true;
}

bool ReadGibsAndSounds(BinaryReader& reader, const MonsterHeader& header, Model& out)
{
	out.submodels.resize(c_gibs_count);
	for (uint32_t i = 0; i < c_gibs_count; ++i)
	{
		const uint16_t (&sizes)[2] = header.gib_sizes[i];
		// A gib with both sizes 0 has no block in the file. No bytes are consumed, and its
		// submodel stays empty.
		if (sizes[0] == 0 && sizes[1] == 0)
			continue;
		if (!ReadGib(reader, sizes, i, out.texture_height, out.submodels[i]))
			return false;
	}
	for (const uint16_t size : header.sound_sizes)
	{
		const std::span<const uint8_t> sound = reader.Span(size);
		out.sounds.emplace_back(sound.begin(), sound.end());
	}
	return reader.Ok();
}

bool LoadMonsterModelImpl(std::span<const uint8_t> file, Model& out)
{
	MonsterHeader header{};
	if (!ReadHeader(file, header))
		return false;

	out.texture_width = c_texture_width;
	// For example, a texture size of 4096 gives height 64.
	out.texture_height = header.texture_size / c_texture_width;
	BinaryReader reader(file, c_texture_offset);
	const std::span<const uint8_t> texture = reader.Span(size_t(out.texture_width) * out.texture_height);
	out.texture_data.assign(texture.begin(), texture.end());
	// Seeking by texture_size rather than by the bytes read also skips any remainder smaller than
	// one 64-byte row.
	reader.Seek(c_texture_offset + header.texture_size);

	MakeAnimations(header, out);
	if (out.frames_count == 0 || !ReadFrames(reader, out.frames_count, header.vertices_count, out))
		return false;
	// The z range is taken from the first frame only.
	ComputeZRange(out.animations_vertices.data(), header.vertices_count, out);
	ComputeBoundingBoxes(header.vertices_count, out);
	if (!ReadGibsAndSounds(reader, header, out))
		return false;

	const PolygonsParams params{PolygonsFormat::Monster, header.vertices_count, out.texture_height, 0};
	// Polygons are read last because their offset is fixed and they do not depend on the
	// sequential reader.
	BinaryReader polygons_reader(file, c_polygons_offset);
	return ReadPolygons(polygons_reader, header.polygons_count, params, out);
}

} // namespace

bool LoadMonsterModel(std::span<const uint8_t> monster_file, Model& out)
{
	out = Model{};
	if (LoadMonsterModelImpl(monster_file, out))
		return true;
	out = Model{};
	return false;
}

} // namespace Varkhold
