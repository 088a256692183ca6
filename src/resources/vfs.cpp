/*
 * Resolves game file names to bytes. A loose file under the add-on directory is tried first, then
 * the archive, whose directory is read once in the constructor. The archive starts with a 4-byte
 * magic and an entry count at byte 4, followed by 21-byte entries: name length, 12 name bytes,
 * size and offset. Entries with a bad name length are dropped, and those reaching past the end are
 * clipped. The archive handle stays open for the object's lifetime and is shared by every read.
 */
#include "resources/vfs.h"

#include "common/binary_reader.h"
#include "common/log.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace Varkhold
{

namespace
{

constexpr char c_archive_magic[4] = {'D', 'R', 'i', 'd'};
constexpr size_t c_directory_entry_size = 21;
constexpr size_t c_max_name_length = 12;

std::string NormalizeSeparators(std::string path)
{
	for (char& c : path)
		if (c == '\\')
			c = '/';
	return path;
}

// Only relative names that stay inside the add-on directory.
bool IsSafeAddonName(std::string_view name)
{
	if (name.empty() || name.front() == '/')
		return false;
	size_t start = 0;
	while (start <= name.size())
	{
		// find gives npos after the last separator, and min clamps it so the final component is
		// checked too. Example: "a/../b" splits into a, .., b and is refused.
		const size_t end = std::min(name.find('/', start), name.size());
		if (name.substr(start, end - start) == "..")
			return false;
		start = end + 1;
	}
	return true;
}

std::string_view LastPathComponent(std::string_view name)
{
	const size_t separator = name.find_last_of("/\\");
	return separator == std::string_view::npos ? name : name.substr(separator + 1);
}

// Case-insensitive over at most 12 characters; the entry name ends at a NUL.
bool NameMatches(const char (&entry_name)[c_max_name_length], std::string_view component)
{
	for (size_t i = 0; i < c_max_name_length; ++i)
	{
		// Comparison stops at the entry's NUL, which matches only where the component ends too.
		// Example: entry "ab" matches "AB" but not "ABC". An entry filling all 12 characters
		// matches any component with those first 12.
		const int a = std::tolower(static_cast<unsigned char>(entry_name[i]));
		const int b = i < component.size() ? std::tolower(static_cast<unsigned char>(component[i])) : 0;
		if (a != b)
			return false;
		if (a == 0)
			return true;
	}
	return true;
}

uint64_t FileSize(std::FILE* file)
{
	if (std::fseek(file, 0, SEEK_END) != 0)
		return 0;
	const long size = std::ftell(file);
	// ftell gives -1 on failure; that and an empty file both report size 0.
	return size > 0 ? uint64_t(size) : 0;
}

// Reads up to out.size() bytes from offset; bytes not read stay zero.
void ReadAt(std::FILE* file, uint64_t offset, FileContent& out)
{
	if (std::fseek(file, long(offset), SEEK_SET) != 0)
		return;
	size_t done = 0;
	// fread may return less than asked, so reading repeats until the buffer is full or nothing
	// more arrives.
	while (done < out.size())
	{
		const size_t read = std::fread(out.data() + done, 1, out.size() - done, file);
		if (read == 0)
			break;
		done += read;
	}
}

} // namespace

void Vfs::FileCloser::operator()(std::FILE* file) const
{
	std::fclose(file);
}

Vfs::Vfs(const char* archive_path, const char* addon_path)
	: archive_(std::fopen(archive_path, "rb"))
{
	// Backslashes become slashes and a trailing slash is added, so names can be appended directly.
	if (addon_path != nullptr && addon_path[0] != '\0')
	{
		addon_path_ = NormalizeSeparators(addon_path);
		if (addon_path_.back() != '/')
			addon_path_ += '/';
	}
	if (archive_ == nullptr)
		Log::FatalError("Could not open file \"", archive_path, "\"");
	ReadDirectory(archive_path);
}

Vfs::~Vfs() = default;

void Vfs::ReadDirectory(const char* archive_path)
{
	archive_size_ = FileSize(archive_.get());

	// Six bytes are read even from a shorter file; the missing ones stay zero.
	FileContent header(6);
	ReadAt(archive_.get(), 0, header);
	if (archive_size_ < 4 || std::memcmp(header.data(), c_archive_magic, 4) != 0)
		Log::FatalError("File \"", archive_path, "\" is not \"Drask: The Hollow\" archive");

	const uint32_t count = BinaryReader(header, 4).U16();
	// The count may promise more than the file holds: keep the entries that are there.
	const uint64_t available = archive_size_ > 6 ? (archive_size_ - 6) / c_directory_entry_size : 0;
	if (count > available)
		Log::Info("Warning, archive directory is truncated: ", count, " entries announced, ", available, " present");
	FileContent directory(std::min<uint64_t>(count, available) * c_directory_entry_size);
	ReadAt(archive_.get(), 6, directory);

	BinaryReader reader(directory);
	files_.reserve(directory.size() / c_directory_entry_size);
	for (size_t i = 0; i < directory.size() / c_directory_entry_size; ++i)
	{
		const uint8_t name_length = reader.U8();
		FileInfo info{};
		reader.Bytes(info.name, c_max_name_length);
		info.size = reader.U32();
		info.offset = reader.U32();
		if (name_length == 0 || name_length > c_max_name_length)
		{
			Log::Info("Warning, archive entry ", i, " has invalid name length ", int(name_length), ", skipped");
			continue;
		}
		// Zeroing past the stated length gives the NUL at which NameMatches stops.
		std::memset(info.name + name_length, 0, c_max_name_length - name_length);
		if (uint64_t(info.offset) + info.size > archive_size_)
		{
			Log::Info("Warning, archive entry ", i, " reaches past the end of the archive, truncated");
			// The offset is clamped to the file's end first, so the size becomes whatever remains,
			// possibly zero.
			info.offset = uint32_t(std::min<uint64_t>(info.offset, archive_size_));
			info.size = uint32_t(archive_size_ - info.offset);
		}
		files_.push_back(info);
	}
}

FileContent Vfs::ReadFile(const char* name) const
{
	FileContent content;
	ReadFileInto(name, content);
	return content;
}

void Vfs::ReadFileInto(const char* name, FileContent& out) const
{
	// The add-on file wins; the archive is searched only when it is missing or refused.
	if (ReadAddonFile(name, out) || ReadArchiveFile(name, out))
		return;
	out.clear();
}

bool Vfs::ReadAddonFile(const char* name, FileContent& out) const
{
	if (addon_path_.empty())
		return false;
	const std::string relative = NormalizeSeparators(name);
	if (!IsSafeAddonName(relative))
		return false;

	const std::filesystem::path path = addon_path_ + relative;
	std::error_code error;
	// Only regular files count. The error_code overload turns a filesystem failure into "not
	// found" instead of an exception.
	if (!std::filesystem::is_regular_file(path, error))
		return false;
	const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
	if (file == nullptr)
		return false;

	out.assign(FileSize(file.get()), 0);
	ReadAt(file.get(), 0, out);
	return true;
}

bool Vfs::ReadArchiveFile(const char* name, FileContent& out) const
{
	// Only the part after the last slash or backslash is looked up, and the first matching entry
	// wins.
	const std::string_view component = LastPathComponent(name);
	if (component.empty())
		return false;
	for (const FileInfo& info : files_)
	{
		if (!NameMatches(info.name, component))
			continue;
		out.assign(info.size, 0);
		ReadAt(archive_.get(), info.offset, out);
		return true;
	}
	return false;
}

} // namespace Varkhold
