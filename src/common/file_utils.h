#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>

namespace Varkhold
{

// Reads until size bytes are in the buffer or a read gives nothing; returns the bytes read.
size_t FileRead(std::FILE* file, void* buffer, size_t size);

// Writes until size bytes are out or a write fails; returns the bytes written.
size_t FileWrite(std::FILE* file, const void* data, size_t size);

// The size of an open regular file. Empty for directories, devices and when the
// system cannot tell, so no buffer is ever sized from an unchecked value.
std::optional<uint64_t> GetRegularFileSize(std::FILE* file);

// Replaces the file at path by the given pieces written one after another. The
// data goes to a temporary file in the same directory, which is renamed over the
// path only when every write, the flush and the close succeeded; so a failure
// leaves the old file as it was.
bool WriteFileAtomically(const char* path, std::span<const std::span<const uint8_t>> pieces);

} // namespace Varkhold
