/*
 * Runs the built program as a child process on a sample archive and checks that it ends cleanly
 * when told to stop. Each test writes Varkhold.cfg and starts the program. It then waits for a log
 * line showing that the window exists and stops the program, with SIGTERM under three presentation
 * settings or, when X11 is available, with the close message a window manager sends.
 * ExpectCleanEnd then requires exit status 0, the program's closing output and a rewritten
 * settings file that keeps the test's own setting.
 */
#include "sample_data/sample_data.h"
#include "support/running_program.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#if VARKHOLD_TEST_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace Varkhold
{

namespace
{

using TestSupport::RunningProgram;

struct PresentationCase
{
	const char* name;
	const char* settings;
	const char* ready_line; // the last line the window logs on creation
};

class ProgramRunTest : public testing::Test
{
protected:
	void SetUp() override
	{
		// The program opens a window, so without an X display the test is skipped rather than
		// failed.
		if (std::getenv("DISPLAY") == nullptr)
			GTEST_SKIP() << "the program opens a window: no X display";
		ASSERT_TRUE(SampleData::WriteArchive("DRK.BIN"));
	}

	static void ExpectCleanEnd(int exit_status, const std::string& output)
	{
		EXPECT_EQ(exit_status, 0) << output;
		EXPECT_NE(output.find("DRASK - The Hollow\n"), std::string::npos);
		EXPECT_NE(output.find("Special thanks to"), std::string::npos);
		const std::string settings_file = TestSupport::ReadFileToString("Varkhold.cfg");
		// "kept" comes from the written file. Finding it again shows that settings were saved on
		// the way out.
		EXPECT_NE(settings_file.find("\"kept\" \"1\"\r\n"), std::string::npos) << settings_file;
		// Read while drawing a frame: the loop ran.
		EXPECT_NE(settings_file.find("\"cl_draw_fps\" \"0\"\r\n"), std::string::npos) << settings_file;
		// Not in the written file, so it shows a default written back at exit.
		EXPECT_NE(settings_file.find("\"r_window_width\" \"640\"\r\n"), std::string::npos) << settings_file;
	}
};

class ProgramQuitTest : public ProgramRunTest, public testing::WithParamInterface<PresentationCase>
{
};

TEST_P(ProgramQuitTest, TerminationWhileRunningEndsCleanly)
{
	// The file holds space-separated name and value pairs. The chosen presentation's settings are
	// added after the common ones.
	TestSupport::WriteStringToFile("Varkhold.cfg", std::string("kept 1 r_msaa_level 0 ") + GetParam().settings);
	RunningProgram program;
	ASSERT_TRUE(program.Start(VARKHOLD_EXECUTABLE));
	// Waiting for this line makes the stop arrive only after the window has been created.
	ASSERT_TRUE(program.WaitForLine(GetParam().ready_line)) << program.Output();
	kill(program.Pid(), SIGTERM);
	const int exit_status = program.Finish();
	ExpectCleanEnd(exit_status, program.Output());
}

INSTANTIATE_TEST_SUITE_P(
	Presentations,
	ProgramQuitTest,
	testing::Values(
		PresentationCase{"OpenGL", "r_software_rendering 0", "Version: "},
		PresentationCase{"SoftwareThroughOpenGL", "r_software_rendering 1 r_software_scale 2", "Version: "},
		PresentationCase{"SoftwareSurface", "r_software_rendering 1 r_software_use_gl_screen_update 0", "Create system window"}),
	[](const testing::TestParamInfo<PresentationCase>& info) { return std::string(info.param.name); });

#if VARKHOLD_TEST_HAVE_X11

// The top-level window that the process of this id made, or 0.
Window FindWindowOfProcess(Display* display, pid_t pid)
{
	// With only_if_exists set, None means no client has set this property, so no window can match.
	const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", True);
	if (pid_atom == None)
		return 0;
	Window root = 0, parent = 0;
	Window* children = nullptr;
	unsigned int count = 0;
	// Only direct children of the root window are searched.
	if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
		return 0;
	Window found = 0;
	for (unsigned int i = 0; i < count && found == 0; ++i)
	{
		Atom type = None;
		int format = 0;
		unsigned long items = 0, bytes_after = 0;
		unsigned char* data = nullptr;
		// A property of format 32 is returned by Xlib as an array of long, so one item is read as
		// an unsigned long.
		if (XGetWindowProperty(display, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
				&bytes_after, &data) == Success &&
			data != nullptr && items == 1 && format == 32 && pid_t(*reinterpret_cast<unsigned long*>(data)) == pid)
			found = children[i];
		if (data != nullptr)
			XFree(data);
	}
	if (children != nullptr)
		XFree(children);
	return found;
}

// What a window manager sends when the user clicks the window's close button.
bool AskWindowToClose(pid_t pid)
{
	Display* const display = XOpenDisplay(nullptr);
	if (display == nullptr)
		return false;
	const Window window = FindWindowOfProcess(display, pid);
	if (window != 0)
	{
		// A WM_PROTOCOLS client message carrying WM_DELETE_WINDOW, the request a window's close
		// button makes.
		XEvent event{};
		event.xclient.type = ClientMessage;
		event.xclient.window = window;
		event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
		event.xclient.format = 32;
		event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
		event.xclient.data.l[1] = CurrentTime;
		XSendEvent(display, window, False, NoEventMask, &event);
		// Flushes the event to the server before the display is closed.
		XSync(display, False);
	}
	XCloseDisplay(display);
	// False when no window of that process was found, so the test fails at once instead of waiting
	// for an exit.
	return window != 0;
}

TEST_F(ProgramRunTest, ClosingTheWindowEndsCleanly)
{
	TestSupport::WriteStringToFile("Varkhold.cfg", "kept 1 r_msaa_level 0");
	RunningProgram program;
	ASSERT_TRUE(program.Start(VARKHOLD_EXECUTABLE));
	ASSERT_TRUE(program.WaitForLine("Version: ")) << program.Output();
	ASSERT_TRUE(AskWindowToClose(program.Pid()));
	const int exit_status = program.Finish();
	ExpectCleanEnd(exit_status, program.Output());
}

#endif

} // namespace

} // namespace Varkhold
