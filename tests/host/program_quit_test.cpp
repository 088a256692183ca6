#include "sample_data/sample_data.h"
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

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds c_patience{90};

// The real program, started in the working directory with its standard output in a pipe.
class RunningProgram
{
public:
	~RunningProgram()
	{
		if (pid_ > 0)
		{
			kill(pid_, SIGKILL);
			waitpid(pid_, nullptr, 0);
		}
		if (output_fd_ >= 0)
			close(output_fd_);
	}

	bool Start()
	{
		int fds[2];
		if (pipe(fds) != 0)
			return false;
		pid_ = fork();
		if (pid_ == 0)
		{
			dup2(fds[1], STDOUT_FILENO);
			close(fds[0]);
			close(fds[1]);
			execl(VARKHOLD_EXECUTABLE, VARKHOLD_EXECUTABLE, static_cast<char*>(nullptr));
			_exit(127);
		}
		close(fds[1]);
		output_fd_ = fds[0];
		return pid_ > 0;
	}

	pid_t Pid() const { return pid_; }
	const std::string& Output() const { return output_; }

	// Reads the output until a line begins with the prefix; false at its end or on time-out.
	bool WaitForLine(const std::string& prefix)
	{
		const Clock::time_point deadline = Clock::now() + c_patience;
		while (!HasLine(prefix))
			if (!ReadMore(deadline))
				return false;
		return true;
	}

	// Reads the rest of the output and returns the exit status (-1 for none: killed,
	// crashed or too slow).
	int Finish()
	{
		const Clock::time_point deadline = Clock::now() + c_patience;
		while (ReadMore(deadline))
		{
		}
		if (Clock::now() >= deadline)
			kill(pid_, SIGKILL);
		int status = 0;
		waitpid(pid_, &status, 0);
		pid_ = -1;
		return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	}

private:
	bool HasLine(const std::string& prefix) const
	{
		return output_.starts_with(prefix) || output_.find("\n" + prefix) != std::string::npos;
	}

	bool ReadMore(Clock::time_point deadline)
	{
		const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
		if (left <= 0)
			return false;
		pollfd poll_fd{output_fd_, POLLIN, 0};
		if (poll(&poll_fd, 1, int(left)) <= 0)
			return false;
		char buffer[4096];
		const ssize_t count = read(output_fd_, buffer, sizeof(buffer));
		if (count <= 0)
			return false;
		output_.append(buffer, size_t(count));
		return true;
	}

	pid_t pid_ = -1;
	int output_fd_ = -1;
	std::string output_;
};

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
		EXPECT_NE(settings_file.find("\"kept\" \"1\"\r\n"), std::string::npos) << settings_file;
		// Read while drawing a frame: the loop ran.
		EXPECT_NE(settings_file.find("\"cl_draw_fps\" \"0\"\r\n"), std::string::npos) << settings_file;
		EXPECT_NE(settings_file.find("\"r_window_width\" \"640\"\r\n"), std::string::npos) << settings_file;
	}
};

class ProgramQuitTest : public ProgramRunTest, public testing::WithParamInterface<PresentationCase>
{
};

TEST_P(ProgramQuitTest, TerminationWhileRunningEndsCleanly)
{
	TestSupport::WriteStringToFile("Varkhold.cfg", std::string("kept 1 r_msaa_level 0 ") + GetParam().settings);
	RunningProgram program;
	ASSERT_TRUE(program.Start());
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
	const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", True);
	if (pid_atom == None)
		return 0;
	Window root = 0, parent = 0;
	Window* children = nullptr;
	unsigned int count = 0;
	if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
		return 0;
	Window found = 0;
	for (unsigned int i = 0; i < count && found == 0; ++i)
	{
		Atom type = None;
		int format = 0;
		unsigned long items = 0, bytes_after = 0;
		unsigned char* data = nullptr;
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
		XEvent event{};
		event.xclient.type = ClientMessage;
		event.xclient.window = window;
		event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
		event.xclient.format = 32;
		event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
		event.xclient.data.l[1] = CurrentTime;
		XSendEvent(display, window, False, NoEventMask, &event);
		XSync(display, False);
	}
	XCloseDisplay(display);
	return window != 0;
}

TEST_F(ProgramRunTest, ClosingTheWindowEndsCleanly)
{
	TestSupport::WriteStringToFile("Varkhold.cfg", "kept 1 r_msaa_level 0");
	RunningProgram program;
	ASSERT_TRUE(program.Start());
	ASSERT_TRUE(program.WaitForLine("Version: ")) << program.Output();
	ASSERT_TRUE(AskWindowToClose(program.Pid()));
	const int exit_status = program.Finish();
	ExpectCleanEnd(exit_status, program.Output());
}

#endif

} // namespace

} // namespace Varkhold
