/*
 * Checks how sounds are read from the game archive. File names choose raw or WAV decoding, and WAV
 * headers give frequency, sample type and count. Damaged or unsupported WAVs become silent sounds
 * instead of failing, and monster sounds become signed 8-bit copies. Archive tests write "DRK.BIN"
 * with the resources fixtures, open it through a Vfs and call LoadSoundData, while WavSoundData is
 * also built straight from file bytes. An SDL allocation watch checks that a cut-short sample
 * chunk does not make the decoder reserve memory for its declared size.
 */
#include "sound/sound_data.h"
#include "sound/wav_sound_data.h"
#include "sound_test_data.h"

#include "resources/resources_fixtures.h"
#include "resources/vfs.h"
#include "sample_data/sample_data.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>

namespace Varkhold::Sound
{

namespace
{

using SoundTestData::Bytes;
using SoundTestData::MakeWav;
using SoundTestData::WavFormat;
using TestFixtures::LogCapture;
using TestFixtures::MakeArchive;
using TestFixtures::WriteFile;

// The fallback every rejected or damaged WAV must take: no samples, 22050 Hz and unsigned 8-bit.
// The label names the case in a failure message.
void ExpectSilentWav(const ISoundData& sound, const char* what)
{
	EXPECT_EQ(sound.samples_count, 0u) << what;
	EXPECT_EQ(sound.frequency, 22050u) << what;
	EXPECT_EQ(sound.data_type, SoundDataType::Unsigned8) << what;
}

} // namespace

// Only the last extension counts, and here only ".wav" and ".WAV" select WAV decoding. "C.Wav" and
// the name with no extension load the same bytes as raw unsigned 8-bit at 11025 Hz, one sample per
// byte, so the first sample is the 'R' of the RIFF header. The WAV names decode the 1000 bytes of
// 16-bit data to 500 samples.
TEST(SoundDataTest, ExtensionChoosesRawOrWav)
{
	const FileContent wav = MakeWav({}, FileContent(1000, 0));
	WriteFile("DRK.BIN",
		MakeArchive({{"A.RAW", wav}, {"B.PCM", wav}, {"C.Wav", wav}, {"D", wav}, {"E.wav", wav}, {"F.WAV", wav},
			{"G.X.wav", wav}}));
	const Vfs vfs("DRK.BIN", nullptr);

	for (const char* raw_name : {"A.RAW", "B.PCM", "C.Wav", "D"})
	{
		const ISoundDataPtr sound = LoadSoundData(raw_name, vfs);
		ASSERT_NE(sound, nullptr) << raw_name;
		EXPECT_EQ(sound->frequency, 11025u) << raw_name;
		EXPECT_EQ(sound->data_type, SoundDataType::Unsigned8) << raw_name;
		EXPECT_EQ(sound->samples_count, wav.size()) << raw_name;
		EXPECT_EQ(sound->data[0], 'R') << raw_name;
	}
	for (const char* wav_name : {"E.wav", "F.WAV", "G.X.wav"})
	{
		const ISoundDataPtr sound = LoadSoundData(wav_name, vfs);
		ASSERT_NE(sound, nullptr) << wav_name;
		EXPECT_EQ(sound->frequency, 11025u) << wav_name;
		EXPECT_EQ(sound->data_type, SoundDataType::Signed16) << wav_name;
		EXPECT_EQ(sound->samples_count, 500u) << wav_name;
	}
}

// An archive entry with no bytes and a name that is absent both give no sound object. Each logs
// one "Can not load" line.
TEST(SoundDataTest, MissingOrEmptyFileIsNoSound)
{
	WriteFile("DRK.BIN", MakeArchive({{"EMPTY.RAW", {}}}));
	const Vfs vfs("DRK.BIN", nullptr);
	LogCapture log;
	EXPECT_EQ(LoadSoundData("EMPTY.RAW", vfs), nullptr);
	EXPECT_EQ(LoadSoundData("NOPE.WAV", vfs), nullptr);
	EXPECT_EQ(log.lines, (std::vector<std::string>{"Can not load \"EMPTY.RAW\"", "Can not load \"NOPE.WAV\""}));
}

TEST(SoundDataTest, WavFormatsKeptAndRefused)
{
	const WavSoundData unsigned8(MakeWav({1, 1, 8000, 8}, FileContent(301, 200)));
	EXPECT_EQ(unsigned8.frequency, 8000u);
	EXPECT_EQ(unsigned8.data_type, SoundDataType::Unsigned8);
	ASSERT_EQ(unsigned8.samples_count, 301u);
	EXPECT_EQ(unsigned8.data[300], 200);

	// An odd byte count of 16-bit sound leaves the half sample out.
	const WavSoundData signed16(MakeWav({1, 1, 44100, 16}, FileContent(7, 0)));
	EXPECT_EQ(signed16.frequency, 44100u);
	EXPECT_EQ(signed16.data_type, SoundDataType::Signed16);
	EXPECT_LE(signed16.samples_count, 3u);

	// Chunks of odd length before the samples are padded to even sizes.
	Bytes padded;
	const FileContent samples(10, 0x40);
	padded.Tag("RIFF").U32(0).Tag("WAVE").Append(SoundTestData::FmtChunk({1, 1, 11025, 8}).data);
	// The LIST chunk declares 3 bytes and is followed by one pad byte, so the parser must skip 4
	// bytes to reach the data chunk.
	padded.Tag("LIST").U32(3).Tag("abc").Append({0}).Tag("data").U32(10).Append(samples);
	// The RIFF size counts everything after the 8-byte tag and size field, so it is patched in,
	// little-endian, once all chunks are appended.
	const uint32_t riff_size = uint32_t(padded.data.size() - 8);
	for (unsigned i = 0; i < 4; ++i)
		padded.data[4 + i] = uint8_t(riff_size >> (8 * i));
	const WavSoundData with_list(padded.data);
	EXPECT_EQ(with_list.samples_count, 10u);

	struct Refused
	{
		const char* what;
		WavFormat format;
	};
	for (const Refused& refused : {Refused{"stereo", {1, 2, 11025, 16}}, Refused{"24-bit", {1, 1, 11025, 24}},
			 Refused{"32-bit", {1, 1, 11025, 32}}, Refused{"float", {3, 1, 11025, 32}}})
	{
		// Each unsupported layout still yields an object, in the silent fallback state rather than
		// a construction failure.
		const WavSoundData sound(MakeWav(refused.format, FileContent(1200, 1)));
		ExpectSilentWav(sound, refused.what);
	}
}

namespace
{

// Records the largest block SDL asks for while it lives.
class SdlAllocationWatch
{
public:
	// Saves SDL's current allocators, resets the shared maximum and installs the recording
	// wrappers; free stays SDL's own function. All state is static, so only one watch may be alive
	// at a time, and the destructor puts the saved functions back.
	SdlAllocationWatch()
	{
		SDL_GetMemoryFunctions(&malloc_, &calloc_, &realloc_, &free_);
		largest_ = 0;
		SDL_SetMemoryFunctions(Malloc, Calloc, Realloc, free_);
	}
	~SdlAllocationWatch() { SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, free_); }

	static size_t Largest() { return largest_; }

private:
	static void* Malloc(size_t size)
	{
		largest_ = std::max(largest_, size);
		return malloc_(size);
	}
	static void* Calloc(size_t count, size_t size)
	{
		largest_ = std::max(largest_, count * size);
		return calloc_(count, size);
	}
	static void* Realloc(void* memory, size_t size)
	{
		largest_ = std::max(largest_, size);
		return realloc_(memory, size);
	}

	// SDL takes plain function pointers, so the forwarding targets must be static rather than
	// members of an instance.
	static inline SDL_malloc_func malloc_ = nullptr;
	static inline SDL_calloc_func calloc_ = nullptr;
	static inline SDL_realloc_func realloc_ = nullptr;
	static inline SDL_free_func free_ = nullptr;
	static inline size_t largest_ = 0;
};

// Returns a copy of the file with a little-endian 32-bit value written at the offset, to damage
// one header field. The offset must leave four bytes inside the file.
FileContent WithU32At(FileContent file, size_t offset, uint32_t value)
{
	for (unsigned i = 0; i < 4; ++i)
		file[offset + i] = uint8_t(value >> (8 * i));
	return file;
}

} // namespace

// Intact, 100 bytes of 16-bit data give 50 samples; every damaged copy must come out silent
// instead. The patched offsets follow the canonical WAV layout: RIFF tag at 0, WAVE tag at 8, fmt
// chunk size at 16 and data tag at 36.
TEST(SoundDataTest, DamagedWavFilesGiveSilentSounds)
{
	const FileContent good = MakeWav({}, FileContent(100, 3));
	ASSERT_EQ(WavSoundData(good).samples_count, 50u);

	struct Damaged
	{
		const char* what;
		FileContent file;
	};
	const Damaged damaged[] = {
		{"empty", {}},
		{"header only", FileContent(good.begin(), good.begin() + 12)},
		{"cut in the format", FileContent(good.begin(), good.begin() + 30)},
		{"huge format chunk", WithU32At(good, 16, 0xFFFFFFF0u)},
		{"no RIFF", WithU32At(good, 0, 0x58464952u)}, // "RIFX"
		{"no WAVE", WithU32At(good, 8, 0)},
		{"no sample chunk", WithU32At(good, 36, 0x61746164u + 1)},
		{"no channels", MakeWav({1, 0, 11025, 16}, FileContent(100, 3))},
		{"no rate", MakeWav({1, 1, 0, 16}, FileContent(100, 3))},
		{"unknown encoding", MakeWav({0x1234, 1, 11025, 16}, FileContent(100, 3))},
	};
	for (const Damaged& d : damaged)
	{
		const WavSoundData sound(d.file);
		ExpectSilentWav(sound, d.what);
	}
}

// Cutting 3 of the 100 sample bytes leaves 97, which is 48 whole 16-bit samples. A declared data
// size far beyond the file still keeps the 50 samples that are present. No SDL allocation may
// reach 64 KiB, so the declared size is not used to reserve memory.
TEST(SoundDataTest, SampleDataCutShortPlaysWhatIsThereWithoutReservingTheRest)
{
	const FileContent good = MakeWav({}, FileContent(100, 3));
	struct Cut
	{
		const char* what;
		FileContent file;
		uint32_t samples;
	};
	const Cut cuts[] = {
		{"cut in the samples", FileContent(good.begin(), good.end() - 3), 48},
		{"huge sample chunk", WithU32At(good, 40, 0x7FFFFFF0u), 50},
		{"sample chunk size all ones", WithU32At(good, 40, 0xFFFFFFFFu), 50},
	};
	for (const Cut& cut : cuts)
	{
		const SdlAllocationWatch watch;
		const WavSoundData sound(cut.file);
		EXPECT_EQ(sound.samples_count, cut.samples) << cut.what;
		EXPECT_LT(SdlAllocationWatch::Largest(), 64u * 1024u) << cut.what;
	}
}

// A stereo file is refused, yet it is still returned as a silent sound with one warning. A valid
// header with an empty data chunk gives a zero-sample sound at 11025 Hz and logs nothing more.
TEST(SoundDataTest, UndecodableWavStaysASoundAndSaysSo)
{
	WriteFile("DRK.BIN",
		MakeArchive({{"STEREO.WAV", MakeWav({1, 2, 11025, 16}, FileContent(400, 0))}, {"QUIET.WAV", MakeWav({}, {})}}));
	const Vfs vfs("DRK.BIN", nullptr);
	LogCapture log;
	const ISoundDataPtr sound = LoadSoundData("STEREO.WAV", vfs);
	ASSERT_NE(sound, nullptr);
	ExpectSilentWav(*sound, "stereo");
	EXPECT_EQ(log.lines, std::vector<std::string>{"Warning, \"STEREO.WAV\" is no mono 8 or 16-bit WAV sound, it stays silent"});

	// A well-formed file without samples is no fault.
	const ISoundDataPtr quiet = LoadSoundData("QUIET.WAV", vfs);
	ASSERT_NE(quiet, nullptr);
	EXPECT_EQ(quiet->samples_count, 0u);
	EXPECT_EQ(quiet->frequency, 11025u);
	EXPECT_EQ(log.lines.size(), 1u);
}

// An empty input gives no sound. Changing the source vector afterwards leaves data[1] at 0xFF, so
// the sound owns a copy of the bytes.
TEST(SoundDataTest, MonsterSoundsAreSignedCopies)
{
	EXPECT_EQ(LoadRawMonsterSoundData({}), nullptr);
	FileContent bytes{1, 0xFF, 3};
	const ISoundDataPtr sound = LoadRawMonsterSoundData(bytes);
	ASSERT_NE(sound, nullptr);
	bytes[1] = 7;
	EXPECT_EQ(sound->frequency, 11025u);
	EXPECT_EQ(sound->data_type, SoundDataType::Signed8);
	ASSERT_EQ(sound->samples_count, 3u);
	EXPECT_EQ(sound->data[1], 0xFF);
}

TEST(SoundDataTest, SampleArchiveSoundsDecode)
{
	ASSERT_TRUE(SampleData::WriteArchive("DRK.BIN"));
	const Vfs vfs("DRK.BIN", nullptr);
	const ISoundDataPtr wav = LoadSoundData("TELEP1.WAV", vfs);
	ASSERT_NE(wav, nullptr);
	EXPECT_EQ(wav->data_type, SoundDataType::Signed16);
	EXPECT_EQ(wav->frequency, 11025u);
	EXPECT_GT(wav->samples_count, 1000u);
	const ISoundDataPtr raw = LoadSoundData("PISTOL.RAW", vfs);
	ASSERT_NE(raw, nullptr);
	EXPECT_EQ(raw->data_type, SoundDataType::Unsigned8);
	EXPECT_GT(raw->samples_count, 1000u);
}

} // namespace Varkhold::Sound
