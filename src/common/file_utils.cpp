/*
 * Wraps stdio and POSIX file calls in read and write loops that retry short transfers, a size
 * query limited to regular files, and a replace-by-rename writer. WriteFileAtomically makes a
 * temporary file beside the target with mkstemp and writes every piece through FileWrite. It then
 * flushes and syncs the file and renames it over the path. Any failure after the file exists
 * unlinks it.
 */
#include "common/file_utils.h"

#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace Varkhold
{

size_t FileRead(std::FILE* const file, void* const buffer, const size_t size)
{
	size_t done = 0;
	while (done < size)
	{
		const size_t read = std::fread(static_cast<char*>(buffer) + done, 1, size - done, file);
		// fread gives 0 at end of file or on error; both stop the loop, and the caller sees this
		// only as a shorter count.
		if (read == 0)
			break;
		done += read;
	}
	return done;
}

size_t FileWrite(std::FILE* const file, const void* const data, const size_t size)
{
	size_t done = 0;
	while (done < size)
	{
		const size_t written = std::fwrite(static_cast<const char*>(data) + done, 1, size - done, file);
		if (written == 0)
			break;
		done += written;
	}
	return done;
}

std::optional<uint64_t> GetRegularFileSize(std::FILE* const file)
{
	struct stat info{};
	if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0)
		return std::nullopt;
	return uint64_t(info.st_size);
}

namespace
{

// "save.vks" gives ".", "/save.vks" gives "/", and "saves/save_01.vks" gives "saves". The
// temporary file shares the target's directory so that the rename stays within one file system.
std::string DirectoryOf(const std::string& path)
{
	const size_t slash = path.find_last_of('/');
	if (slash == std::string::npos)
		return ".";
	if (slash == 0)
		return "/";
	return path.substr(0, slash);
}

bool WritePieces(std::FILE* const file, const std::span<const std::span<const uint8_t>> pieces)
{
	for (const std::span<const uint8_t> piece : pieces)
		if (FileWrite(file, piece.data(), piece.size()) != piece.size())
			return false;
	// The data must be on disk before the rename makes it the file.
	return std::fflush(file) == 0 && fsync(fileno(file)) == 0;
}

} // namespace

bool WriteFileAtomically(const char* const path, const std::span<const std::span<const uint8_t>> pieces)
{
	// mkstemp makes a fresh file of our own, so no existing file or link is followed.
	std::string temp_path = DirectoryOf(path) + "/.varkhold_tmp_XXXXXX";
	const int fd = mkstemp(temp_path.data());
	if (fd < 0)
		return false;
	// mkstemp creates the file readable by its owner only; this widens it to 0644.
	fchmod(fd, 0644);

	std::FILE* const file = fdopen(fd, "wb");
	if (file == nullptr)
	{
		close(fd);
		unlink(temp_path.c_str());
		return false;
	}
	const bool written = WritePieces(file, pieces);
	// fclose also closes fd, so no close is needed past this point. It runs even when writing
	// failed, so the stream is never left open.
	const bool closed = std::fclose(file) == 0;
	if (!written || !closed || std::rename(temp_path.c_str(), path) != 0)
	{
		unlink(temp_path.c_str());
		return false;
	}
	return true;
}

} // namespace Varkhold
