/*
 * Serialises files for the sample data tools. The append calls build a file from front to back,
 * and the Put calls fill fixed fields at chosen offsets. The two kinds can be mixed: size a header
 * with the constructor or Put, then append the body after it. Take hands the finished bytes to the
 * caller.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace Varkhold::SampleData
{

// Appends little-endian values to a growing byte vector; Put* writes at a fixed
// offset, growing the vector with zeros when needed (fixed-layout files).
class ByteWriter
{
public:
	ByteWriter() = default;
	// Pre-sizes the buffer with zeros so Put calls can fill a fixed header while later appends
	// land after it.
	explicit ByteWriter(size_t size) : bytes_(size, 0) {}

	void U8(uint8_t value) { bytes_.push_back(value); }
	void U16(uint16_t value) { Append(&value, sizeof(value)); }
	void I16(int16_t value) { Append(&value, sizeof(value)); }
	void U32(uint32_t value) { Append(&value, sizeof(value)); }
	void Bytes(std::span<const uint8_t> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
	void Text(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }

	void PutU8(size_t offset, uint8_t value) { Put(offset, &value, sizeof(value)); }
	void PutU16(size_t offset, uint16_t value) { Put(offset, &value, sizeof(value)); }
	void PutI16(size_t offset, int16_t value) { Put(offset, &value, sizeof(value)); }
	void PutU32(size_t offset, uint32_t value) { Put(offset, &value, sizeof(value)); }
	void PutBytes(size_t offset, std::span<const uint8_t> data) { Put(offset, data.data(), data.size()); }

	size_t Size() const { return bytes_.size(); }
	void Resize(size_t size) { bytes_.resize(size, 0); }
	// Moves the buffer out, which leaves the writer empty.
	std::vector<uint8_t> Take() { return std::move(bytes_); }
	const std::vector<uint8_t>& Data() const { return bytes_; }

private:
	// Copies the value's bytes in the order they lie in memory.
	void Append(const void* data, size_t count)
	{
		const auto* p = static_cast<const uint8_t*>(data);
		bytes_.insert(bytes_.end(), p, p + count);
	}

	void Put(size_t offset, const void* data, size_t count)
	{
		// Bytes between the old end and offset are zero-filled, so fields that are never written
		// read as zero.
		if (bytes_.size() < offset + count)
			bytes_.resize(offset + count, 0);
		// An empty span may carry a null data pointer, so memcpy is only called when there is
		// something to copy.
		if (count != 0)
			std::memcpy(bytes_.data() + offset, data, count);
	}

	std::vector<uint8_t> bytes_;
};

// Copies the characters as they are, with no terminator added.
inline std::vector<uint8_t> TextBytes(std::string_view text)
{
	return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace Varkhold::SampleData
