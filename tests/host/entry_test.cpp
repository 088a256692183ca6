/*
 * Runs the built game executable as a child process with a termination signal already waiting.
 * Checks that it exits with status 0, prints its startup lines, starts a fresh log file and writes
 * back the setting it read.
 */
#include "common/log.h"
#include "sample_data/sample_data.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace Varkhold
{

namespace
{

struct RunResult
{
	int exit_status = -1;
	std::string output;
};

// Starts the program with SIGTERM already pending but blocked: the program
// takes it as soon as it installs its handlers, as if the user pressed Ctrl+C.
RunResult RunProgramUntilTerminated()
{
	// The child's stdout goes into this pipe so the parent can collect what the program prints.
	int pipe_fds[2];
	if (pipe(pipe_fds) != 0)
		return {};
	const pid_t child = fork();
	if (child == 0)
	{
		dup2(pipe_fds[1], STDOUT_FILENO);
		close(pipe_fds[0]);
		close(pipe_fds[1]);
		sigset_t set;
		sigemptyset(&set);
		sigaddset(&set, SIGTERM);
		// The signal mask and the pending SIGTERM carry over through execl, so the new program
		// starts with the signal waiting.
		sigprocmask(SIG_BLOCK, &set, nullptr);
		raise(SIGTERM);
		execl(VARKHOLD_EXECUTABLE, VARKHOLD_EXECUTABLE, static_cast<char*>(nullptr));
		// Reached only if execl fails; 127 then becomes the exit status.
		_exit(127);
	}
	// The parent must close its write end, or read would never see end of file after the child
	// exits.
	close(pipe_fds[1]);
	RunResult result;
	char buffer[4096];
	ssize_t count;
	while ((count = read(pipe_fds[0], buffer, sizeof(buffer))) > 0)
		result.output.append(buffer, size_t(count));
	close(pipe_fds[0]);
	int status = 0;
	waitpid(child, &status, 0);
	// A child ended by a signal rather than by exit gets -1, which fails the status check.
	result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return result;
}

} // namespace

TEST(Entry, TerminationSignalEndsNormallyWithTitleAndSettings)
{
	if (std::getenv("DISPLAY") == nullptr)
		GTEST_SKIP() << "the program opens a window: no X display";
	ASSERT_TRUE(SampleData::WriteArchive("DRK.BIN"));
	TestSupport::WriteStringToFile("Varkhold.cfg", "kept 1");
	// Written before the run so the test can see that the program truncates the log rather than
	// appending to it.
	Log::Info("a line of an earlier run");
	const RunResult result = RunProgramUntilTerminated();
	EXPECT_EQ(result.exit_status, 0);
	EXPECT_NE(result.output.find("Read game archive\n"), std::string::npos);
	EXPECT_NE(result.output.find("DRASK - The Hollow\n"), std::string::npos);
	// Each start truncates the log.
	EXPECT_TRUE(TestSupport::ReadFileToString("varkhold.log").starts_with("Read game archive\n"));
	// The setting read from Varkhold.cfg is written back with quoted name and value and a CRLF
	// line end.
	EXPECT_NE(TestSupport::ReadFileToString("Varkhold.cfg").find("\"kept\" \"1\"\r\n"), std::string::npos);
}

} // namespace Varkhold
