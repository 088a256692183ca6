/*
 * Tests the settings text grammar, the number parsers and formatters, and the Settings class,
 * which loads a file of name and value tokens when constructed and writes it back when destroyed.
 * ParseSettingsText turns text into pairs, and Settings keeps the last value of each name, writing
 * them sorted by name, quoted, one pair per CRLF line. Files that are too big or not regular are
 * neither read nor written over, and a failed write keeps the old file. Each test uses
 * "Varkhold.cfg" in the working directory.
 */
#include "common/log.h"
#include "common/settings.h"
#include "file_size_limit.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

namespace Varkhold
{

using TestSupport::ReadFileToString;
using TestSupport::WriteStringToFile;

namespace
{
constexpr const char* c_file = "Varkhold.cfg";

using Pairs = std::vector<std::pair<std::string, std::string>>;
} // namespace

TEST(SettingsGrammar, TokensQuotesAndEscapes)
{
	const struct
	{
		const char* text;
		Pairs pairs;
	} cases[] = {
		{"a b c", {{"a", "b"}, {"c", ""}}},
		{"  a\t\tb\r\n\v\fc d  ", {{"a", "b"}, {"c", "d"}}},
		{R"("n" "a\"b")", {{"n", "a\"b"}}},
		{R"("n" "a\\b")", {{"n", "a\\b"}}},
		{R"("n" "a\xb")", {{"n", "a\\xb"}}},
		{R"("n""v")", {{"n", "v"}}},
		{R"(n a"b\"c)", {{"n", "a\"b\\\"c"}}},
		{R"("" dropped k v)", {{"k", "v"}}},
		{R"(n "unclosed value)", {{"n", "unclosed value"}}},
		{R"("name with space" x)", {{"name with space", "x"}}},
		{"", {}},
	};
	for (const auto& c : cases)
		EXPECT_EQ(ParseSettingsText(c.text), c.pairs) << c.text;
}

TEST(SettingsNumbers, IntegerTexts)
{
	const struct
	{
		const char* text;
		std::optional<int> value;
	} cases[] = {
		{"12", 12}, {"-7", -7}, {"", 0}, {"-", 0}, {"1.5", std::nullopt}, {"+3", std::nullopt},
		{" 3", std::nullopt}, {"3 ", std::nullopt}, {"--3", std::nullopt},
		{"2147483647", 2147483647}, {"-2147483648", int(0x80000000u)},
		{"4294967296", 0}, {"4294967297", 1}, {"99999999999999999999", 1661992959},
	};
	// Overflow wraps modulo 2^32: 4294967297 is 2^32 + 1 and gives 1. An empty text and a lone
	// minus give 0, while a plus sign, spaces or a fraction make the text invalid.
	for (const auto& c : cases)
		EXPECT_EQ(StringToInt(c.text), c.value) << c.text;
}

TEST(SettingsNumbers, FloatTexts)
{
	const struct
	{
		const char* text;
		std::optional<float> value;
	} cases[] = {
		{"1.5", 1.5f}, {"1,5", 1.5f}, {"-.25", -0.25f}, {"2.", 2.0f}, {"", 0.0f}, {"90", 90.0f},
		{"1.5.2", std::nullopt}, {"1,5.2", std::nullopt}, {"1e5", std::nullopt}, {"+3", std::nullopt},
		{" 1", std::nullopt}, {"abc", std::nullopt},
	};
	// Either a dot or a comma works as the decimal point, but only one of them; exponents, plus
	// signs and spaces are refused.
	for (const auto& c : cases)
		EXPECT_EQ(StringToFloat(c.text), c.value) << c.text;

	// Six decimals, the same form GetOrSetFloat and SetFloat store.
	EXPECT_EQ(FloatToString(0.5f), "0.500000");
	EXPECT_EQ(FloatToString(-90.0f), "-90.000000");
	EXPECT_EQ(MakeQuotedString(R"(a"b\c)"), R"("a\"b\\c")");
}

TEST(Settings, TypedReadersAndDefaults)
{
	WriteStringToFile(c_file, "i 12 neg -7 e \"\" m - f 1,5 two 2 word hello half -.25 exp 1e5 plus +3\n");
	Settings settings(c_file);
	EXPECT_EQ(settings.GetInt("i", 99), 12);
	EXPECT_EQ(settings.GetInt("neg", 99), -7);
	EXPECT_EQ(settings.GetInt("e", 99), 0);
	EXPECT_EQ(settings.GetInt("m", 99), 0);
	// "1,5" is a valid float but not an integer, so GetInt falls back to the default.
	EXPECT_EQ(settings.GetInt("f", 99), 99);
	EXPECT_EQ(settings.GetInt("plus", 99), 99);
	EXPECT_EQ(settings.GetInt("missing", 99), 99);
	EXPECT_FLOAT_EQ(settings.GetFloat("f", 9.0f), 1.5f);
	EXPECT_FLOAT_EQ(settings.GetFloat("half", 9.0f), -0.25f);
	EXPECT_FLOAT_EQ(settings.GetFloat("exp", 9.0f), 9.0f);
	EXPECT_TRUE(settings.GetBool("two", false));
	// GetBool is true for any nonzero integer, -7 included, and gives the default for text that is
	// not a number.
	EXPECT_TRUE(settings.GetBool("neg", false));
	EXPECT_TRUE(settings.GetBool("word", true));
	EXPECT_FALSE(settings.GetBool("word", false));
	EXPECT_TRUE(settings.IsNumber("f"));
	EXPECT_FALSE(settings.IsNumber("word"));
	EXPECT_FALSE(settings.IsValue("missing"));

	const char* const fallback = "fallback";
	// EXPECT_EQ compares pointers here: a missing name hands back the caller's own fallback
	// pointer.
	EXPECT_EQ(settings.GetString("missing", fallback), fallback);
	EXPECT_STREQ(settings.GetString("word", fallback), "hello");
	// Plain readers store nothing.
	EXPECT_FALSE(settings.IsValue("missing"));
}

TEST(Settings, GetOrSetStoresDefaultsForMissingAndUnparsable)
{
	Settings settings(c_file);
	EXPECT_FLOAT_EQ(settings.GetOrSetFloat("cl_fov", 0.5f), 0.5f);
	EXPECT_STREQ(settings.GetString("cl_fov"), "0.500000");
	EXPECT_TRUE(settings.GetOrSetBool("b", true));
	EXPECT_STREQ(settings.GetString("b"), "1");
	settings.SetString("n", "nonsense");
	// A value that does not parse is overwritten with the default, just as a missing one is
	// stored.
	EXPECT_EQ(settings.GetOrSetInt("n", -3), -3);
	EXPECT_STREQ(settings.GetString("n"), "-3");
	const char* const default_name = "n00b";
	EXPECT_EQ(settings.GetOrSetString("cl_name", default_name), default_name);
	EXPECT_STREQ(settings.GetOrSetString("cl_name", "other"), "n00b");
	settings.SetFloat("x", 2.0f);
	EXPECT_STREQ(settings.GetString("x"), "2.000000");
	settings.SetBool("y", true);
	EXPECT_STREQ(settings.GetString("y"), "1");
}

TEST(Settings, WritesSortedQuotedCrLfLinesAndReadsThemBack)
{
	const std::string tricky = R"(C:\dir\"quoted" \\ end\)";
	// "lonely" has no value and gets an empty one, and the second "dup" replaces the first.
	WriteStringToFile(c_file, "zeta 1 Alpha 2 dup first dup last lonely");
	{
		Settings settings(c_file);
		settings.SetString("beta", tricky.c_str());
	}
	// Names sort by byte value, so "Alpha" comes before "beta"; each backslash and quote in a
	// value gets a backslash of its own.
	EXPECT_EQ(ReadFileToString(c_file),
		"\"Alpha\" \"2\"\r\n"
		"\"beta\" \"C:\\\\dir\\\\\\\"quoted\\\" \\\\\\\\ end\\\\\"\r\n"
		"\"dup\" \"last\"\r\n"
		"\"lonely\" \"\"\r\n"
		"\"zeta\" \"1\"\r\n");
	Settings again(c_file);
	EXPECT_EQ(again.GetString("beta"), tricky);
	EXPECT_STREQ(again.GetString("lonely", "x"), "");
}

TEST(Settings, NamesStartingWithAppendsInOrder)
{
	Settings settings(c_file);
	for (const char* name : {"r_b", "s_x", "r_a", "R_upper", "r"})
		settings.SetInt(name, 1);
	std::vector<std::string> names = {"kept"};
	settings.GetNamesStartingWith("r_", names);
	// The vector is appended to, not cleared; matching is case-sensitive and "r" is shorter than
	// the prefix, so neither "R_upper" nor "r" is listed.
	EXPECT_EQ(names, (std::vector<std::string>{"kept", "r_a", "r_b"}));
	names.clear();
	settings.GetNamesStartingWith("", names);
	EXPECT_EQ(names, (std::vector<std::string>{"R_upper", "r", "r_a", "r_b", "s_x"}));
}

TEST(Settings, MissingFileIsLoggedAndEmpty)
{
	{
		Settings settings("absent.cfg");
		EXPECT_FALSE(settings.IsValue("anything"));
	}
	EXPECT_NE(ReadFileToString("varkhold.log").find("Can not open settins file \"absent.cfg\"\n"), std::string::npos);
	// Nothing was set, yet destroying the settings creates the missing file with empty text.
	EXPECT_EQ(ReadFileToString("absent.cfg"), "");
	EXPECT_TRUE(std::filesystem::exists("absent.cfg"));
}

TEST(Settings, FileThatWasNotReadIsNotWrittenOver)
{
	const std::string kept = "keep 1\n";
	const struct
	{
		const char* name;
		std::function<void()> make;
		std::function<bool()> unchanged;
		const char* reason;
	} cases[] = {
		{"too big",
			[&] {
				WriteStringToFile(c_file, kept);
				// The check below reads the first bytes back to see the file was not rewritten.
				std::filesystem::resize_file(c_file, (16u << 20) + 1); // sparse: costs no disk
			},
			[&] {
				std::ifstream file(c_file, std::ios::binary);
				std::string head(kept.size(), '\0');
				file.read(head.data(), std::streamsize(head.size()));
				return std::filesystem::file_size(c_file) == (16u << 20) + 1 && head == kept;
			},
			"is too big"},
		{"directory", [] { std::filesystem::create_directory(c_file); },
			[] { return std::filesystem::is_directory(c_file); }, "is not a regular file"},
		{"pipe", [] { ASSERT_EQ(::mkfifo(c_file, 0600), 0); }, // opening it must not wait for a writer
			[] { return std::filesystem::is_fifo(c_file); }, "is not a regular file"},
	};
	std::vector<std::string> log;
	// The listener collects every logged line; clearing the vector at the start of each case keeps
	// the cases apart.
	Log::SetLogListener([&log](std::string line) { log.push_back(std::move(line)); });
	const auto logged = [&log](const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); };
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		std::filesystem::remove_all(c_file);
		log.clear();
		c.make();
		{
			Settings settings(c_file);
			EXPECT_FALSE(settings.IsValue("keep"));
			// A value is set so that a write, if allowed, would change the file.
			settings.SetInt("new", 1);
		}
		EXPECT_TRUE(c.unchanged());
		EXPECT_TRUE(logged("Warning, settings file \"Varkhold.cfg\" " + std::string(c.reason) + ", ignored"));
		EXPECT_TRUE(logged("Settings file \"Varkhold.cfg\" " + std::string(c.reason) + ", it is not written over"));
		// No temporary file is left behind: just the log and the file.
		EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 2);
	}
}

TEST(Settings, FailedWriteKeepsTheOldFile)
{
	WriteStringToFile(c_file, "old 1");
	{
		const ScopedFileSizeLimit limit(64); // outlives the settings, which write when destroyed
		Settings settings(c_file);
		settings.SetString("long", std::string(4096, 'x').c_str());
	}
	// The 4096-byte value cannot fit under the 64-byte limit, so the write fails and the old text
	// stays.
	EXPECT_EQ(ReadFileToString(c_file), "old 1");
	EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 2);
}

TEST(Settings, TextEndsAtFirstNulByte)
{
	WriteStringToFile(c_file, std::string("a 1\0b 2", 7));
	Settings settings(c_file);
	EXPECT_TRUE(settings.IsValue("a"));
	// Everything after the NUL, "b 2" here, is ignored.
	EXPECT_FALSE(settings.IsValue("b"));
}

} // namespace Varkhold
