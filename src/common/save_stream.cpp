/*
 * Implements the save buffer's writer and reader. SaveStream appends the raw bytes of each value
 * to the caller's buffer, and LoadStream copies them back out from a moving position, zero-filling
 * and clearing its flag once a read would pass the end. Vectors are written field by field, so a
 * loader must call the matching Read methods in the same order. Times are stored as offsets from
 * each stream's base.
 */
#include "common/save_stream.h"

#include <cstring>

namespace Varkhold
{

void SaveStream::WriteRaw(const void* const data, const size_t size)
{
	const uint8_t* const bytes = static_cast<const uint8_t*>(data);
	buffer_.insert(buffer_.end(), bytes, bytes + size);
}

void SaveStream::WriteVec2(const Vec2& value)
{
	WriteFloat(value.x);
	WriteFloat(value.y);
}

void SaveStream::WriteVec3(const Vec3& value)
{
	WriteFloat(value.x);
	WriteFloat(value.y);
	WriteFloat(value.z);
}

void SaveStream::WriteTime(const Time value)
{
	// Example: with a base of 100 s, a time of 103 s writes 30000; a reader whose base is 200 s
	// gets 203 s back.
	const int64_t count = (value - base_).ToInternalRepresentation();
	WriteRaw(&count, sizeof(count));
}

LoadStream::LoadStream(const SaveLoadBuffer& buffer, const uint32_t start_position, const Time base)
	: buffer_(buffer), position_(start_position), base_(base), ok_(start_position <= buffer.size())
{
}

void LoadStream::ReadRaw(void* const out, const size_t size)
{
	// The subtraction is only reached while ok_ holds, and then position_ never exceeds the size.
	if (!ok_ || size > buffer_.size() - position_)
	{
		ok_ = false;
		std::memset(out, 0, size);
		return;
	}
	std::memcpy(out, buffer_.data() + position_, size);
	position_ += uint32_t(size);
}

void LoadStream::ReadBool(bool& out)
{
	// Any byte other than 0 is true; copying a byte like 2 into a bool would be undefined.
	uint8_t byte = 0;
	ReadU8(byte);
	out = byte != 0;
}

void LoadStream::ReadVec2(Vec2& out)
{
	ReadFloat(out.x);
	ReadFloat(out.y);
}

void LoadStream::ReadVec3(Vec3& out)
{
	ReadFloat(out.x);
	ReadFloat(out.y);
	ReadFloat(out.z);
}

void LoadStream::ReadTime(Time& out)
{
	int64_t count = 0;
	ReadRaw(&count, sizeof(count));
	out = Time::FromInternalRepresentation(count) + base_;
}

} // namespace Varkhold
