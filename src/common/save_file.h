#pragma once

#include "common/save_stream.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace Varkhold
{

// A save file: this header, the 32-byte comment, then the content.
struct SaveHeader
{
	std::array<char, 8> magic; // "VarkSav" and a NUL
	uint32_t version;
	uint32_t content_size;
	uint32_t content_hash;
};

constexpr std::array<char, 8> c_save_magic = {'V', 'a', 'r', 'k', 'S', 'a', 'v', '\0'};
constexpr uint32_t c_save_version = 262;
constexpr size_t c_save_header_size = 20;
constexpr size_t c_save_comment_offset = c_save_header_size;
constexpr size_t c_save_content_offset = c_save_comment_offset + sizeof(SaveComment);
constexpr unsigned c_save_slots = 10;

// CRC-32 with polynomial 0xEDB88320 and initial value 0xFFFFFFFF, without the
// final inversion ("123456789" gives 0x340BC6D9).
uint32_t CalculateContentHash(std::span<const uint8_t> data);

// Writes the save through a temporary file, so a failure keeps the old save.
bool SaveData(const char* file_name, const SaveComment& comment, const SaveLoadBuffer& data);
// Checks header, size and hash; on failure the output is untouched or empty.
bool LoadData(const char* file_name, SaveLoadBuffer& out_data);
// The comment always ends with a NUL, whatever the file holds.
bool GetSaveComment(const char* file_name, SaveComment& out_comment);

// "saves/save_%02d.vks", cut to the buffer.
void GetSaveFileNameForSlot(unsigned slot, char* buffer, size_t buffer_size);
void CreateSlotSavesDir();

} // namespace Varkhold
