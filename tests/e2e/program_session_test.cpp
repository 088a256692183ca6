/*
 * Runs the built program in a window on the X display, once per renderer, and drives it through
 * its console with key presses sent by xdotool. Screenshots of the window, found by its
 * _NET_WM_PID property, are compared with earlier ones over bands of rows to see the console open,
 * a level drawn and the HUD at the bottom, while the program's output and log confirm the same
 * steps. Display wraps the Xlib connection, and WaitForPicture repeats screenshots until a
 * condition holds or the patience runs out.
 */
#include "sample_data/sample_data.h"
#include "support/running_program.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#if VARKHOLD_TEST_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace Varkhold
{

#if VARKHOLD_TEST_HAVE_X11

namespace
{

using TestSupport::RunningProgram;
using Clock = RunningProgram::Clock;
constexpr auto c_patience = RunningProgram::c_patience;

// The window's pixels as 0xRRGGBB, row by row.
struct Screenshot
{
	int width = 0;
	int height = 0;
	std::vector<uint32_t> pixels;

	// Row-major: (x, y) is at index y * width + x.
	uint32_t At(const int x, const int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }

	// Distinct colours in rows [y0, y1).
	size_t ColorsInRows(const int y0, const int y1) const
	{
		std::set<uint32_t> colors;
		for (int y = y0; y < y1; ++y)
			for (int x = 0; x < width; ++x)
				colors.insert(At(x, y));
		return colors.size();
	}

	// Pixels of rows [y0, y1) that differ from the other picture.
	size_t ChangedInRows(const Screenshot& other, const int y0, const int y1) const
	{
		size_t changed = 0;
		for (int y = y0; y < y1; ++y)
			for (int x = 0; x < width; ++x)
				changed += At(x, y) != other.At(x, y);
		return changed;
	}

	void WritePpm(const char* file_name) const
	{
		// Binary PPM: a header with the size and 255 as the largest value, then three bytes per
		// pixel in red, green, blue order.
		std::string data = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
		for (const uint32_t pixel : pixels)
			data += {char(pixel >> 16), char(pixel >> 8), char(pixel)};
		TestSupport::WriteStringToFile(file_name, data);
	}
};

// Named Display, so the Xlib type of the same name is written ::Display for the member.
class Display
{
public:
	Display() : display_(XOpenDisplay(nullptr)) {}
	~Display()
	{
		if (display_ != nullptr)
			XCloseDisplay(display_);
	}
	bool IsOpen() const { return display_ != nullptr; }

	// The top-level window that the process of this id made, or 0.
	Window FindWindowOfProcess(const pid_t pid)
	{
		// With only-if-exists set to True, a server where no window ever set _NET_WM_PID gives
		// None and the search stops.
		const Atom pid_atom = XInternAtom(display_, "_NET_WM_PID", True);
		if (pid_atom == None)
			return 0;
		Window root = 0, parent = 0;
		Window* children = nullptr;
		unsigned int count = 0;
		// Only the direct children of the root window are searched.
		if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0)
			return 0;
		Window found = 0;
		for (unsigned int i = 0; i < count && found == 0; ++i)
		{
			Atom type = None;
			int format = 0;
			unsigned long items = 0, bytes_after = 0;
			unsigned char* data = nullptr;
			// Xlib hands back 32-bit properties in unsigned long items, hence the cast before
			// comparing with the pid.
			if (XGetWindowProperty(display_, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
					&bytes_after, &data) == Success &&
				data != nullptr && items == 1 && format == 32 &&
				pid_t(*reinterpret_cast<unsigned long*>(data)) == pid)
				found = children[i];
			if (data != nullptr)
				XFree(data);
		}
		if (children != nullptr)
			XFree(children);
		return found;
	}

	Screenshot Take(const Window window)
	{
		Screenshot shot;
		XWindowAttributes attributes{};
		if (XGetWindowAttributes(display_, window, &attributes) == 0)
			return shot;
		XImage* const image =
			XGetImage(display_, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
		if (image == nullptr)
			return shot;
		shot.width = attributes.width;
		shot.height = attributes.height;
		shot.pixels.resize(size_t(shot.width) * size_t(shot.height));
		for (int y = 0; y < shot.height; ++y)
			for (int x = 0; x < shot.width; ++x)
				shot.pixels[size_t(y) * size_t(shot.width) + size_t(x)] = uint32_t(XGetPixel(image, x, y)) & 0xFFFFFFu;
		XDestroyImage(image);
		return shot;
	}

private:
	::Display* display_;
};

// Real key presses through the X test extension, to the focused window.
bool Xdotool(const std::string& arguments)
{
	// Any non-zero status from the shell counts as failure.
	return std::system(("xdotool " + arguments).c_str()) == 0;
}

// Takes screenshots until the condition holds; the last one either way.
Screenshot WaitForPicture(Display& display, const Window window, const std::function<bool(const Screenshot&)>& condition)
{
	const Clock::time_point deadline = Clock::now() + c_patience;
	Screenshot shot = display.Take(window);
	while (!condition(shot) && Clock::now() < deadline)
	{
		// Sleeps 100 ms between screenshots through poll with no descriptors.
		poll(nullptr, 0, 100);
		shot = display.Take(window);
	}
	return shot;
}

struct Renderer
{
	const char* name;
	// Appended to the shared settings text written before the program starts.
	const char* settings;
};

class ProgramSession : public testing::TestWithParam<Renderer>
{
};

TEST_P(ProgramSession, ConsoleStartsALevelThatIsDrawnWithHudAndConsoleText)
{
	if (std::getenv("DISPLAY") == nullptr)
		GTEST_SKIP() << "the program opens a window: no X display";
	if (std::system("command -v xdotool > /dev/null") != 0)
		GTEST_SKIP() << "xdotool is missing";
	ASSERT_TRUE(SampleData::WriteArchive("DRK.BIN"));
	// The OpenGL renderer reads its shaders from the working directory.
	std::filesystem::create_directory_symlink(VARKHOLD_SHADERS_DIR, "shaders");
	TestSupport::WriteStringToFile(
		"Varkhold.cfg", std::string("r_msaa_level 0 r_window_width 640 r_window_height 480 ") + GetParam().settings);

	Display display;
	ASSERT_TRUE(display.IsOpen());
	RunningProgram program;
	ASSERT_TRUE(program.Start(VARKHOLD_EXECUTABLE));
	ASSERT_TRUE(program.WaitForText("Initialize console\n")) << program.Output();
	Window window = 0;
	// Up to 100 tries 100 ms apart, about ten seconds, for the window to appear.
	for (int i = 0; i < 100 && window == 0; ++i, poll(nullptr, 0, 100))
		window = display.FindWindowOfProcess(program.Pid());
	ASSERT_NE(window, 0u);
	ASSERT_TRUE(Xdotool("windowfocus --sync " + std::to_string(window)));

	// No game: the background picture fills the window.
	const Screenshot background =
		WaitForPicture(display, window, [](const Screenshot& shot) { return shot.ColorsInRows(0, shot.height) > 1; });
	// A width of zero would mean Take could not get the window.
	ASSERT_GT(background.width, 0);
	const int height = background.height;

	// The console slides down over the top half.
	ASSERT_TRUE(Xdotool("key grave"));
	// With a 480-row window this watches rows 232 to 235, just above the middle, and wants more
	// changed pixels than one row holds.
	const Screenshot console_open = WaitForPicture(display, window,
		[&](const Screenshot& shot) { return shot.ChangedInRows(background, height / 2 - 8, height / 2 - 4) > size_t(shot.width); });
	ASSERT_GT(console_open.ChangedInRows(background, height / 2 - 8, height / 2 - 4), size_t(console_open.width));

	ASSERT_TRUE(Xdotool("type --delay 30 'go 1'"));
	ASSERT_TRUE(Xdotool("key Return"));
	ASSERT_TRUE(program.WaitForText("Changing client map to 1\n")) << program.Output();

	// The level replaces the background below the console, the HUD sits at the bottom.
	const Screenshot level = WaitForPicture(display, window, [&](const Screenshot& shot)
		{ return shot.ChangedInRows(background, height * 5 / 8, height * 6 / 8) > size_t(shot.width) * 8; });
	// VARKHOLD_SCREENSHOT_DIR keeps the picture for a look.
	if (const char* const dir = std::getenv("VARKHOLD_SCREENSHOT_DIR"))
	{
		background.WritePpm((std::string(dir) + "/program_session_background_" + GetParam().name + ".ppm").c_str());
		level.WritePpm((std::string(dir) + "/program_session_level_" + GetParam().name + ".ppm").c_str());
	}
	// At 640 by 480 the band is rows 300 to 359, and more than 5120 of its 38400 pixels must
	// differ from the background.
	EXPECT_GT(level.ChangedInRows(background, height * 5 / 8, height * 6 / 8), size_t(level.width) * 8);
	EXPECT_GT(level.ColorsInRows(height * 5 / 8, height * 6 / 8), 8u) << "textured walls and floors";
	// The bottom 24 rows, 456 to 479 at this size, need over 2560 changed pixels.
	EXPECT_GT(level.ChangedInRows(background, height - 24, height), size_t(level.width) * 4) << "the HUD";
	// The console still shows its lines: more text than the empty console had.
	EXPECT_GT(level.ChangedInRows(console_open, 0, height / 2 - 16), size_t(level.width)) << "new console lines";

	const std::string log = TestSupport::ReadFileToString("varkhold.log");
	EXPECT_NE(log.find("go 1\n"), std::string::npos) << log;
	EXPECT_NE(log.find("Loading map 1\n"), std::string::npos) << log;

	ASSERT_TRUE(Xdotool("type --delay 30 quit"));
	ASSERT_TRUE(Xdotool("key Return"));
	// Typing "quit" must end the program with exit status 0.
	EXPECT_EQ(program.Finish(), 0) << program.Output();
	EXPECT_NE(program.Output().find("DRASK - The Hollow\n"), std::string::npos);
}

// The lambda names each instance after Renderer::name, giving the suffixes Software and OpenGL.
INSTANTIATE_TEST_SUITE_P(Renderers, ProgramSession,
	testing::Values(Renderer{"Software", "r_software_rendering 1"}, Renderer{"OpenGL", "r_software_rendering 0"}),
	[](const testing::TestParamInfo<Renderer>& info) { return std::string(info.param.name); });

} // namespace

#endif

} // namespace Varkhold
