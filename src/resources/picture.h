#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace Varkhold
{

class Vfs;

struct PictureSize
{
	uint32_t width = 0;
	uint32_t height = 0;
};

// An 8-bit picture, row by row from the top.
struct CelPicture
{
	PictureSize size;
	std::vector<uint8_t> pixels; // size.width * size.height colour indices
};

// Decodes a CEL file (width at byte 2, height at byte 4, pixels from byte 800).
// Refuses, leaving out empty, a file shorter than its header and pixels or a
// picture with no pixels; the caller logs with the file's name.
bool DecodeCel(std::span<const uint8_t> content, CelPicture& out);

// Reads and decodes a CEL file; a missing or damaged one gives a warning and false.
bool LoadCel(const Vfs& vfs, const char* file_name, CelPicture& out);

} // namespace Varkhold
