#pragma once

#include "resources/file_content.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace Varkhold
{

// Read-only access to the game archive. Loose files in the add-on directory
// replace archive files of the same path.
class Vfs
{
public:
	struct FileInfo
	{
		char name[12]; // NUL-terminated when shorter than 12 characters
		uint32_t offset;
		uint32_t size;
	};

	// A missing archive or a wrong magic is fatal. addon_path may be null.
	Vfs(const char* archive_path, const char* addon_path);
	~Vfs();

	Vfs(const Vfs&) = delete;
	Vfs& operator=(const Vfs&) = delete;

	// The whole file, or an empty vector when it is found nowhere.
	FileContent ReadFile(const char* name) const;
	void ReadFileInto(const char* name, FileContent& out) const;

private:
	bool ReadAddonFile(const char* name, FileContent& out) const;
	bool ReadArchiveFile(const char* name, FileContent& out) const;
	void ReadDirectory(const char* archive_path);

	struct FileCloser
	{
		void operator()(std::FILE* file) const;
	};

	std::unique_ptr<std::FILE, FileCloser> archive_;
	uint64_t archive_size_ = 0;
	std::string addon_path_;
	std::vector<FileInfo> files_;
};

} // namespace Varkhold
