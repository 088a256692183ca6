#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

namespace Varkhold
{

// Bounds-checked little-endian reads from a byte span. A read past the end
// yields zero, reads nothing and sets a sticky failure flag, so a loader can
// read a whole record and check Ok() once.
class BinaryReader
{
public:
	explicit BinaryReader(std::span<const uint8_t> data, size_t position = 0)
		: data_(data), position_(position <= data.size() ? position : data.size()), failed_(position > data.size())
	{}

	bool Ok() const { return !failed_; }
	bool Failed() const { return failed_; }
	size_t Position() const { return position_; }
	size_t Size() const { return data_.size(); }
	size_t Remaining() const { return data_.size() - position_; }
	bool CanRead(size_t count) const { return count <= Remaining(); }

	// Moves to an absolute position; past the end fails.
	bool Seek(size_t position)
	{
		if (position > data_.size())
		{
			failed_ = true;
			return false;
		}
		position_ = position;
		return true;
	}

	bool Skip(size_t count)
	{
		if (!CanRead(count))
		{
			failed_ = true;
			position_ = data_.size();
			return false;
		}
		position_ += count;
		return true;
	}

	uint8_t U8() { return Read<uint8_t>(); }
	int8_t I8() { return Read<int8_t>(); }
	uint16_t U16() { return Read<uint16_t>(); }
	int16_t I16() { return Read<int16_t>(); }
	uint32_t U32() { return Read<uint32_t>(); }
	int32_t I32() { return Read<int32_t>(); }
	uint64_t U64() { return Read<uint64_t>(); }
	int64_t I64() { return Read<int64_t>(); }
	float F32() { return Read<float>(); }

	// Copies count bytes into out; on a short read fills out with zeros.
	bool Bytes(void* out, size_t count)
	{
		if (!CanRead(count))
		{
			failed_ = true;
			position_ = data_.size();
			std::memset(out, 0, count);
			return false;
		}
		if (count != 0)
			std::memcpy(out, data_.data() + position_, count);
		position_ += count;
		return true;
	}

	// A view of the next count bytes (empty and failed when short).
	std::span<const uint8_t> Span(size_t count)
	{
		if (!CanRead(count))
		{
			failed_ = true;
			position_ = data_.size();
			return {};
		}
		const std::span<const uint8_t> result = data_.subspan(position_, count);
		position_ += count;
		return result;
	}

	// Any trivially copyable value, as its little-endian bytes (the host is little-endian).
	template <typename T>
	T Read()
	{
		static_assert(std::is_trivially_copyable_v<T>);
		T value{};
		Bytes(&value, sizeof(T));
		return value;
	}

private:
	std::span<const uint8_t> data_;
	size_t position_;
	bool failed_;
};

} // namespace Varkhold
