/*
 * Loads 3O models, whose header, reference frame and texture sit at fixed offsets and whose
 * polygon records start at offset 0. The steps run in order: header, then texture, then frames,
 * then polygons. Frames come from the animation file after its leading 2-byte word, or from the
 * reference frame alone when there is no animation file. LoadModelWithAnimations checks each
 * animation file against the model's vertex count and joins their whole frames into one buffer.
 * LoadModel then reads that buffer as a single animation, and the per-file animation list replaces
 * it.
 */
#include "resources/model_loader.h"

#include "resources/model_polygons.h"

#include <utility>
#include <vector>

namespace Varkhold
{

namespace
{

// 3O layout.
constexpr size_t c_reference_frame_offset = 12800;
constexpr size_t c_vertices_count_offset = 18432;
constexpr size_t c_texture_offset = 18438;
// Polygon records fill the bytes before the reference frame: 12800 / 32 = 400.
constexpr uint32_t c_max_polygons = c_reference_frame_offset / c_polygon_record_size; // 400
// Each vertex is three int16 values, 6 bytes: (18432 - 12800) / 6 = 938, rounded down.
constexpr uint32_t c_max_vertices = (c_vertices_count_offset - c_reference_frame_offset) / 6; // 938
constexpr uint32_t c_texture_width = 64;
// The low 10 bits of the texture word hold the texture height; the higher bits become the v offset
// added to every polygon. For example, 0x0440 gives height 64 and v_add 0x400.
constexpr uint16_t c_texture_height_mask = 0x3FF;

struct ModelHeader
{
	uint32_t vertices_count;
	uint32_t polygons_count;
	uint16_t texture_word;
};

bool ReadHeader(std::span<const uint8_t> model_file, ModelHeader& header)
{
	BinaryReader reader(model_file, c_vertices_count_offset);
	header.vertices_count = reader.U16();
	header.polygons_count = reader.U16();
	header.texture_word = reader.U16();
	// A nonzero height is required because polygon v coordinates are divided by it.
	return reader.Ok() && header.vertices_count != 0 && header.vertices_count <= c_max_vertices &&
		header.polygons_count <= c_max_polygons && (header.texture_word & c_texture_height_mask) != 0;
}

bool ReadTexture(std::span<const uint8_t> model_file, const ModelHeader& header, Model& out)
{
	out.texture_width = c_texture_width;
	out.texture_height = header.texture_word & c_texture_height_mask;
	BinaryReader reader(model_file, c_texture_offset);
	const std::span<const uint8_t> texture = reader.Span(size_t(c_texture_width) * out.texture_height);
	out.texture_data.assign(texture.begin(), texture.end());
	return reader.Ok();
}

bool ReadModelFrames(std::span<const uint8_t> model_file, std::span<const uint8_t> animation_file, uint32_t vertices_count, Model& out)
{
	Submodel reference;
	BinaryReader model_reader(model_file, c_reference_frame_offset);
	if (!ReadFrames(model_reader, 1, vertices_count, reference))
		return false;
	// The z range always comes from the reference frame, even when animation frames replace it.
	ComputeZRange(reference.animations_vertices.data(), vertices_count, out);

	if (animation_file.empty())
	{
		out.frames_count = 1;
		out.animations_vertices = std::move(reference.animations_vertices);
		return true;
	}
	// The animation's own vertex count word is not used: the model's counts.
	const size_t frame_size = size_t(vertices_count) * 6;
	// The frame count is whole frames after the 2-byte word. For 100 vertices a frame is 600
	// bytes, so a 1802-byte file holds 3 frames. A file shorter than 2 bytes gives 0 and fails.
	out.frames_count = animation_file.size() < 2 ? 0 : uint32_t((animation_file.size() - 2) / frame_size);
	BinaryReader animation_reader(animation_file, 2);
	return out.frames_count != 0 && ReadFrames(animation_reader, out.frames_count, vertices_count, out);
}

bool LoadModelImpl(std::span<const uint8_t> model_file, std::span<const uint8_t> animation_file, Model& out)
{
	ModelHeader header{};
	if (!ReadHeader(model_file, header) || !ReadTexture(model_file, header, out))
		return false;
	if (!ReadModelFrames(model_file, animation_file, header.vertices_count, out))
		return false;

	// Everything above the height bits is passed as the v offset.
	const PolygonsParams params{PolygonsFormat::Model3O, header.vertices_count, out.texture_height, uint32_t(header.texture_word & ~c_texture_height_mask)};
	BinaryReader polygons_reader(model_file);
	if (!ReadPolygons(polygons_reader, header.polygons_count, params, out))
		return false;

	// A single animation, id 0, spans every frame.
	out.animations.push_back(ModelAnimation{0, 0, out.frames_count});
	ComputeBoundingBoxes(header.vertices_count, out);
	return true;
}

// Whole frames of one animation file whose vertex count must be the model's;
// a trailing part of a frame is dropped so it cannot shift the files after it.
bool AppendAnimationFrames(std::span<const uint8_t> animation_file, uint32_t vertices_count, std::vector<uint8_t>& joined, uint32_t& frames_count)
{
	BinaryReader reader(animation_file);
	const uint32_t file_vertices_count = reader.U16();
	if (!reader.Ok() || file_vertices_count != vertices_count)
		return false;
	const size_t frame_size = size_t(vertices_count) * 6;
	// Only whole frames count. A trailing partial frame is not copied.
	frames_count = uint32_t(reader.Remaining() / frame_size);
	const std::span<const uint8_t> frames = reader.Span(frames_count * frame_size);
	joined.insert(joined.end(), frames.begin(), frames.end());
	return frames_count != 0;
}

} // namespace

bool LoadModel(std::span<const uint8_t> model_file, std::span<const uint8_t> animation_file, Model& out)
{
	// out is emptied before and after a failed load, so a failure never leaves part of a model
	// behind.
	out = Model{};
	if (LoadModelImpl(model_file, animation_file, out))
		return true;
	out = Model{};
	return false;
}

bool LoadModelWithAnimations(std::span<const uint8_t> model_file, std::span<const std::span<const uint8_t>> animation_files, Model& out)
{
	out = Model{};
	ModelHeader header{};
	// The header is read first so that each animation file's vertex count can be checked against
	// it.
	if (animation_files.empty() || !ReadHeader(model_file, header))
		return false;

	// The two leading bytes take the place of the count word that ReadModelFrames skips when it
	// starts reading at offset 2.
	std::vector<uint8_t> joined(2, 0);
	std::vector<ModelAnimation> animations;
	for (const std::span<const uint8_t> animation_file : animation_files)
	{
		uint32_t frames_count = 0;
		if (!AppendAnimationFrames(animation_file, header.vertices_count, joined, frames_count))
			return false;
		// Frames are numbered across all files. Files of 5 and 3 frames give {0, 0, 5} and {1, 5,
		// 3}.
		const uint32_t first_frame = animations.empty() ? 0 : animations.back().first_frame + animations.back().frames_count;
		animations.push_back(ModelAnimation{uint32_t(animations.size()), first_frame, frames_count});
	}
	// Because every appended part is whole frames, LoadModel's frame count equals the sum of the
	// per-file counts.
	if (!LoadModel(model_file, joined, out))
		return false;
	out.animations = std::move(animations);
	return true;
}

} // namespace Varkhold
