#pragma once

#include "common/time.h"
#include "common/vec.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Varkhold
{

// The content of a saved game: raw little-endian values, no tags or padding.
using SaveLoadBuffer = std::vector<uint8_t>;

// The text shown for a slot in the save and load menus.
using SaveComment = std::array<char, 32>;

// Appends values to a save buffer. Times are written relative to the base.
class SaveStream
{
public:
	SaveStream(SaveLoadBuffer& buffer, Time base) : buffer_(buffer), base_(base) {}

	void WriteBool(bool value) { WriteU8(value ? 1 : 0); }
	void WriteI8(int8_t value) { WriteRaw(&value, sizeof(value)); }
	void WriteU8(uint8_t value) { WriteRaw(&value, sizeof(value)); }
	void WriteI16(int16_t value) { WriteRaw(&value, sizeof(value)); }
	void WriteU16(uint16_t value) { WriteRaw(&value, sizeof(value)); }
	void WriteI32(int32_t value) { WriteRaw(&value, sizeof(value)); }
	void WriteU32(uint32_t value) { WriteRaw(&value, sizeof(value)); }
	void WriteU64(uint64_t value) { WriteRaw(&value, sizeof(value)); }
	void WriteFloat(float value) { WriteRaw(&value, sizeof(value)); }
	void WriteVec2(const Vec2& value);
	void WriteVec3(const Vec3& value);
	void WriteTime(Time value);

private:
	// The program runs on little-endian machines only, so the bytes are copied as they are.
	void WriteRaw(const void* data, size_t size);

	SaveLoadBuffer& buffer_;
	const Time base_;
};

// Reads values back in the order they were written. Saves are outside input: a
// read past the end yields zero (false, a zero vector, the base time) and sets a
// sticky failure flag, so a loader reads its whole part and checks IsOk() once.
class LoadStream
{
public:
	LoadStream(const SaveLoadBuffer& buffer, uint32_t start_position, Time base);

	void ReadBool(bool& out);
	void ReadI8(int8_t& out) { ReadRaw(&out, sizeof(out)); }
	void ReadU8(uint8_t& out) { ReadRaw(&out, sizeof(out)); }
	void ReadI16(int16_t& out) { ReadRaw(&out, sizeof(out)); }
	void ReadU16(uint16_t& out) { ReadRaw(&out, sizeof(out)); }
	void ReadI32(int32_t& out) { ReadRaw(&out, sizeof(out)); }
	void ReadU32(uint32_t& out) { ReadRaw(&out, sizeof(out)); }
	void ReadU64(uint64_t& out) { ReadRaw(&out, sizeof(out)); }
	void ReadFloat(float& out) { ReadRaw(&out, sizeof(out)); }
	void ReadVec2(Vec2& out);
	void ReadVec3(Vec3& out);
	void ReadTime(Time& out);

	uint32_t GetBufferPos() const { return position_; }

	// False once any read went past the end (or the start position was outside the buffer).
	bool IsOk() const { return ok_; }

private:
	void ReadRaw(void* out, size_t size);

	const SaveLoadBuffer& buffer_;
	uint32_t position_;
	const Time base_;
	bool ok_;
};

} // namespace Varkhold
