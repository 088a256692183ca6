/*
 * Gives each test a private working directory. The constructor records the current directory,
 * creates a unique directory with mkdtemp and enters it. The destructor goes back and deletes the
 * directory, ignoring any errors. The file helpers read and write whole files in binary mode.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include <unistd.h>

namespace Varkhold::TestSupport
{

ScopedWorkingDir::ScopedWorkingDir() : owner_pid_(getpid())
{
	previous_ = std::filesystem::current_path();
	std::string pattern = (std::filesystem::temp_directory_path() / "varkhold_test_XXXXXX").string();
	// mkdtemp replaces the six X characters in place, so pattern then holds the created path.
	// Failure aborts the process.
	if (mkdtemp(pattern.data()) == nullptr)
		std::abort();
	path_ = pattern;
	std::filesystem::current_path(path_);
}

ScopedWorkingDir::~ScopedWorkingDir()
{
	// A forked death-test child exits through here too; only the creator cleans up.
	if (getpid() != owner_pid_)
		return;
	std::error_code ec;
	std::filesystem::current_path(previous_, ec);
	std::filesystem::remove_all(path_, ec);
}

std::string ReadFileToString(const std::filesystem::path& path)
{
	std::ifstream file(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteStringToFile(const std::filesystem::path& path, const std::string& content)
{
	std::ofstream file(path, std::ios::binary | std::ios::trunc);
	file.write(content.data(), std::streamsize(content.size()));
}

} // namespace Varkhold::TestSupport
