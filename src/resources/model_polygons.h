#pragma once

#include "common/binary_reader.h"
#include "resources/model.h"

#include <cstdint>

namespace Varkhold
{

// Shared by the 3O and CAR readers: decoding of the 32-byte polygon records
// and of vertex frames into a Submodel.

enum class PolygonsFormat
{
	Model3O, // u / 64; v plus the texture word's upper bits, over the height; group mask 255
	Monster, // u / (64 * 256); v plus 4 * v offset, over height * 256; group bits or 64
};

struct PolygonsParams
{
	PolygonsFormat format;
	uint32_t vertices_count; // of one frame
	uint32_t texture_height;
	uint32_t v_add; // 3O texture word with bits 0 to 9 cleared
};

constexpr size_t c_polygon_record_size = 32;

// Reads polygons_count records from the reader's position into corners and
// triangle indices. False when the records run past the data or a corner's
// vertex index is not below the vertex count.
bool ReadPolygons(BinaryReader& reader, uint32_t polygons_count, const PolygonsParams& params, Submodel& out);

// Appends frames_count * vertices_count vertices; false when the data is short.
bool ReadFrames(BinaryReader& reader, uint32_t frames_count, uint32_t vertices_count, Submodel& out);

// One box per frame over the frame's vertices, in world units.
void ComputeBoundingBoxes(uint32_t vertices_count, Submodel& out);

// z range of one frame's vertices, in world units.
void ComputeZRange(const ModelAnimationVertex* vertices, uint32_t vertices_count, Submodel& out);

} // namespace Varkhold
