#pragma once

#include <filesystem>
#include <string>

namespace Varkhold::TestSupport
{

// Creates a fresh directory under the system's temporary directory, makes it
// the working directory, and on destruction goes back and removes it.
class ScopedWorkingDir
{
public:
	ScopedWorkingDir();
	~ScopedWorkingDir();
	ScopedWorkingDir(const ScopedWorkingDir&) = delete;
	ScopedWorkingDir& operator=(const ScopedWorkingDir&) = delete;

	const std::filesystem::path& Path() const { return path_; }

private:
	std::filesystem::path previous_;
	std::filesystem::path path_;
	int owner_pid_;
};

// Reads a whole file as bytes (empty when missing).
std::string ReadFileToString(const std::filesystem::path& path);
void WriteStringToFile(const std::filesystem::path& path, const std::string& content);

} // namespace Varkhold::TestSupport
