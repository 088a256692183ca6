/*
 * Decodes a WAV file through SDL into the ISoundData fields. Whenever a step fails, the fallback
 * format set by the constructor stays. The sample chunk's length is first cut to the bytes
 * actually present, then SDL loads the file from memory. Formats other than 8- or 16-bit integer
 * mono are released again.
 */
#include "sound/wav_sound_data.h"

#include <SDL.h>

#include <cstdint>

namespace Varkhold::Sound
{

namespace
{

constexpr uint32_t c_empty_wav_frequency = 22050;

bool IsKeptFormat(const SDL_AudioSpec& spec)
{
	const unsigned bits = SDL_AUDIO_BITSIZE(spec.format);
	// 16-bit samples are read as little-endian by the mixer.
	const bool byte_order_ok = bits == 8 || !SDL_AUDIO_ISBIGENDIAN(spec.format);
	return (bits == 8 || bits == 16) && !SDL_AUDIO_ISFLOAT(spec.format) && byte_order_ok && spec.channels == 1 &&
		spec.freq > 0;
}

SoundDataType TypeOf(const SDL_AudioSpec& spec)
{
	const bool is_signed = SDL_AUDIO_ISSIGNED(spec.format);
	if (SDL_AUDIO_BITSIZE(spec.format) == 8)
		return is_signed ? SoundDataType::Signed8 : SoundDataType::Unsigned8;
	return is_signed ? SoundDataType::Signed16 : SoundDataType::Unsigned16;
}

} // namespace

WavSoundData::WavSoundData(std::span<const uint8_t> file)
{
	frequency = c_empty_wav_frequency;
	data_type = SoundDataType::Unsigned8;
	Decode(file);
}

WavSoundData::~WavSoundData()
{
	Release();
}

void WavSoundData::Decode(std::span<const uint8_t> file)
{
	const std::optional<WavDataChunk> data_chunk = FindWavDataChunk(file);
	// SDL_RWFromConstMem takes the size as an int.
	if (!data_chunk || file.size() > size_t(INT32_MAX))
		return;
	// A copy that declares only the sample bytes present, so that no more is reserved.
	FileContent clamped;
	if (data_chunk->declared_length != data_chunk->available_length)
	{
		clamped.assign(file.begin(), file.end());
		for (unsigned i = 0; i < 4; ++i)
			clamped[data_chunk->length_offset + i] = uint8_t(data_chunk->available_length >> (8 * i));
		file = clamped;
	}

	SDL_RWops* const stream = SDL_RWFromConstMem(file.data(), int(file.size()));
	if (stream == nullptr)
		return;
	SDL_AudioSpec spec{};
	Uint32 length = 0;
	if (SDL_LoadWAV_RW(stream, 1, &spec, &sdl_buffer_, &length) == nullptr)
	{
		sdl_buffer_ = nullptr;
		return;
	}
	if (!IsKeptFormat(spec))
	{
		Release();
		return;
	}

	frequency = uint32_t(spec.freq);
	data_type = TypeOf(spec);
	data = sdl_buffer_;
	// Length counts bytes: 1000 bytes of 16-bit samples give 1000 / 2 = 500 samples.
	samples_count = length / (SDL_AUDIO_BITSIZE(spec.format) / 8u);
	decoded_ = true;
}

void WavSoundData::Release()
{
	if (sdl_buffer_ != nullptr)
		SDL_FreeWAV(sdl_buffer_);
	sdl_buffer_ = nullptr;
}

} // namespace Varkhold::Sound
