#include "sound/mixer.h"
#include "sound/sound_data.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace Varkhold::Sound
{

namespace
{

constexpr uint32_t c_output_frequency = 22050;
constexpr uint32_t c_frames = 512;

// Sound data over a byte vector owned by the test.
class TestSound : public ISoundData
{
public:
	TestSound(std::vector<uint8_t> bytes, SoundDataType type, uint32_t in_frequency)
		: bytes_(std::move(bytes))
	{
		frequency = in_frequency;
		data_type = type;
		data = bytes_.data();
		const bool wide = type == SoundDataType::Signed16 || type == SoundDataType::Unsigned16;
		samples_count = uint32_t(bytes_.size() / (wide ? 2 : 1));
	}

private:
	std::vector<uint8_t> bytes_;
};

struct MixerFixture
{
	Channel& Play(const ISoundData& sound, float volume, bool looped = false, uint32_t slot = 0)
	{
		Channel& channel = channels[slot];
		channel.is_active = true;
		channel.volume[0] = channel.volume[1] = volume;
		channel.looped = looped;
		channel.position = 0;
		channel.src_sound_data = &sound;
		return channel;
	}

	// Mixes one request; returns the interleaved output.
	std::vector<int16_t> Mix(uint32_t frames = c_frames)
	{
		std::vector<int32_t> mix_buffer(2 * frames, 12345); // garbage: the mixer clears it
		std::vector<int16_t> out(2 * frames);
		MixChannels(channels, c_output_frequency, mix_buffer, out);
		return out;
	}

	Channels channels;
};

std::vector<uint8_t> Constant(size_t count, uint8_t value)
{
	return std::vector<uint8_t>(count, value);
}

} // namespace

TEST(MixerTest, HalfRateSoundAdvancesHalfAsFastAndInterpolates)
{
	MixerFixture mixer;
	const TestSound sound({0, 100, 200, 44}, SoundDataType::Signed8, 11025); // 200 reads as -56
	Channel& channel = mixer.Play(sound, 1.0f);
	const std::vector<int16_t> out = mixer.Mix(4);
	// Step 512: frames at samples 0, 0.5, 1 and 1.5.
	EXPECT_EQ(out, (std::vector<int16_t>{0, 0, 50 * 256, 50 * 256, 100 * 256, 100 * 256, 22 * 256, 22 * 256}));
	EXPECT_EQ(channel.position, 2u);

	const TestSound long_sound(Constant(10000, 0), SoundDataType::Signed8, 11025);
	Channel& long_channel = mixer.Play(long_sound, 1.0f);
	mixer.Mix();
	EXPECT_EQ(long_channel.position, 256u);
	mixer.Mix();
	EXPECT_EQ(long_channel.position, 512u);
}

TEST(MixerTest, OneSampleSoundIsSilentAndEndsAtOnce)
{
	MixerFixture mixer;
	const TestSound sound({127}, SoundDataType::Signed8, 11025);
	Channel& channel = mixer.Play(sound, 1.0f);
	EXPECT_EQ(mixer.Mix(), std::vector<int16_t>(2 * c_frames, 0));
	EXPECT_EQ(channel.position, 1u);
	EXPECT_TRUE(channel.is_active); // the engine frees it, not the mixer
	mixer.Mix();
	EXPECT_EQ(channel.position, 1u);
}

TEST(MixerTest, SumIsClampedSymmetrically)
{
	MixerFixture mixer;
	const TestSound loud(Constant(2000, 127), SoundDataType::Signed8, 22050);
	const TestSound quiet_negative(Constant(2000, 0x80), SoundDataType::Signed8, 22050);
	mixer.Play(loud, 1.0f, false, 0);
	mixer.Play(loud, 1.0f, false, 1);
	std::vector<int16_t> out = mixer.Mix();
	EXPECT_EQ(out.front(), 32767);
	EXPECT_EQ(out.back(), 32767);

	mixer.Play(quiet_negative, 1.0f, false, 0);
	mixer.Play(quiet_negative, 1.0f, false, 1);
	out = mixer.Mix();
	EXPECT_EQ(out.front(), -32767);
	EXPECT_EQ(out.back(), -32767);
}

TEST(MixerTest, VolumesAndFormats)
{
	struct Case
	{
		std::vector<uint8_t> bytes;
		SoundDataType type;
		float left, right;
		int16_t expected_left, expected_right;
	};
	const Case cases[] = {
		{Constant(8, 100), SoundDataType::Signed8, 0.5f, 0.25f, 100 * 128, 100 * 64},
		{Constant(8, 128), SoundDataType::Unsigned8, 1.0f, 1.0f, 0, 0}, // 128 is silence
		{Constant(8, 228), SoundDataType::Unsigned8, 1.0f, 0.0f, 100 * 256, 0},
		// 16-bit sound on the 8-bit scale: 0x6400 is 100 * 256.
		{{0x00, 0x64, 0x00, 0x64, 0x00, 0x64}, SoundDataType::Signed16, 1.0f, 0.5f, 100 * 256, 100 * 128},
		{{0x00, 0xE4, 0x00, 0xE4, 0x00, 0xE4}, SoundDataType::Unsigned16, 1.0f, 1.0f, 100 * 256, 100 * 256},
		// Negative or not-a-number volumes are silence, huge ones still clamp.
		{Constant(8, 100), SoundDataType::Signed8, -1.0f, std::numeric_limits<float>::quiet_NaN(), 0, 0},
		{Constant(8, 100), SoundDataType::Signed8, 1e30f, 1e30f, 32767, 32767},
	};
	for (const Case& c : cases)
	{
		MixerFixture mixer;
		const TestSound sound(c.bytes, c.type, 22050);
		Channel& channel = mixer.Play(sound, 0.0f);
		channel.volume[0] = c.left;
		channel.volume[1] = c.right;
		const std::vector<int16_t> out = mixer.Mix(2);
		EXPECT_EQ(out[0], c.expected_left) << int(c.type);
		EXPECT_EQ(out[1], c.expected_right) << int(c.type);
	}
}

TEST(MixerTest, LoopedSoundShorterThanRequestRestartsWithinIt)
{
	MixerFixture mixer;
	std::vector<uint8_t> bytes(100);
	for (size_t i = 0; i < bytes.size(); ++i)
		bytes[i] = uint8_t(i);
	const TestSound sound(bytes, SoundDataType::Signed8, 22050);
	Channel& channel = mixer.Play(sound, 1.0f, true);
	const std::vector<int16_t> out = mixer.Mix();
	// 99 frames can be interpolated before the last sample, then it starts again.
	EXPECT_EQ(out[2 * 98], 98 * 256);
	EXPECT_EQ(out[2 * 99], 0);
	EXPECT_EQ(out[2 * 100], 256);
	EXPECT_EQ(out[2 * 511], (511 % 99) * 256);
	EXPECT_EQ(channel.position, 511u % 99u + 1u);
}

TEST(MixerTest, DegenerateChannelsNeitherHangNorReadOutside)
{
	MixerFixture mixer;
	// Looped sounds too short to play from their start once kept the audio thread looping forever.
	const TestSound empty({}, SoundDataType::Unsigned8, 22050);
	const TestSound one({50}, SoundDataType::Signed8, 22050);
	mixer.Play(empty, 1.0f, true, 0);
	mixer.Play(one, 1.0f, true, 1);
	// A rate below 1/1024 of the output rate once divided by zero.
	const TestSound slow(Constant(10, 10), SoundDataType::Signed8, 0);
	Channel& slow_channel = mixer.Play(slow, 1.0f, false, 2);
	// A channel handed a shorter sound while active starts past its end.
	const TestSound short_sound(Constant(10, 10), SoundDataType::Signed8, 22050);
	Channel& beyond = mixer.Play(short_sound, 1.0f, false, 3);
	beyond.position = 5000;
	Channel& beyond_looped = mixer.Play(short_sound, 1.0f, true, 4);
	beyond_looped.position = 5000;
	// Inactive channels and channels without data add nothing.
	mixer.Play(short_sound, 1.0f, false, 5).is_active = false;
	mixer.channels[6].is_active = true;

	const std::vector<int16_t> out = mixer.Mix();
	EXPECT_EQ(out[0], 10 * 256 + 10 * 256); // the slow sound and the restarted looped one
	EXPECT_EQ(slow_channel.position, 0u);
	EXPECT_EQ(beyond.position, 10u);
	EXPECT_LT(beyond_looped.position, 10u);
	EXPECT_EQ(mixer.channels[0].position, 0u);
	EXPECT_EQ(mixer.channels[1].position, 0u);
}

} // namespace Varkhold::Sound
