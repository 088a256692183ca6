#include "common/log.h"

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <iostream>

// Present only in sanitizer builds. A fatal exit leaves the heap as it is by
// design, which the leak checker must not turn into a different exit status.
extern "C" void __lsan_disable() __attribute__((weak));

namespace Varkhold
{

namespace
{

constexpr const char* c_log_file_name = "varkhold.log";

struct LogState
{
	std::ofstream file{c_log_file_name, std::ios::out | std::ios::trunc | std::ios::binary};
	LogListener listener;
	Log::FatalBoxFunction fatal_box;
};

// Built by a static initialiser before the entry, so the file is truncated at start.
LogState& GetState()
{
	static LogState state;
	return state;
}

const bool g_log_opened_before_entry = (GetState(), true);

void WriteLine(const std::string& text)
{
	std::cout << text << '\n';
	std::cout.flush();
	LogState& state = GetState();
	state.file << text << '\n';
	state.file.flush();
}

void ShowSdlFatalBox(const std::string& text)
{
	SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Fatal error", text.c_str(), nullptr);
}

} // namespace

void Log::SetLogListener(LogListener listener)
{
	GetState().listener = std::move(listener);
}

void Log::SetFatalBoxFunction(FatalBoxFunction function)
{
	GetState().fatal_box = std::move(function);
}

void Log::ReopenLogFile()
{
	LogState& state = GetState();
	state.file.close();
	state.file.clear();
	state.file.open(c_log_file_name, std::ios::out | std::ios::trunc | std::ios::binary);
}

void Log::InfoImpl(const std::string& text)
{
	WriteLine(text);
	if (const LogListener& listener = GetState().listener)
		listener(text);
}

void Log::FatalErrorImpl(const std::string& text)
{
	(void)g_log_opened_before_entry;
	WriteLine(text);
	if (const FatalBoxFunction& box = GetState().fatal_box)
		box(text);
	else
		ShowSdlFatalBox(text);
	if (__lsan_disable != nullptr)
		__lsan_disable();
	std::exit(-1);
}

} // namespace Varkhold
