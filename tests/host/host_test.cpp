/*
 * Tests the host's start-up and shutdown by reading what it leaves behind: the log file, the
 * Varkhold.cfg settings file and the saves directory. It also covers command-line options and the
 * title and credits text layout. Each host test first writes a sample archive and skips when no X
 * display is set, through the SKIP_WITHOUT_DISPLAY macro. The signal and fatal-error paths run in
 * death-test child processes, so they cannot disturb the parent's process-wide state.
 */
#include "common/log.h"
#include "host/host.h"
#include "host/menu.h"
#include "host/quit_signal.h"
#include "host/title_text.h"
#include "sample_data/sample_data.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace Varkhold
{

using TestSupport::ReadFileToString;
using TestSupport::WriteStringToFile;

namespace
{

bool LogContains(const std::string& text)
{
	// Reads the whole log file again on each call, so a check sees everything logged up to that
	// moment. Needles joined with "\n" also prove that those lines are adjacent and in that order.
	return ReadFileToString("varkhold.log").find(text) != std::string::npos;
}

// The host opens its window at start-up: without an X display there is none.
// The host opens the archive too.
#define SKIP_WITHOUT_DISPLAY() \
	if (std::getenv("DISPLAY") == nullptr) \
		GTEST_SKIP() << "no X display"; \
	ASSERT_TRUE(SampleData::WriteArchive("DRK.BIN"))

} // namespace

TEST(Host, StartsWithDefaultsAndWritesSettingsAtEnd)
{
	SKIP_WITHOUT_DISPLAY();
	// Quoted name and value with a CRLF line end, the same form the host writes back and that the
	// checks below search for.
	WriteStringToFile("Varkhold.cfg", "\"cl_fov\" \"75\"\r\n");
	{
		// The host lives only inside this block, so its destructor has run before the log and
		// settings file are read below.
		Host host(0, nullptr);
		EXPECT_EQ(host.GetBaseTitle(), "Varkhold");
		ASSERT_NE(host.GetMenu(), nullptr);
		EXPECT_TRUE(host.GetMenu()->IsActive()) << "the main menu is open from the start";
		EXPECT_FLOAT_EQ(host.GetSettings().GetFloat("cl_fov", 0.0f), 75.0f);
		host.GetSettings().SetInt("r_window_width", 800);
		EXPECT_TRUE(host.Loop());
	}
	EXPECT_TRUE(LogContains("Read game archive\n"));
	// No --drk or --addon option was given, so none of the "Trying to load" lines may appear.
	EXPECT_FALSE(LogContains("Trying to load"));
	EXPECT_TRUE(LogContains("Loading game resources\nCreate system window\n"));
	EXPECT_TRUE(LogContains("Initialize console\nInitialize sound subsystem\n"));
	EXPECT_TRUE(LogContains("\nInitialize menu\n"));
	EXPECT_FALSE(LogContains("Sound disabled in settings"));
	EXPECT_TRUE(std::filesystem::is_directory("saves"));
	const std::string settings_file = ReadFileToString("Varkhold.cfg");
	EXPECT_NE(settings_file.find("\"cl_fov\" \"75\"\r\n"), std::string::npos);
	EXPECT_NE(settings_file.find("\"r_window_width\" \"800\"\r\n"), std::string::npos);
	// Neither r_software_rendering nor s_nosound was set by this test, yet both are written with
	// 0, so the file holds settings read during start-up, not only those set explicitly.
	EXPECT_NE(settings_file.find("\"r_software_rendering\" \"0\"\r\n"), std::string::npos);
	EXPECT_NE(settings_file.find("\"s_nosound\" \"0\"\r\n"), std::string::npos);
}

TEST(Host, SoundCanBeDisabled)
{
	SKIP_WITHOUT_DISPLAY();
	// Unquoted, space-separated pairs with no line end: the test passes only if the reader takes
	// s_nosound from this form too.
	WriteStringToFile("Varkhold.cfg", "s_nosound 1 r_software_rendering 1 r_msaa_level 0");
	{
		Host host(0, nullptr);
		EXPECT_TRUE(host.Loop());
	}
	EXPECT_TRUE(LogContains("Initialize console\nSound disabled in settings\nInitialize menu\n"));
}

TEST(Host, ArchiveAndAddonOptions)
{
	SKIP_WITHOUT_DISPLAY();
	ASSERT_TRUE(SampleData::WriteArchive("other.bin"));
	// Two hosts in one process, so no sound: SDL's dummy audio driver opens a
	// single output device per process ("Audio device already open"). The
	// second host would find no device, a fatal error whose message box then
	// waits for a click that never comes: the test would hang.
	WriteStringToFile("Varkhold.cfg", "s_nosound 1");
	const char* const args[] = {"--drk", "other.bin", "--addon", "mods/extra"};
	const Host host(4, args);
	// The base title is the plain name followed by " - " and the addon path.
	EXPECT_EQ(host.GetBaseTitle(), "Varkhold - mods/extra");
	EXPECT_TRUE(LogContains("Trying to load DRK file: \"other.bin\"\n"));
	EXPECT_TRUE(LogContains("Trying to load addon \"mods/extra\"\n"));

	// An option without a value counts as absent: nothing more is logged.
	const char* const last[] = {"--drk"};
	// argc is 1 and "--drk" is the last argument, so it has no value.
	const Host default_archive(1, last);
	const std::string log = ReadFileToString("varkhold.log");
	// find equals rfind only when the text occurs at most once, so this second host added no load
	// line of its own.
	EXPECT_EQ(log.find("Trying to load DRK file"), log.rfind("Trying to load DRK file"));
	EXPECT_EQ(default_archive.GetBaseTitle(), "Varkhold");
}

TEST(Host, QuitCommandEndsTheLoop)
{
	SKIP_WITHOUT_DISPLAY();
	Host host(0, nullptr);
	EXPECT_TRUE(host.Loop());
	// The command name is upper case; after it Loop returns false and keeps doing so.
	host.GetCommandsProcessor().ProcessCommand("QUIT");
	EXPECT_FALSE(host.Loop());
	EXPECT_FALSE(host.Loop());
}

TEST(HostDeathTest, SignalEndsTheLoopAndSettingsAreWritten)
{
	// Exit codes inside the child: 1 means Loop kept running, 2 means the setting was not written,
	// and 7 is the only success.
	SKIP_WITHOUT_DISPLAY();
	// In a child, since the quit signal stays received for the whole process.
	EXPECT_EXIT(
		{
			{
				Host host(0, nullptr);
				InstallQuitSignalHandlers();
				host.GetSettings().SetInt("written", 1);
				std::raise(SIGTERM);
				if (host.Loop())
					std::exit(1);
			}
			std::exit(ReadFileToString("Varkhold.cfg").find("\"written\" \"1\"\r\n") != std::string::npos ? 7 : 2);
		},
		testing::ExitedWithCode(7), "");
}

TEST(HostDeathTest, FatalErrorLeavesSettingsFileUntouched)
{
	SKIP_WITHOUT_DISPLAY();
	const std::string before = "\"cl_fov\" \"90\"\r\n";
	WriteStringToFile("Varkhold.cfg", before);
	EXPECT_EXIT(
		{
			Log::ReopenLogFile();
			Log::SetFatalBoxFunction([](const std::string&) {});
			Host host(0, nullptr);
			host.GetSettings().SetFloat("cl_fov", 120.0f);
			Log::SetLogListener([](std::string) { std::exit(3); });
			Log::FatalError("Could not open archive");
		},
		testing::ExitedWithCode(255), "");
	EXPECT_EQ(ReadFileToString("Varkhold.cfg"), before);
	EXPECT_TRUE(ReadFileToString("varkhold.log").ends_with("Could not open archive\n"));
}

TEST(TitleText, LayoutOfTitleAndCredits)
{
	const std::string text = GetTitleAndCreditsText();
	const std::string rule = std::string(80, '-') + "\n";
	// Centred in 80 columns: "Varkhold" has 8 characters, (80 - 8) / 2 = 36 spaces; the subtitle
	// has 18, (80 - 18) / 2 = 31.
	EXPECT_TRUE(text.starts_with("\n" + std::string(36, ' ') + "Varkhold\n"));
	EXPECT_NE(text.find(rule + std::string(31, ' ') + "DRASK - The Hollow\n"), std::string::npos);
	EXPECT_TRUE(text.ends_with(rule));
	for (const char* role : {"Programming", "Artwork", "SFX and Music", "Level Design", "Directed by", "Special thanks to"})
	{
		const size_t at = text.find(std::string("\n") + role);
		ASSERT_NE(at, std::string::npos) << role;
		// at is the "\n" before the role, so at + 1 is the role's first column; every role label
		// is padded to 18 columns before ": ".
		EXPECT_EQ(text.substr(at + 1 + 18, 2), ": ") << role;
	}
}

} // namespace Varkhold
