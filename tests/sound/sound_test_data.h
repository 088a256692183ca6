/*
 * Builds WAV files in memory for the sound tests. Bytes appends little-endian integers and
 * four-character tags to a FileContent. FmtChunk lays out a format chunk with a 16-byte body from
 * a WavFormat. MakeWav puts that chunk and a data chunk holding the given sample bytes inside a
 * RIFF container.
 */
#pragma once

#include "resources/file_content.h"

#include <cstdint>
#include <string_view>

namespace Varkhold::SoundTestData
{

// Little-endian byte writer for hand-made sound files.
struct Bytes
{
	Bytes& U16(uint16_t v)
	{
		data.push_back(uint8_t(v));
		data.push_back(uint8_t(v >> 8));
		return *this;
	}
	Bytes& U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
	Bytes& Tag(std::string_view tag)
	{
		data.insert(data.end(), tag.begin(), tag.end());
		return *this;
	}
	Bytes& Append(const FileContent& bytes)
	{
		data.insert(data.end(), bytes.begin(), bytes.end());
		return *this;
	}

	FileContent data;
};

struct WavFormat
{
	uint16_t format_tag = 1; // 1 integer PCM, 3 float
	uint16_t channels = 1;
	uint32_t frequency = 11025;
	uint16_t bits = 16;
};

inline Bytes FmtChunk(const WavFormat& format)
{
	// Bytes per frame: with the defaults, 1 channel of 16 bits gives 2, so the byte rate written
	// below is 11025 * 2 = 22050.
	const uint16_t block_align = uint16_t(format.channels * format.bits / 8);
	Bytes chunk;
	chunk.Tag("fmt ").U32(16).U16(format.format_tag).U16(format.channels).U32(format.frequency);
	chunk.U32(format.frequency * block_align).U16(block_align).U16(format.bits);
	return chunk;
}

inline FileContent MakeWav(const WavFormat& format, const FileContent& samples)
{
	const Bytes fmt = FmtChunk(format);
	Bytes file;
	// The RIFF size counts everything after its own field: 4 for the WAVE tag, 24 for the fmt
	// chunk with its header, and 8 for the data header, plus the samples. For example, 100 sample
	// bytes give 136.
	file.Tag("RIFF").U32(uint32_t(4 + fmt.data.size() + 8 + samples.size())).Tag("WAVE");
	file.Append(fmt.data).Tag("data").U32(uint32_t(samples.size())).Append(samples);
	return file.data;
}

} // namespace Varkhold::SoundTestData
