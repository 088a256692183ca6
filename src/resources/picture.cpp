/*
 * Decodes CEL pictures: a width and a height read from byte 2, then width * height colour indices
 * after a fixed 800-byte header. LoadCel fetches the file through the virtual file system and adds
 * the warnings.
 */
#include "resources/picture.h"

#include "common/binary_reader.h"
#include "common/log.h"
#include "resources/vfs.h"

namespace Varkhold
{

namespace
{
constexpr size_t c_cel_header_size = 800;
}

bool DecodeCel(std::span<const uint8_t> content, CelPicture& out)
{
	// Resetting first leaves out empty on every refusal below.
	out = {};
	BinaryReader reader(content, 2);
	const uint32_t width = reader.U16();
	const uint32_t height = reader.U16();
	const size_t pixels_count = size_t(width) * height;
	reader.Seek(c_cel_header_size);
	const std::span<const uint8_t> pixels = reader.Span(pixels_count);
	// Checked once, after all reads. A zero width or height is refused like a short file.
	if (!reader.Ok() || pixels_count == 0)
		return false;
	out.size = {width, height};
	out.pixels.assign(pixels.begin(), pixels.end());
	return true;
}

bool LoadCel(const Vfs& vfs, const char* file_name, CelPicture& out)
{
	const FileContent content = vfs.ReadFile(file_name);
	if (content.empty())
	{
		out = {};
		Log::Info("Warning, picture \"", file_name, "\" not found");
		return false;
	}
	if (!DecodeCel(content, out))
	{
		Log::Info("Warning, picture \"", file_name, "\" is damaged");
		return false;
	}
	return true;
}

} // namespace Varkhold
