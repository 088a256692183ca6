/*
 * Writes and reads save files made of a fixed header, a comment and the content bytes, in that
 * order. SaveData fills the header with magic, version, content size and a hash from
 * CalculateContentHash, then hands the three pieces to WriteFileAtomically. LoadData opens the
 * file read-only and passes it to ReadCheckedContent, which accepts the content only when size,
 * magic, version and hash all agree. GetSaveComment reads only the comment and never checks the
 * header fields.
 */
#include "common/save_file.h"

#include "common/file_utils.h"
#include "common/log.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include <sys/stat.h>

namespace Varkhold
{

namespace
{

// Builds the 256-entry lookup table at compile time; each entry is its byte value shifted right
// eight times, with the constant XORed in whenever a 1 bit drops out.
constexpr std::array<uint32_t, 256> InitCRC32Table()
{
	std::array<uint32_t, 256> table{};
	for (uint32_t i = 0; i < 256; ++i)
	{
		uint32_t value = i;
		for (int bit = 0; bit < 8; ++bit)
			value = (value & 1u) != 0 ? (value >> 1) ^ 0xEDB88320u : value >> 1;
		table[i] = value;
	}
	return table;
}

constexpr std::array<uint32_t, 256> c_crc32_table = InitCRC32Table();

// Fields are copied to offsets 0, 8, 12 and 16 in the machine's own byte order, independent of
// SaveHeader's in-memory padding.
std::array<uint8_t, c_save_header_size> SerializeHeader(const SaveHeader& header)
{
	std::array<uint8_t, c_save_header_size> bytes{};
	std::memcpy(bytes.data(), header.magic.data(), 8);
	std::memcpy(bytes.data() + 8, &header.version, 4);
	std::memcpy(bytes.data() + 12, &header.content_size, 4);
	std::memcpy(bytes.data() + 16, &header.content_hash, 4);
	return bytes;
}

// Mirrors SerializeHeader and reads each field back from the same offset.
SaveHeader DeserializeHeader(const std::array<uint8_t, c_save_header_size>& bytes)
{
	SaveHeader header{};
	std::memcpy(header.magic.data(), bytes.data(), 8);
	std::memcpy(&header.version, bytes.data() + 8, 4);
	std::memcpy(&header.content_size, bytes.data() + 12, 4);
	std::memcpy(&header.content_hash, bytes.data() + 16, 4);
	return header;
}

// Reads and checks everything of an open save file; logs the reason of a refusal.
bool ReadCheckedContent(std::FILE* const file, SaveLoadBuffer& out_data)
{
	// A directory or an unknown size counts as too small.
	const uint64_t file_size = GetRegularFileSize(file).value_or(0);
	// Checked before anything is read, so a smaller file never reaches the header parse.
	if (file_size < c_save_content_offset)
	{
		Log::Info("Save file is broken - it is too small.");
		return false;
	}

	std::array<uint8_t, c_save_header_size> header_bytes{};
	if (FileRead(file, header_bytes.data(), header_bytes.size()) != header_bytes.size())
	{
		Log::Info("Save file is broken - it is too small.");
		return false;
	}
	const SaveHeader header = DeserializeHeader(header_bytes);
	if (header.magic != c_save_magic)
	{
		Log::Info("Save file is not a Varkhold save.");
		return false;
	}
	if (header.version != c_save_version)
	{
		Log::Info("Save file has different version.");
		return false;
	}
	// The size must match exactly: content_size 1000 requires c_save_content_offset + 1000 bytes.
	// This also bounds the buffer allocated below by the real file size.
	if (file_size != c_save_content_offset + uint64_t(header.content_size))
	{
		Log::Info("Save file has content size, different from actual file size.");
		return false;
	}

	SaveComment comment{};
	SaveLoadBuffer content(header.content_size);
	// The comment is only read past; it is not kept.
	if (FileRead(file, comment.data(), comment.size()) != comment.size() ||
		FileRead(file, content.data(), content.size()) != content.size())
	{
		// Failures from here on clear out_data; the earlier refusals leave it as the caller passed
		// it.
		out_data.clear();
		Log::Info("Save file is broken - it is too small.");
		return false;
	}
	if (CalculateContentHash(content) != header.content_hash)
	{
		out_data.clear();
		Log::Info("Save file is broken - saved content hash is different from actual content hash.");
		return false;
	}
	out_data = std::move(content);
	return true;
}

} // namespace

uint32_t CalculateContentHash(const std::span<const uint8_t> data)
{
	// The running value starts with all bits set and is returned as it stands, with no final
	// inversion.
	uint32_t crc = 0xFFFFFFFFu;
	for (const uint8_t byte : data)
		crc = (crc >> 8) ^ c_crc32_table[(crc ^ byte) & 0xFFu];
	return crc;
}

bool SaveData(const char* const file_name, const SaveComment& comment, const SaveLoadBuffer& data)
{
	// content_size has 32 bits, so larger content cannot be described in the header.
	if (data.size() > UINT32_MAX)
	{
		Log::Info("Can not write save \"", file_name, "\"");
		return false;
	}
	SaveHeader header{};
	header.magic = c_save_magic;
	header.version = c_save_version;
	header.content_size = uint32_t(data.size());
	header.content_hash = CalculateContentHash(data);
	const std::array<uint8_t, c_save_header_size> header_bytes = SerializeHeader(header);

	// This order is the order in which ReadCheckedContent reads the pieces back.
	const std::span<const uint8_t> pieces[] = {
		header_bytes,
		std::span(reinterpret_cast<const uint8_t*>(comment.data()), comment.size()),
		data,
	};
	if (!WriteFileAtomically(file_name, pieces))
	{
		Log::Info("Can not write save \"", file_name, "\"");
		return false;
	}
	return true;
}

bool LoadData(const char* const file_name, SaveLoadBuffer& out_data)
{
	std::FILE* const file = std::fopen(file_name, "rb");
	if (file == nullptr)
	{
		Log::Info("Can not read save \"", file_name, "\".");
		return false;
	}
	const bool ok = ReadCheckedContent(file, out_data);
	// The file is closed on every path, whether the checks passed or not.
	std::fclose(file);
	return ok;
}

bool GetSaveComment(const char* const file_name, SaveComment& out_comment)
{
	std::FILE* const file = std::fopen(file_name, "rb");
	if (file == nullptr)
		return false;
	SaveComment comment{};
	// The minimum size is the same as for a full load, then a seek goes straight to the comment.
	// Because && short-circuits, nothing is read from a file that is too small.
	const bool ok = GetRegularFileSize(file).value_or(0) >= c_save_content_offset &&
		std::fseek(file, long(c_save_comment_offset), SEEK_SET) == 0 &&
		FileRead(file, comment.data(), comment.size()) == comment.size();
	std::fclose(file);
	if (!ok)
		return false;
	// The file may hold 32 characters without a NUL; the menus expect a terminated text.
	comment.back() = '\0';
	// out_comment changes only on success.
	out_comment = comment;
	return true;
}

void GetSaveFileNameForSlot(const unsigned slot, char* const buffer, const size_t buffer_size)
{
	if (buffer_size == 0)
		return;
	// Slot 3 gives "saves/save_03.vks" and slot 123 gives "saves/save_123.vks"; a small buffer
	// gets a truncated, NUL-terminated name.
	std::snprintf(buffer, buffer_size, "saves/save_%02u.vks", slot);
}

void CreateSlotSavesDir()
{
	// An existing directory is fine.
	mkdir("saves", 0755);
}

} // namespace Varkhold
