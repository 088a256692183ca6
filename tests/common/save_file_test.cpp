/*
 * Tests the save file format end to end: SaveData writes a 52-byte header followed by the content,
 * LoadData checks size, magic, version, content size and hash in turn before handing back the
 * content, and GetSaveComment reads only the comment field. Each test writes "save.vks" in the
 * working directory and reads "varkhold.log" to see which refusal message came last. The offsets
 * the tests patch show the layout: version at 8, content size at 12, hash at 16 and the comment at
 * 20 through 51.
 */
#include "common/save_file.h"
#include "file_size_limit.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace Varkhold
{

using TestSupport::ReadFileToString;
using TestSupport::WriteStringToFile;

namespace
{

constexpr const char* c_save = "save.vks";

SaveComment MakeComment(const char* text)
{
	SaveComment comment{};
	// strncpy fills the rest of the array with zeros, so a short text such as "Level 3" ends up
	// terminated and padded.
	std::strncpy(comment.data(), text, comment.size());
	return comment;
}

std::string SavedFile(const SaveLoadBuffer& content)
{
	EXPECT_TRUE(SaveData(c_save, MakeComment("Level 3"), content));
	return ReadFileToString(c_save);
}

// Whether the last line logged is the text.
bool LogHas(const std::string& text)
{
	// Only the final line counts, so a message from an earlier case cannot make a later case pass.
	return ReadFileToString("varkhold.log").ends_with(text + "\n");
}

void PutU32(std::string& file, size_t offset, uint32_t value)
{
	// Patches four bytes in place in host byte order; the file keeps its length.
	std::memcpy(file.data() + offset, &value, 4);
}

} // namespace

TEST(SaveFile, ContentHashIsCrc32WithoutFinalInversion)
{
	const char* const check = "123456789";
	// 0x340BC6D9 is the bitwise complement of the usual CRC-32 check value 0xCBF43926, and empty
	// input leaves the starting value 0xFFFFFFFF as it is.
	EXPECT_EQ(CalculateContentHash(std::span(reinterpret_cast<const uint8_t*>(check), 9)), 0x340BC6D9u);
	EXPECT_EQ(CalculateContentHash({}), 0xFFFFFFFFu);
}

TEST(SaveFile, EmptyContentMakesA52ByteFileThatLoads)
{
	const std::string file = SavedFile({});
	ASSERT_EQ(file.size(), 52u);
	// The last four header bytes are the hash of the empty content, the same 0xFFFFFFFF as above.
	EXPECT_EQ(file.substr(0, 20), std::string("VarkSav\0\x06\x01\0\0\0\0\0\0\xFF\xFF\xFF\xFF", 20));
	EXPECT_EQ(file.substr(20, 8), std::string("Level 3\0", 8));

	// The buffer starts non-empty to show that LoadData replaces its contents rather than
	// appending.
	SaveLoadBuffer loaded = {1, 2, 3};
	EXPECT_TRUE(LoadData(c_save, loaded));
	EXPECT_TRUE(loaded.empty());
}

TEST(SaveFile, RoundTripsContentAndComment)
{
	const SaveLoadBuffer content = {9, 8, 7, 6, 5};
	SavedFile(content);
	SaveLoadBuffer loaded;
	EXPECT_TRUE(LoadData(c_save, loaded));
	EXPECT_EQ(loaded, content);
	SaveComment comment{};
	EXPECT_TRUE(GetSaveComment(c_save, comment));
	EXPECT_STREQ(comment.data(), "Level 3");
}

TEST(SaveFile, CorruptedFilesAreRefused)
{
	const SaveLoadBuffer content = {1, 2, 3, 4};
	const std::string good = SavedFile(content);
	const struct
	{
		const char* what;
		std::string file;
		const char* message;
		// Only the hash mismatch cases clear the output buffer; checks that fail earlier leave the
		// caller's {42} as it was.
		bool output_emptied;
	} cases[] = {
		{"51 bytes", good.substr(0, 51), "Save file is broken - it is too small.", false},
		{"empty", "", "Save file is broken - it is too small.", false},
		{"wrong magic", "VarkSaw" + good.substr(7), "Save file is not a Varkhold save.", false},
		{"version 261", [&] { std::string f = good; PutU32(f, 8, 261); PutU32(f, 12, 99); return f; }(), "Save file has different version.", false},
		{"version 263", [&] { std::string f = good; PutU32(f, 8, 263); return f; }(), "Save file has different version.", false},
		{"extra byte", good + "x", "Save file has content size, different from actual file size.", false},
		{"missing byte", good.substr(0, good.size() - 1), "Save file has content size, different from actual file size.", false},
		{"huge content size", [&] { std::string f = good; PutU32(f, 12, 0xFFFFFFF0u); return f; }(), "Save file has content size, different from actual file size.", false},
		{"flipped content byte", [&] { std::string f = good; f[53] ^= 0x40; return f; }(), "Save file is broken - saved content hash is different from actual content hash.", true},
		{"flipped hash byte", [&] { std::string f = good; f[16] ^= 1; return f; }(), "Save file is broken - saved content hash is different from actual content hash.", true},
	};
	// The version 261 case also breaks the content size, so it passes only if the version is
	// checked before the size.
	for (const auto& c : cases)
	{
		WriteStringToFile(c_save, c.file);
		SaveLoadBuffer loaded = {42};
		EXPECT_FALSE(LoadData(c_save, loaded)) << c.what;
		EXPECT_EQ(loaded.empty(), c.output_emptied) << c.what;
		EXPECT_TRUE(LogHas(c.message)) << c.what;
	}
}

TEST(SaveFile, MissingFileAndDirectoryAreRefused)
{
	SaveLoadBuffer loaded;
	EXPECT_FALSE(LoadData("nothing.vks", loaded));
	EXPECT_TRUE(LogHas("Can not read save \"nothing.vks\"."));

	std::filesystem::create_directory("dir.vks");
	// A directory gives the too-small message rather than the can-not-read one.
	EXPECT_FALSE(LoadData("dir.vks", loaded));
	EXPECT_TRUE(LogHas("Save file is broken - it is too small."));
	SaveComment comment = MakeComment("untouched");
	EXPECT_FALSE(GetSaveComment("dir.vks", comment));
	EXPECT_FALSE(GetSaveComment("nothing.vks", comment));
	// Failed comment reads leave the caller's array untouched.
	EXPECT_STREQ(comment.data(), "untouched");

	EXPECT_FALSE(SaveData("dir.vks", comment, {1}));
	EXPECT_TRUE(LogHas("Can not write save \"dir.vks\""));
	EXPECT_FALSE(SaveData("no/such/dir/save.vks", comment, {1}));
}

TEST(SaveFile, CommentIsAlwaysTerminated)
{
	std::string file = SavedFile({});
	// All 32 comment bytes are filled with no terminator; the reader keeps 31 of them and ends the
	// string itself.
	file.replace(20, 32, std::string(32, 'A'));
	WriteStringToFile(c_save, file);
	SaveComment comment{};
	ASSERT_TRUE(GetSaveComment(c_save, comment));
	EXPECT_EQ(std::string(comment.data()), std::string(31, 'A'));

	// The comment is read without looking at magic or version; a short file gives none.
	WriteStringToFile(c_save, std::string(51, 'x'));
	EXPECT_FALSE(GetSaveComment(c_save, comment));
	// Fifty-two bytes of junk are enough for a comment even though LoadData would refuse the file.
	WriteStringToFile(c_save, std::string(52, 'x'));
	EXPECT_TRUE(GetSaveComment(c_save, comment));
}

TEST(SaveFile, FailedWriteKeepsTheOldSave)
{
	const std::string old_file = SavedFile({1, 2, 3});
	{
		const ScopedFileSizeLimit limit(100);
		EXPECT_FALSE(SaveData(c_save, MakeComment("new"), SaveLoadBuffer(1000, 7)));
	}
	EXPECT_EQ(ReadFileToString(c_save), old_file);
	// Only the old save and the log file remain, so the failed write left no temporary file
	// behind.
	EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 2);
}

TEST(SaveFile, SlotNamesAndDirectory)
{
	char name[64];
	GetSaveFileNameForSlot(3, name, sizeof(name));
	EXPECT_STREQ(name, "saves/save_03.vks");
	GetSaveFileNameForSlot(12, name, sizeof(name));
	EXPECT_STREQ(name, "saves/save_12.vks");
	char small[8];
	GetSaveFileNameForSlot(3, small, sizeof(small));
	// The name is cut to fit: seven characters and the terminator.
	EXPECT_STREQ(small, "saves/s");

	CreateSlotSavesDir();
	// The second call runs with the directory already present and must still leave it in place.
	CreateSlotSavesDir();
	EXPECT_TRUE(std::filesystem::is_directory("saves"));
	GetSaveFileNameForSlot(0, name, sizeof(name));
	EXPECT_TRUE(SaveData(name, MakeComment("slot"), {5}));
	SaveLoadBuffer loaded;
	EXPECT_TRUE(LoadData(name, loaded));
	EXPECT_EQ(loaded, SaveLoadBuffer{5});
}

} // namespace Varkhold
