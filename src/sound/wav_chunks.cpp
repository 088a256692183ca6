#include "sound/wav_sound_data.h"

#include "common/binary_reader.h"

#include <algorithm>
#include <cstdint>

namespace Varkhold::Sound
{

namespace
{

bool IsTag(uint32_t value, const char (&tag)[5])
{
	const auto byte = [&](unsigned i) { return uint32_t(uint8_t(tag[i])) << (8 * i); };
	return value == (byte(0) | byte(1) | byte(2) | byte(3));
}

} // namespace

std::optional<WavDataChunk> FindWavDataChunk(std::span<const uint8_t> file)
{
	BinaryReader reader(file);
	const uint32_t riff = reader.U32();
	reader.U32(); // RIFF size: often wrong in real files, the chunks are what counts
	const uint32_t wave = reader.U32();
	if (!reader.Ok() || !IsTag(riff, "RIFF") || !IsTag(wave, "WAVE"))
		return std::nullopt;

	while (reader.CanRead(8))
	{
		const uint32_t id = reader.U32();
		const size_t length_offset = reader.Position();
		const uint32_t length = reader.U32();
		const size_t remaining = reader.Remaining();
		// Sample data cut short still plays as far as it goes.
		if (IsTag(id, "data"))
			return WavDataChunk{length_offset, length, uint32_t(std::min<size_t>(length, remaining))};
		if (length > remaining)
			return std::nullopt;
		reader.Skip(length);
		if ((length & 1u) != 0 && reader.Remaining() != 0)
			reader.Skip(1); // chunks are padded to even sizes
	}
	return std::nullopt; // no sample data
}

} // namespace Varkhold::Sound
