/*
 * Synthesizes a short sound at 11025 Hz and encodes it in three formats. SynthesizeSound sweeps a
 * sine tone linearly from start_hz to end_hz, mixes it with seeded pseudo-random noise by the
 * noise weight, and shapes it with a quick attack and a linear fade. Each encoder calls
 * SynthesizeSound and then scales and clamps the float samples to its own sample format.
 */
#include "sample_data/sound_files.h"

#include "sample_data/byte_writer.h"

#include <algorithm>
#include <cmath>

namespace Varkhold::SampleData
{

namespace
{

constexpr unsigned c_rate = 11025;

} // namespace

std::vector<float> SynthesizeSound(const SoundShape& shape)
{
	// Truncates toward zero, so 0.2 seconds gives 2205 samples.
	const size_t count = size_t(shape.seconds * float(c_rate));
	std::vector<float> samples(count);
	// The seed only sets the noise generator's starting state, so equal shapes give identical
	// bytes.
	uint32_t noise_state = shape.seed * 2654435761u + 1u;
	double phase = 0.0;
	for (size_t i = 0; i < count; ++i)
	{
		const float t = float(i) / float(count);
		const float hz = shape.start_hz + (shape.end_hz - shape.start_hz) * t;
		// Phase is kept in cycles and accumulated per sample, so a pitch sweep stays continuous
		// instead of jumping.
		phase += double(hz) / double(c_rate);
		noise_state = noise_state * 1664525u + 1013904223u;
		// The top 24 bits of the state are mapped onto -1 .. 1.
		const float noise = float(noise_state >> 8) / float(1u << 24) * 2.0f - 1.0f;
		const float tone = std::sin(float(phase * 6.283185307179586));
		// Rises to full over the first 1/40 of the sound, then fades linearly; at t = 0.5 the gain
		// is 0.5.
		const float envelope = std::min(1.0f, t * 40.0f) * (1.0f - t);
		samples[i] = (tone * (1.0f - shape.noise) + noise * shape.noise) * envelope * 0.8f;
	}
	return samples;
}

std::vector<uint8_t> EncodeRawSound(const SoundShape& shape)
{
	std::vector<uint8_t> out;
	for (float s : SynthesizeSound(shape))
		out.push_back(uint8_t(std::clamp(std::lround(128.0f + s * 127.0f), 0l, 255l)));
	return out;
}

std::vector<uint8_t> EncodeSignedSound(const SoundShape& shape)
{
	std::vector<uint8_t> out;
	for (float s : SynthesizeSound(shape))
		out.push_back(uint8_t(int8_t(std::clamp(std::lround(s * 127.0f), -127l, 127l))));
	return out;
}

std::vector<uint8_t> EncodeWavSound(const SoundShape& shape)
{
	const std::vector<float> samples = SynthesizeSound(shape);
	const uint32_t data_size = uint32_t(samples.size() * 2);
	ByteWriter out;
	out.Text("RIFF");
	// RIFF size counts the 36 header bytes after this field plus the data; 2205 samples give 4410
	// data bytes.
	out.U32(36 + data_size);
	out.Text("WAVE");
	out.Text("fmt ");
	out.U32(16);
	out.U16(1); // PCM
	out.U16(1); // mono
	out.U32(c_rate);
	// Byte rate and block align follow from two bytes per mono sample.
	out.U32(c_rate * 2);
	out.U16(2);
	out.U16(16);
	out.Text("data");
	out.U32(data_size);
	for (float s : samples)
		out.I16(int16_t(std::clamp(std::lround(s * 32767.0f), -32767l, 32767l)));
	return out.Take();
}

} // namespace Varkhold::SampleData
