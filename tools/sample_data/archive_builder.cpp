/*
 * Builds a flat archive in memory. Add turns each name into its stored form through ArchiveName
 * and keeps the first file for each name. Bad or clashing names are logged instead of stopping the
 * build. Build then writes the collected files in the order they were added.
 */
#include "sample_data/archive_builder.h"

#include "sample_data/byte_writer.h"

#include <algorithm>
#include <cctype>

namespace Varkhold::SampleData
{

std::string ArchiveName(const std::string& path)
{
	// Both slash kinds count as separators, so "GFX\STONE.CEL" and "GFX/STONE.CEL" both become
	// "STONE.CEL"; a path that ends in a separator gives an empty name.
	const size_t slash = path.find_last_of("/\\");
	std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
	for (char& c : name)
		c = char(std::toupper(static_cast<unsigned char>(c)));
	return name;
}

void ArchiveBuilder::Add(const std::string& name, std::vector<uint8_t> content)
{
	const std::string stored = ArchiveName(name);
	// The limit of 12 matches the fixed name field that Build writes for each entry.
	if (stored.empty() || stored.size() > 12)
	{
		errors_.push_back("bad name \"" + name + "\"");
		return;
	}
	const auto same = std::find_if(files_.begin(), files_.end(), [&](const File& f) { return f.name == stored; });
	if (same != files_.end())
	{
		// Adding the same content twice under one name is quietly accepted; only differing content
		// is an error.
		if (same->content != content)
			errors_.push_back("two different files named \"" + stored + "\"");
		return;
	}
	files_.push_back(File{stored, std::move(content)});
}

bool ArchiveBuilder::Contains(const std::string& name) const
{
	const std::string stored = ArchiveName(name);
	return std::any_of(files_.begin(), files_.end(), [&](const File& f) { return f.name == stored; });
}

std::vector<uint8_t> ArchiveBuilder::Build() const
{
	// One length byte, 12 name bytes, then 32-bit size and offset: 1 + 12 + 4 + 4 = 21.
	constexpr size_t c_entry_size = 21;
	ByteWriter out;
	out.Text("DRid");
	out.U16(uint16_t(files_.size()));
	// Data begins after the 4-byte magic, the 2-byte count and the directory; with two files the
	// first data byte is at 6 + 2 * 21 = 48.
	uint32_t offset = uint32_t(6 + c_entry_size * files_.size());
	for (const File& file : files_)
	{
		out.U8(uint8_t(file.name.size()));
		// Shorter names are padded with zero bytes up to the 12-byte field.
		uint8_t name[12] = {};
		std::copy(file.name.begin(), file.name.end(), name);
		out.Bytes(name);
		out.U32(uint32_t(file.content.size()));
		out.U32(offset);
		offset += uint32_t(file.content.size());
	}
	for (const File& file : files_)
		out.Bytes(file.content);
	return out.Take();
}

} // namespace Varkhold::SampleData
