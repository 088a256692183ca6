/*
 * Exercises Vfs, which serves named files from one archive and, optionally, from an add-on
 * directory that is searched first. Each test writes its archive into the working directory
 * through the fixture helpers. It then builds a Vfs from the archive path and an add-on path,
 * where nullptr or an empty string means no add-on, and checks ReadFile or ReadFileInto. In these
 * checks an empty vector stands for a missing file. Damaged or truncated archives must still open,
 * with warnings counted by LogCapture, while a missing or unrecognised archive ends the process
 * through the fatal box.
 */
#include "resources/vfs.h"
#include "resources_fixtures.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <iostream>

namespace Varkhold
{

using namespace TestFixtures;

namespace
{

// Shorthand for TextFile, used throughout the archive tables.
FileContent Bytes3(std::string_view text)
{
	return TextFile(text);
}

// The directory holds two names that differ only by case, a 12-character name, an empty entry and
// SECRET.TXT. The add-on tests use SECRET.TXT to tell archive content from files outside the
// add-on directory.
void WriteStandardArchive()
{
	WriteFile("DRK.BIN", MakeArchive({
		{"MAP.01", Bytes3("map one")},
		{"ABCDEFGHIJKL", Bytes3("twelve")},
		{"dup.txt", Bytes3("first")},
		{"DUP.TXT", Bytes3("second")},
		{"EMPTY", {}},
		{"SECRET.TXT", Bytes3("archive secret")},
	}));
}

} // namespace

TEST(VfsTest, ArchiveLookupRules)
{
	WriteStandardArchive();
	// nullptr means no add-on directory, so every lookup goes to the archive alone.
	const Vfs vfs("DRK.BIN", nullptr);
	const struct
	{
		const char* name;
		const char* expected;
	} cases[] = {
		{"LEVEL01/MAP.01", "map one"},
		{"map.01", "map one"},
		{"LEVEL01\\MAP.01", "map one"},
		{"abcdefghijkl", "twelve"},
		{"ABCDEFGHIJKLMN", "twelve"}, // the first 12 characters decide
		{"ABCDEFGHIJK", ""},
		{"MAP.0", ""},
		{"MAP.011", ""},
		{"Dup.Txt", "first"}, // the first entry in directory order wins
		{"LEVEL01/", ""},
		{"", ""},
		{"EMPTY", ""},
		{"MISSING", ""},
	};
	for (const auto& c : cases)
		EXPECT_EQ(AsString(vfs.ReadFile(c.name)), c.expected) << c.name;
}

TEST(VfsTest, ReadFileIntoReplacesOrClearsTheVector)
{
	WriteStandardArchive();
	const Vfs vfs("DRK.BIN", nullptr);
	// Prefilled with longer text, so the check shows the old bytes are replaced rather than
	// overwritten with a leftover tail.
	FileContent content = Bytes3("previous content, longer");
	vfs.ReadFileInto("MAP.01", content);
	EXPECT_EQ(AsString(content), "map one");
	// A missing file must leave the vector empty instead of keeping the previous read.
	vfs.ReadFileInto("NOTHERE", content);
	EXPECT_TRUE(content.empty());
}

TEST(VfsTest, AddonDirectoryComesFirstAndKeepsDirectories)
{
	WriteStandardArchive();
	// The add-on keeps directory parts that the archive drops, so LEVEL01/MAP.01 resolves to this
	// nested file rather than to the root mods/MAP.01.
	WriteFile("mods/LEVEL01/MAP.01", Bytes3("addon map"));
	WriteFile("mods/DUP.TXT", {});
	WriteFile("mods/MAP.01", Bytes3("addon root map"));
	for (const char* addon : {"mods", "mods/", "mods\\"})
	{
		const Vfs vfs("DRK.BIN", addon);
		EXPECT_EQ(AsString(vfs.ReadFile("LEVEL01/MAP.01")), "addon map") << addon;
		EXPECT_EQ(AsString(vfs.ReadFile("LEVEL01\\MAP.01")), "addon map") << addon;
		// The add-on has no LEVEL02 directory, so the archive's MAP.01 answers, with its directory
		// part ignored.
		EXPECT_EQ(AsString(vfs.ReadFile("LEVEL02/MAP.01")), "map one") << addon;
		// An empty add-on file is returned as it is.
		EXPECT_TRUE(vfs.ReadFile("DUP.TXT").empty()) << addon;
	}
	// An empty add-on string acts as no add-on: the root mods/MAP.01 is not seen and the archive
	// answers.
	const Vfs no_addon("DRK.BIN", "");
	EXPECT_EQ(AsString(no_addon.ReadFile("MAP.01")), "map one");
}

TEST(VfsTest, AddonLookupStaysInsideItsDirectory)
{
	WriteStandardArchive();
	// A file of the same name just outside the add-on directory, so a lookup that escaped would
	// return "outside".
	WriteFile("SECRET.TXT", Bytes3("outside"));
	WriteFile("mods/inner/SECRET.TXT", Bytes3("inner"));
	// A directory where the add-on file would be must not count as a hit, so the archive's MAP.01
	// answers below.
	std::filesystem::create_directories("mods/LEVEL01/MAP.01"); // a directory, not a file
	// An absolute path to the outside file; it too must be answered from the archive.
	const std::string absolute = (std::filesystem::current_path() / "SECRET.TXT").string();

	const Vfs vfs("DRK.BIN", "mods");
	// Paths that climb above mods with .., using either separator, resolve to the archive entry
	// and not to the outside file.
	EXPECT_EQ(AsString(vfs.ReadFile("../SECRET.TXT")), "archive secret");
	EXPECT_EQ(AsString(vfs.ReadFile("..\\SECRET.TXT")), "archive secret");
	// inner/.. stays inside, but the second .. leaves the directory, so this path also falls back
	// to the archive.
	EXPECT_EQ(AsString(vfs.ReadFile("inner/../../SECRET.TXT")), "archive secret");
	EXPECT_EQ(AsString(vfs.ReadFile(absolute.c_str())), "archive secret");
	EXPECT_EQ(AsString(vfs.ReadFile("LEVEL01/MAP.01")), "map one");
	EXPECT_EQ(AsString(vfs.ReadFile("inner/SECRET.TXT")), "inner");
	// On paper these components cancel to inner/SECRET.TXT, yet the expected result pins that such
	// a path is not served from the add-on.
	EXPECT_EQ(AsString(vfs.ReadFile("inner/..secret/../SECRET.TXT")), "archive secret");
}

TEST(VfsTest, EmptyArchiveOpens)
{
	// An archive with zero entries must still open, and every lookup then misses.
	WriteFile("DRK.BIN", MakeArchive({}));
	const Vfs vfs("DRK.BIN", nullptr);
	EXPECT_TRUE(vfs.ReadFile("MAP.01").empty());
}

TEST(VfsTest, DamagedDirectoryIsReadSafely)
{
	// Entries: a valid one, a zero-length name, a 13-character name, one
	// reaching past the end, one starting past the end; the count promises 9.
	Bytes archive;
	// Header: four magic bytes and a 16-bit entry count that claims 9, while only 5 entries
	// follow.
	archive.Text("DRid").U16(9);
	// Each entry takes 21 bytes: a length byte, a 12-byte name padded by Fill, then a 32-bit size
	// and a 32-bit offset.
	const auto entry = [&](uint8_t length, std::string_view name, uint32_t size, uint32_t offset) {
		archive.U8(length).Text(name).Fill(12 - name.size()).U32(size).U32(offset);
	};
	// 6 header bytes plus 5 entries of 21 bytes gives 6 + 105 = 111, where the four data bytes
	// start.
	const uint32_t data_offset = 6 + 21 * 5;
	entry(4, "GOOD", 4, data_offset);
	entry(0, "ZERO", 4, data_offset);
	entry(13, "THIRTEENCHAR", 4, data_offset);
	// Starts 2 bytes into the data with a huge size; clamped to the end of the file, it yields the
	// two bytes "ta".
	entry(4, "LONG", 1000000, data_offset + 2);
	// The offset lies far past the end of the file, so this entry reads as empty.
	entry(4, "FAR!", 10, 0xFFFFFFF0u);
	archive.Text("data");
	WriteFile("DRK.BIN", archive.data);

	LogCapture log;
	const Vfs vfs("DRK.BIN", nullptr);
	EXPECT_EQ(AsString(vfs.ReadFile("GOOD")), "data");
	EXPECT_TRUE(vfs.ReadFile("ZERO").empty());
	EXPECT_TRUE(vfs.ReadFile("THIRTEENCHAR").empty());
	EXPECT_EQ(AsString(vfs.ReadFile("LONG")), "ta");
	EXPECT_TRUE(vfs.ReadFile("FAR!").empty());
	EXPECT_EQ(log.Warnings(), 5u); // truncated directory, two bad names, two clamped entries
}

TEST(VfsTest, TruncatedHeaderOpensWithNoFiles)
{
	// The magic is followed by a single count byte, so the 16-bit count itself is cut short; this
	// gives exactly one warning.
	WriteFile("DRK.BIN", TextFile("DRid\x05"));
	LogCapture log;
	const Vfs vfs("DRK.BIN", nullptr);
	EXPECT_TRUE(vfs.ReadFile("GOOD").empty());
	EXPECT_EQ(log.Warnings(), 1u);
}

TEST(VfsTest, EveryCutOfTheArchiveOpensSafely)
{
	// Under the sanitizers: whatever is cut off, nothing is read past the file.
	WriteStandardArchive();
	const std::string whole = TestSupport::ReadFileToString("DRK.BIN");
	LogCapture log;
	// Every prefix from 4 bytes up to the whole file is reopened, and no read may return more
	// bytes than that prefix holds.
	for (size_t length = 4; length <= whole.size(); ++length)
	{
		TestSupport::WriteStringToFile("CUT.BIN", whole.substr(0, length));
		const Vfs vfs("CUT.BIN", nullptr);
		for (const char* name : {"MAP.01", "ABCDEFGHIJKL", "DUP.TXT", "SECRET.TXT"})
			ASSERT_LE(vfs.ReadFile(name).size(), length) << length;
	}
}

TEST(VfsDeathTest, MissingOrForeignArchiveIsFatal)
{
	// The box function is installed inside the lambda, so it is in effect in the process that
	// EXPECT_EXIT observes.
	const auto open = [](const char* path) {
		// The box's text goes to stderr, where the death test looks for it.
		Log::SetFatalBoxFunction([](const std::string& text) { std::cerr << "box: " << text << std::endl; });
		Vfs vfs(path, nullptr);
	};
	// Both the exit code 255 and the box text are checked; the text is matched as a regular
	// expression against stderr.
	EXPECT_EXIT(open("missing.bin"), testing::ExitedWithCode(255), "box: Could not open file \"missing.bin\"\n");

	WriteFile("foreign.bin", TextFile("PK\x03\x04 not an archive"));
	EXPECT_EXIT(open("foreign.bin"), testing::ExitedWithCode(255), "box: File \"foreign.bin\" is not \"Drask: The Hollow\" archive\n");
	// Two bytes cannot hold the magic, so this file gets the same message as a foreign one.
	WriteFile("short.bin", TextFile("DR"));
	EXPECT_EXIT(open("short.bin"), testing::ExitedWithCode(255), "box: File \"short.bin\" is not \"Drask: The Hollow\" archive\n");
}

} // namespace Varkhold
