#pragma once

#include "common/file_utils.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Varkhold
{

// A setting's name. Lookups borrow the caller's text; keys stored in the map own theirs.
class SettingsKey
{
public:
	explicit SettingsKey(const char* borrowed) : borrowed_(borrowed) {}
	SettingsKey(const SettingsKey& other) : owned_(other.Text()) {}
	SettingsKey& operator=(const SettingsKey& other);

	const char* Text() const { return borrowed_ != nullptr ? borrowed_ : owned_.c_str(); }
	bool operator<(const SettingsKey& other) const;

private:
	const char* borrowed_ = nullptr;
	std::string owned_;
};

// The program's configuration: named text values, loaded from a file when made
// and written back to it when destroyed. Typed readers parse the text on each call.
class Settings
{
public:
	explicit Settings(const char* file_name);
	~Settings();
	Settings(const Settings&) = delete;
	Settings& operator=(const Settings&) = delete;

	bool IsValue(const char* name) const;
	bool IsNumber(const char* name) const;

	int GetInt(const char* name, int default_value = 0) const;
	bool GetBool(const char* name, bool default_value = false) const;
	float GetFloat(const char* name, float default_value = 0.0f) const;
	const char* GetString(const char* name, const char* default_value = "") const;

	// As the readers above, but a missing or unparsable value is replaced by the default.
	int GetOrSetInt(const char* name, int default_value = 0);
	bool GetOrSetBool(const char* name, bool default_value = false);
	float GetOrSetFloat(const char* name, float default_value = 0.0f);
	const char* GetOrSetString(const char* name, const char* default_value = "");

	void SetInt(const char* name, int value);
	void SetBool(const char* name, bool value);
	void SetFloat(const char* name, float value);
	void SetString(const char* name, const char* value);

	// Appends (without clearing) every name beginning with the prefix, in sorted order.
	void GetNamesStartingWith(const char* prefix, std::vector<std::string>& out_names) const;

private:
	using Map = std::map<SettingsKey, std::string>;

	const std::string* Find(const char* name) const;
	void Load();
	// Logs why the file is not read and keeps it from being written over.
	void Ignore(const char* reason);
	void Save() const;

	Map map_;
	std::string file_name_;
	// Set when the file was there but could not be read; it is then left as it is at exit.
	const char* not_read_reason_ = nullptr;
};

// Number texts of the settings file. An integer is an optional "-" and decimal
// digits (wrapping in 32 bits); a float may also have one "." or "," part.
// The empty text reads as 0; anything else makes the text no number.
std::optional<int> StringToInt(const char* text);
std::optional<float> StringToFloat(const char* text);
std::string IntToString(int value);
// "%f", with a decimal comma of the locale turned into a point.
std::string FloatToString(float value);
// The text in double quotes, with a backslash before every double quote and backslash.
std::string MakeQuotedString(const char* text);

// Splits settings-file text into (name, value) pairs as the file grammar says.
std::vector<std::pair<std::string, std::string>> ParseSettingsText(const char* text);

} // namespace Varkhold
