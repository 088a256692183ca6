/*
 * Holds the settings map, filled at construction from a text file of whitespace-separated name and
 * value tokens and written back, quoted, at destruction. Load opens the file without blocking,
 * requires a regular file within the size limit, reads it whole and passes each parsed pair
 * through SetString, so a later pair for a name replaces an earlier one. If the file was there but
 * unreadable, not_read_reason_ is set and Save leaves the file alone. Typed getters parse the
 * stored text on every call, and the GetOrSet forms store the default when the text is missing or
 * unparsable.
 */
#include "common/settings.h"

#include "common/log.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Varkhold
{

namespace
{

// A settings file is a few kilobytes; a bigger one is not read whole into memory.
constexpr uint64_t c_max_settings_file_size = 16u << 20;

// Exactly the six whitespace characters of the "C" locale; it does not depend on the current
// locale.
bool IsSpace(const char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(const char c)
{
	return c >= '0' && c <= '9';
}

const char* SkipSpaces(const char* s)
{
	while (*s != '\0' && IsSpace(*s))
		++s;
	return s;
}

// Reads one token at s; returns the position after it.
const char* ReadToken(const char* s, std::string& out)
{
	out.clear();
	// An unquoted token runs to the next whitespace or the end; a quoted one ends after its
	// closing quote, and without one it runs to the end of the text.
	if (*s != '"')
	{
		while (*s != '\0' && !IsSpace(*s))
			out.push_back(*s++);
		return s;
	}
	++s;
	while (*s != '\0')
	{
		if (*s == '"')
			return s + 1;
		if (*s == '\\' && (s[1] == '"' || s[1] == '\\'))
		{
			out.push_back(s[1]);
			s += 2;
			continue;
		}
		out.push_back(*s++);
	}
	return s;
}

void LogCanNotOpen(const std::string& file_name)
{
	Log::Info("Can not open settins file \"", file_name, "\"");
}

} // namespace

// The copy always owns its text and drops any borrowed pointer, so a stored key never points into
// a caller's string.
SettingsKey& SettingsKey::operator=(const SettingsKey& other)
{
	if (this != &other)
	{
		owned_ = other.Text();
		borrowed_ = nullptr;
	}
	return *this;
}

// Both keys are compared by their text, so a borrowed lookup key matches an owned stored key.
bool SettingsKey::operator<(const SettingsKey& other) const
{
	return std::strcmp(Text(), other.Text()) < 0;
}

// Example: "-12" accumulates 12, then 0u - 12 gives 4294967284, which C++20 converts to the int
// -12. "4294967297" wraps to 1, and a lone "-" gives 0.
std::optional<int> StringToInt(const char* s)
{
	const bool negative = *s == '-';
	if (negative)
		++s;
	// Unsigned so that overflow wraps instead of being undefined.
	uint32_t value = 0;
	for (; *s != '\0'; ++s)
	{
		if (!IsDigit(*s))
			return std::nullopt;
		value = value * 10u + uint32_t(*s - '0');
	}
	if (negative)
		value = 0u - value;
	return int(value);
}

// Example: "3,25" reads 3, then adds 0.2 and 0.05. "1." and ".5" are accepted, and a second
// separator fails at the final check.
std::optional<float> StringToFloat(const char* s)
{
	const bool negative = *s == '-';
	if (negative)
		++s;
	float value = 0.0f;
	for (; IsDigit(*s); ++s)
		value = value * 10.0f + float(*s - '0');
	if (*s == '.' || *s == ',')
	{
		++s;
		float factor = 0.1f;
		for (; IsDigit(*s); ++s)
		{
			value += float(*s - '0') * factor;
			factor *= 0.1f;
		}
	}
	if (*s != '\0')
		return std::nullopt;
	return negative ? value * -1.0f : value;
}

std::string IntToString(const int value)
{
	// 16 bytes hold the longest int, "-2147483648", with its NUL.
	char buffer[16];
	std::snprintf(buffer, sizeof(buffer), "%d", value);
	return buffer;
}

std::string FloatToString(const float value)
{
	// "%f" of the largest float has 46 characters.
	char buffer[64];
	std::snprintf(buffer, sizeof(buffer), "%f", double(value));
	std::string result = buffer;
	// "%f" prints no digit grouping, so there is at most one comma, and it can only be the decimal
	// separator.
	const size_t comma = result.find(',');
	if (comma != std::string::npos)
		result[comma] = '.';
	return result;
}

// Inverse of ReadToken's quoted form: a"b becomes "a\"b".
std::string MakeQuotedString(const char* s)
{
	std::string result = "\"";
	for (; *s != '\0'; ++s)
	{
		if (*s == '"' || *s == '\\')
			result.push_back('\\');
		result.push_back(*s);
	}
	result.push_back('"');
	return result;
}

// Line breaks are ordinary whitespace, so tokens pair up in order. "w 640\r\nfull" gives (w, 640)
// and (full, ""). Trailing spaces produce an empty name, which is dropped.
std::vector<std::pair<std::string, std::string>> ParseSettingsText(const char* s)
{
	std::vector<std::pair<std::string, std::string>> pairs;
	std::string name, value;
	while (*s != '\0')
	{
		s = ReadToken(SkipSpaces(s), name);
		value.clear();
		if (*s != '\0')
			s = ReadToken(SkipSpaces(s), value);
		if (!name.empty())
			pairs.emplace_back(name, value);
	}
	return pairs;
}

Settings::Settings(const char* const file_name) : file_name_(file_name)
{
	Load();
}

Settings::~Settings()
{
	Save();
}

void Settings::Load()
{
	// Not blocking: a pipe in the file's place must not stall the start.
	const int descriptor = ::open(file_name_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (descriptor < 0)
	{
		// Only a missing file may be made at exit; one that is there is kept.
		if (errno != ENOENT)
			not_read_reason_ = "could not be opened";
		LogCanNotOpen(file_name_);
		return;
	}
	// If fdopen fails the descriptor is still open and must be closed here; on success fclose
	// closes it.
	std::FILE* const file = ::fdopen(descriptor, "rb");
	if (file == nullptr)
	{
		::close(descriptor);
		not_read_reason_ = "could not be opened";
		LogCanNotOpen(file_name_);
		return;
	}
	// An empty size is reported as "not a regular file".
	const std::optional<uint64_t> size = GetRegularFileSize(file);
	if (!size || *size > c_max_settings_file_size)
	{
		std::fclose(file);
		Ignore(size ? "is too big" : "is not a regular file");
		return;
	}
	// One extra zero byte ends the text for the parser.
	std::vector<char> text(size_t(*size) + 1, '\0');
	// A short read or a stream error discards the whole file rather than keeping part of its
	// settings.
	const bool read_whole = FileRead(file, text.data(), size_t(*size)) == *size && std::ferror(file) == 0;
	std::fclose(file);
	if (!read_whole)
	{
		Ignore("could not be read");
		return;
	}

	// Going through SetString means a duplicate name keeps its last value.
	for (auto& [name, value] : ParseSettingsText(text.data()))
		SetString(name.c_str(), value.c_str());
}

void Settings::Ignore(const char* const reason)
{
	not_read_reason_ = reason;
	Log::Info("Warning, settings file \"", file_name_, "\" ", reason, ", ignored");
}

// Writes each pair on its own line as quoted name, space, quoted value and CRLF, in key order
// because the map is sorted.
void Settings::Save() const
{
	if (not_read_reason_ != nullptr)
	{
		// The store never held what that file holds: writing it would lose the user's settings.
		Log::Info("Settings file \"", file_name_, "\" ", not_read_reason_, ", it is not written over");
		return;
	}
	std::string text;
	for (const auto& [key, value] : map_)
	{
		text += MakeQuotedString(key.Text());
		text += ' ';
		text += MakeQuotedString(value.c_str());
		text += "\r\n";
	}
	const std::span<const uint8_t> piece(reinterpret_cast<const uint8_t*>(text.data()), text.size());
	if (!WriteFileAtomically(file_name_.c_str(), std::span(&piece, 1)))
		LogCanNotOpen(file_name_);
}

const std::string* Settings::Find(const char* const name) const
{
	// The temporary key only borrows name, so a lookup copies no string.
	const auto it = map_.find(SettingsKey(name));
	return it == map_.end() ? nullptr : &it->second;
}

bool Settings::IsValue(const char* const name) const
{
	return Find(name) != nullptr;
}

// Uses the float parser, so "1.5" counts as a number even though GetInt falls back to its default
// for it.
bool Settings::IsNumber(const char* const name) const
{
	const std::string* const value = Find(name);
	return value != nullptr && StringToFloat(value->c_str()).has_value();
}

int Settings::GetInt(const char* const name, const int default_value) const
{
	const std::string* const value = Find(name);
	if (value == nullptr)
		return default_value;
	return StringToInt(value->c_str()).value_or(default_value);
}

// Any integer other than 0 is true. Text such as "abc" or "0.5" fails StringToInt and yields the
// default.
bool Settings::GetBool(const char* const name, const bool default_value) const
{
	return GetInt(name, default_value ? 1 : 0) != 0;
}

float Settings::GetFloat(const char* const name, const float default_value) const
{
	const std::string* const value = Find(name);
	if (value == nullptr)
		return default_value;
	return StringToFloat(value->c_str()).value_or(default_value);
}

const char* Settings::GetString(const char* const name, const char* const default_value) const
{
	const std::string* const value = Find(name);
	// The pointer refers to the stored string; it stays valid until that value is set again or the
	// Settings object is destroyed.
	return value == nullptr ? default_value : value->c_str();
}

// Example: a stored "abc" is overwritten with the default's text, so the file is corrected at
// exit.
int Settings::GetOrSetInt(const char* const name, const int default_value)
{
	if (const std::string* const value = Find(name))
		if (const std::optional<int> parsed = StringToInt(value->c_str()))
			return *parsed;
	SetInt(name, default_value);
	return default_value;
}

bool Settings::GetOrSetBool(const char* const name, const bool default_value)
{
	return GetOrSetInt(name, default_value ? 1 : 0) != 0;
}

float Settings::GetOrSetFloat(const char* const name, const float default_value)
{
	if (const std::string* const value = Find(name))
		if (const std::optional<float> parsed = StringToFloat(value->c_str()))
			return *parsed;
	SetFloat(name, default_value);
	return default_value;
}

// Any stored text is accepted. When the value is missing, the caller's default_value pointer
// itself is returned, not the stored copy.
const char* Settings::GetOrSetString(const char* const name, const char* const default_value)
{
	if (const std::string* const value = Find(name))
		return value->c_str();
	SetString(name, default_value);
	return default_value;
}

void Settings::SetInt(const char* const name, const int value)
{
	SetString(name, IntToString(value).c_str());
}

void Settings::SetBool(const char* const name, const bool value)
{
	SetInt(name, value ? 1 : 0);
}

void Settings::SetFloat(const char* const name, const float value)
{
	SetString(name, FloatToString(value).c_str());
}

void Settings::SetString(const char* const name, const char* const value)
{
	// A borrowed key is used first, so updating an existing name allocates no key; only a new
	// entry copies the name.
	const auto it = map_.find(SettingsKey(name));
	if (it != map_.end())
		it->second = value;
	else
		map_.emplace(SettingsKey(name), value); // the map's copy of the key owns its text
}

// lower_bound finds the first key not below the prefix, and keys sharing a prefix are contiguous
// in strcmp order. The loop can therefore stop at the first mismatch: "bind_a", "bind_b", then
// "camera" ends it.
void Settings::GetNamesStartingWith(const char* const prefix, std::vector<std::string>& out_names) const
{
	const size_t length = std::strlen(prefix);
	for (auto it = map_.lower_bound(SettingsKey(prefix)); it != map_.end(); ++it)
	{
		if (std::strncmp(it->first.Text(), prefix, length) != 0)
			break;
		out_names.emplace_back(it->first.Text());
	}
}

} // namespace Varkhold
