/*
 * Runs a program as a child process and collects its standard output for tests. Start forks, sends
 * the child's stdout into a pipe and execs the program. WaitForText, WaitForLine and Finish then
 * pull output through ReadMore into output_, each one against its own deadline of c_patience. Once
 * Finish has reaped the child, the destructor only closes the pipe; otherwise it kills and reaps
 * the child first.
 */
#include "support/running_program.h"

#include <csignal>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Varkhold::TestSupport
{

RunningProgram::~RunningProgram()
{
	if (pid_ > 0)
	{
		kill(pid_, SIGKILL);
		waitpid(pid_, nullptr, 0);
	}
	if (output_fd_ >= 0)
		close(output_fd_);
}

bool RunningProgram::Start(const char* const executable)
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
		execl(executable, executable, static_cast<char*>(nullptr));
		// This line is reached only when execl fails. _exit ends the child without running the
		// parent's exit handlers or flushing the stdio buffers that fork copied.
		_exit(127);
	}
	// The parent must close its write end so that read returns end of file once the child exits.
	// Without this, Finish would sit out the whole deadline.
	close(fds[1]);
	output_fd_ = fds[0];
	return pid_ > 0;
}

bool RunningProgram::WaitForText(const std::string& text)
{
	const Clock::time_point deadline = Clock::now() + c_patience;
	while (output_.find(text) == std::string::npos)
		if (!ReadMore(deadline))
			return false;
	return true;
}

bool RunningProgram::WaitForLine(const std::string& prefix)
{
	const Clock::time_point deadline = Clock::now() + c_patience;
	while (!HasLine(prefix))
		if (!ReadMore(deadline))
			return false;
	return true;
}

int RunningProgram::Finish()
{
	const Clock::time_point deadline = Clock::now() + c_patience;
	while (ReadMore(deadline))
	{
	}
	// The child is killed only when its output did not end before the deadline, so the waitpid
	// below cannot block forever.
	if (Clock::now() >= deadline)
		kill(pid_, SIGKILL);
	int status = 0;
	waitpid(pid_, &status, 0);
	pid_ = -1;
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool RunningProgram::HasLine(const std::string& prefix) const
{
	// A prefix counts only at the very start of the output or right after a newline.
	return output_.starts_with(prefix) || output_.find("\n" + prefix) != std::string::npos;
}

bool RunningProgram::ReadMore(const Clock::time_point deadline)
{
	const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
	if (left <= 0)
		return false;
	pollfd poll_fd{output_fd_, POLLIN, 0};
	// A return of zero from poll means the time-out ran out; a read count of zero below means end
	// of file.
	if (poll(&poll_fd, 1, int(left)) <= 0)
		return false;
	char buffer[4096];
	const ssize_t count = read(output_fd_, buffer, sizeof(buffer));
	if (count <= 0)
		return false;
	output_.append(buffer, size_t(count));
	return true;
}

} // namespace Varkhold::TestSupport
