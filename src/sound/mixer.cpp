#include "sound/mixer.h"

#include "sound/sound_data.h"

#include <algorithm>

namespace Varkhold::Sound
{

namespace
{

// Positions and volumes are fixed point with 10 fractional bits, volumes with 8.
constexpr uint32_t c_fraction_bits = 10;
constexpr uint64_t c_fraction_one = 1u << c_fraction_bits;
constexpr int64_t c_max_output = 32767;
// Far above anything audible; keeps the products in range for any volume.
constexpr float c_max_volume = 16.0f;

int64_t VolumeToFixed(float volume)
{
	if (!(volume > 0.0f)) // also NaN
		return 0;
	return int64_t(std::min(volume, c_max_volume) * 256.0f);
}

struct ChannelMix
{
	const ISoundData& data;
	uint64_t step; // source advance per output frame, 1/1024 samples
	int64_t left, right;
};

// One source sample as a value of 16 fractional bits' worth: 8-bit samples
// range -128..127, 16-bit ones -32768..32767.
int64_t Sample(const ISoundData& data, uint64_t i)
{
	const uint8_t* const s = data.data;
	switch (data.data_type)
	{
	case SoundDataType::Signed8:
		return int8_t(s[i]);
	case SoundDataType::Unsigned8:
		return int64_t(s[i]) - 128;
	case SoundDataType::Signed16:
		return int16_t(uint16_t(s[2 * i] | (s[2 * i + 1] << 8)));
	case SoundDataType::Unsigned16:
		return int64_t(uint16_t(s[2 * i] | (s[2 * i + 1] << 8))) - 32768;
	}
	return 0;
}

// 16-bit samples are 256 times the 8-bit scale.
uint32_t VolumeShift(SoundDataType type)
{
	return type == SoundDataType::Signed16 || type == SoundDataType::Unsigned16 ? c_fraction_bits + 8 : c_fraction_bits;
}

// Adds n frames, linearly interpolated from source position p on; the caller
// guarantees that sample p + (n - 1) * step / 1024 + 1 exists.
void MixFrames(const ChannelMix& mix, uint64_t p, uint64_t n, std::span<int32_t> out)
{
	const uint32_t shift = VolumeShift(mix.data.data_type);
	for (uint64_t k = 0; k < n; ++k)
	{
		const uint64_t t = k * mix.step;
		const uint64_t i = p + (t >> c_fraction_bits);
		const int64_t f = int64_t(t & (c_fraction_one - 1));
		const int64_t s = Sample(mix.data, i) * (int64_t(c_fraction_one) - f) + Sample(mix.data, i + 1) * f;
		out[2 * k] += int32_t((mix.left * s) >> shift);
		out[2 * k + 1] += int32_t((s * mix.right) >> shift);
	}
}

// Frames that can be interpolated from p before the last sample.
uint64_t AvailableFrames(uint64_t count, uint64_t p, uint64_t step)
{
	if (p + 1 >= count)
		return 0;
	return ((count - p - 1) * c_fraction_one - 1) / step + 1;
}

void MixChannel(Channel& channel, uint32_t output_frequency, std::span<int32_t> mix_buffer)
{
	const ISoundData& data = *channel.src_sound_data;
	// A sound below 1/1024 of the output rate would not move at all.
	const uint64_t step = std::max<uint64_t>(1, uint64_t(data.frequency) * c_fraction_one / output_frequency);
	const ChannelMix mix{data, step, VolumeToFixed(channel.volume[0]), VolumeToFixed(channel.volume[1])};
	const uint64_t count = data.samples_count;
	const uint64_t frames = mix_buffer.size() / 2;

	uint64_t done = 0;
	while (true)
	{
		const uint64_t p = channel.position;
		const uint64_t n = std::min(AvailableFrames(count, p, step), frames - done);
		MixFrames(mix, p, n, mix_buffer.subspan(2 * done, 2 * n));

		// The advance covers the whole rest of the request; the fraction is dropped.
		uint64_t position = p + ((step * (frames - done)) >> c_fraction_bits);
		if (position > count)
			position = channel.looped ? 0 : count;
		else if (channel.looped && (n == 0 || position == count))
			position = 0;
		channel.position = uint32_t(position);

		if (!channel.looped)
			return;
		// A looped sound of fewer than two samples has nothing to play from its start.
		if (n == 0 && p == 0)
			return;
		done += n;
		if (done >= frames)
			return;
	}
}

} // namespace

void MixChannels(Channels& channels, uint32_t output_frequency, std::span<int32_t> mix_buffer, std::span<int16_t> out)
{
	const std::span<int32_t> mix = mix_buffer.first(out.size());
	std::fill(mix.begin(), mix.end(), 0);
	if (output_frequency != 0)
	{
		for (Channel& channel : channels)
		{
			if (channel.is_active && channel.src_sound_data != nullptr)
				MixChannel(channel, output_frequency, mix);
		}
	}
	for (size_t i = 0; i < out.size(); ++i)
		out[i] = int16_t(std::clamp<int64_t>(mix[i], -c_max_output, c_max_output));
}

} // namespace Varkhold::Sound
