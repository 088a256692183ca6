#pragma once

#include <chrono>
#include <string>

#include <sys/types.h>

namespace Varkhold::TestSupport
{

// A real program started in the working directory, its standard output in a pipe.
// Killed when destroyed unless it was finished.
class RunningProgram
{
public:
	using Clock = std::chrono::steady_clock;
	static constexpr std::chrono::seconds c_patience{90};

	RunningProgram() = default;
	RunningProgram(const RunningProgram&) = delete;
	RunningProgram& operator=(const RunningProgram&) = delete;
	~RunningProgram();

	bool Start(const char* executable);

	pid_t Pid() const { return pid_; }
	const std::string& Output() const { return output_; }

	// Read the output until it holds the text (or a line beginning with the prefix);
	// false at its end or on time-out.
	bool WaitForText(const std::string& text);
	bool WaitForLine(const std::string& prefix);

	// Reads the rest of the output and returns the exit status (-1 for none: killed,
	// crashed or too slow).
	int Finish();

private:
	bool HasLine(const std::string& prefix) const;
	bool ReadMore(Clock::time_point deadline);

	pid_t pid_ = -1;
	int output_fd_ = -1;
	std::string output_;
};

} // namespace Varkhold::TestSupport
