#pragma once

#include <functional>
#include <sstream>
#include <string>

namespace Varkhold
{

using LogListener = std::function<void(std::string)>;

// The program's one message channel: every line goes to standard output and to
// "varkhold.log"; non-fatal lines also reach the listener (the console).
class Log
{
public:
	template <typename... Args>
	static void Info(const Args&... args)
	{
		InfoImpl(BuildText(args...));
	}

	template <typename... Args>
	[[noreturn]] static void FatalError(const Args&... args)
	{
		FatalErrorImpl(BuildText(args...));
	}

	static void SetLogListener(LogListener listener);

	// Shows the fatal error box. Replaceable so that fatal paths can be tested
	// where no one can click the box away.
	using FatalBoxFunction = std::function<void(const std::string& text)>;
	static void SetFatalBoxFunction(FatalBoxFunction function);

	// Reopens (and truncates) "varkhold.log" in the current working directory.
	// The file is opened before the entry; tests that change directory call this.
	static void ReopenLogFile();

private:
	template <typename... Args>
	static std::string BuildText(const Args&... args)
	{
		std::ostringstream stream;
		(stream << ... << args);
		return stream.str();
	}

	static void InfoImpl(const std::string& text);
	[[noreturn]] static void FatalErrorImpl(const std::string& text);
};

} // namespace Varkhold
