#pragma once

#include <cstdint>
#include <vector>

namespace Varkhold::SampleData
{

// A short synthetic sound: a tone sliding from one pitch to another, mixed
// with noise, under a fading envelope. Deterministic for a given seed.
struct SoundShape
{
	float start_hz = 440.0f;
	float end_hz = 440.0f;
	float noise = 0.0f; // 0 pure tone, 1 pure noise
	float seconds = 0.2f;
	unsigned seed = 1;
};

// Samples in -1 .. 1 at 11025 Hz.
std::vector<float> SynthesizeSound(const SoundShape& shape);

// Raw sound file: unsigned 8-bit mono samples at 11025 Hz, no header.
std::vector<uint8_t> EncodeRawSound(const SoundShape& shape);
// Monster sounds embedded in models: signed 8-bit.
std::vector<uint8_t> EncodeSignedSound(const SoundShape& shape);
// WAV file: 16-bit signed mono PCM at 11025 Hz.
std::vector<uint8_t> EncodeWavSound(const SoundShape& shape);

} // namespace Varkhold::SampleData
