/*
 * Helpers that write game data in the layouts the loaders read, so tests can build archives, CEL
 * pictures, 3O models and ANI animations byte by byte. Bytes appends little-endian values, and
 * MakeArchive, MakeCel, Make3O and MakeAni lay out whole files with it. WriteFile puts the result
 * where a Vfs can open it, and LogCapture records log lines for as long as it lives. The writers
 * do not check their input, so tests can write inconsistent files on purpose.
 */
#pragma once

#include "common/log.h"
#include "resources/file_content.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Varkhold::TestFixtures
{

// Little-endian writer for hand-made game data in tests.
class Bytes
{
public:
	Bytes& U8(uint8_t v) { data.push_back(v); return *this; }
	// Writes the low byte first; U32 likewise writes its low word first, so U32(0x01020304) gives
	// 04 03 02 01.
	Bytes& U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }
	Bytes& I16(int16_t v) { return U16(uint16_t(v)); }
	Bytes& U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
	// Copies the characters only, with no length or terminator.
	Bytes& Text(std::string_view text) { data.insert(data.end(), text.begin(), text.end()); return *this; }
	Bytes& Append(const FileContent& bytes) { data.insert(data.end(), bytes.begin(), bytes.end()); return *this; }
	Bytes& Fill(size_t count, uint8_t v = 0) { data.insert(data.end(), count, v); return *this; }
	// Pads with zeros up to an absolute offset.
	Bytes& PadTo(size_t offset) { if (data.size() < offset) data.resize(offset, 0); return *this; }

	FileContent data;
};

// Name and contents of one archive entry. The directory stores at most 12 name characters.
struct ArchiveFile
{
	std::string name;
	FileContent content;
};

// A "DRid" archive with the files in directory order.
inline FileContent MakeArchive(const std::vector<ArchiveFile>& files)
{
	Bytes out;
	out.Text("DRid").U16(uint16_t(files.size()));
	// Contents start after the 6-byte header ('DRid' and the count) plus 21 directory bytes per
	// file. With two files the first starts at 48, and the second at 48 plus the first's size.
	uint32_t offset = uint32_t(6 + 21 * files.size());
	for (const ArchiveFile& file : files)
	{
		// The name field is 12 zero-padded bytes, preceded by a length byte and followed by the
		// size and offset words.
		char name[12] = {};
		std::memcpy(name, file.name.data(), std::min<size_t>(file.name.size(), 12));
		out.U8(uint8_t(file.name.size()));
		out.data.insert(out.data.end(), name, name + 12);
		out.U32(uint32_t(file.content.size())).U32(offset);
		offset += uint32_t(file.content.size());
	}
	for (const ArchiveFile& file : files)
		out.Append(file.content);
	return out.data;
}

inline FileContent TextFile(std::string_view text)
{
	return FileContent(text.begin(), text.end());
}

// A CEL picture; pixels row by row from the top.
inline FileContent MakeCel(uint16_t width, uint16_t height, const FileContent& pixels)
{
	// Writes a zero word, the width and the height, then zeros up to offset 800 where the pixels
	// begin. The pixel count is not checked against width x height.
	Bytes out;
	out.U16(0).U16(width).U16(height).PadTo(800).Append(pixels);
	return out.data;
}

// One 32-byte polygon record.
struct Polygon
{
	uint16_t vertex_ids[4];
	uint16_t tex_coords[4][2];
	uint8_t groups;
	uint8_t flags;
	uint16_t v_offset;
};

inline void WritePolygon(Bytes& out, const Polygon& polygon)
{
	for (uint16_t id : polygon.vertex_ids)
		out.U16(id);
	for (const auto& tc : polygon.tex_coords)
		out.U16(tc[0]).U16(tc[1]);
	// The four zero bytes sit between the coordinates and the groups byte, completing 8 + 16 + 4 +
	// 1 + 1 + 2 = 32 bytes.
	out.U32(0).U8(polygon.groups).U8(polygon.flags).U16(polygon.v_offset);
}

using Frame = std::vector<std::array<int16_t, 3>>;

// Each vertex takes 6 bytes (x, y, z), so a 4-vertex frame is 24 bytes.
inline void WriteFrame(Bytes& out, const Frame& frame)
{
	for (const auto& v : frame)
		out.I16(v[0]).I16(v[1]).I16(v[2]);
}

// A 3O model file.
inline FileContent Make3O(const std::vector<Polygon>& polygons, const Frame& reference, uint16_t texture_word, const FileContent& texture)
{
	// Polygons start at 0 and are padded to 12800. The reference frame starts at 12800 and is
	// padded to 18432. Then come the vertex count, polygon count and texture word, then the
	// texture. More than 400 polygons or 938 vertices would run past a pad and shift every later
	// offset.
	Bytes out;
	for (const Polygon& p : polygons)
		WritePolygon(out, p);
	out.PadTo(12800);
	WriteFrame(out, reference);
	out.PadTo(18432).U16(uint16_t(reference.size())).U16(uint16_t(polygons.size())).U16(texture_word).Append(texture);
	return out.data;
}

// An ANI file: vertex count word, then frames.
inline FileContent MakeAni(uint16_t vertices_count, const std::vector<Frame>& frames)
{
	Bytes out;
	// The count word is written as given, so tests can make it disagree with the frames.
	out.U16(vertices_count);
	for (const Frame& f : frames)
		WriteFrame(out, f);
	return out.data;
}

inline void WriteFile(const std::filesystem::path& path, const FileContent& content)
{
	// A bare file name has no parent path, so the current directory is created instead. The file
	// is truncated and written in binary.
	std::filesystem::create_directories(path.parent_path().empty() ? "." : path.parent_path());
	std::ofstream file(path, std::ios::binary | std::ios::trunc);
	file.write(reinterpret_cast<const char*>(content.data()), std::streamsize(content.size()));
}

inline std::string AsString(const FileContent& content)
{
	return std::string(content.begin(), content.end());
}

// Collects the log lines written while it lives.
class LogCapture
{
public:
	// Routes every log line into lines until destruction, when the listener is reset to an empty
	// one.
	LogCapture() { Log::SetLogListener([this](std::string line) { lines.push_back(std::move(line)); }); }
	~LogCapture() { Log::SetLogListener({}); }
	size_t CountStartingWith(std::string_view prefix) const
	{
		size_t count = 0;
		for (const std::string& line : lines)
			count += line.starts_with(prefix) ? 1 : 0;
		return count;
	}
	// Lines starting with 'Warning, ' and with 'Error, ' both count.
	size_t Warnings() const { return CountStartingWith("Warning, ") + CountStartingWith("Error, "); }

	std::vector<std::string> lines;
};

} // namespace Varkhold::TestFixtures
