#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Varkhold::SampleData
{

// Collects named files and lays them out as a "DRid" archive: magic, file
// count, 21-byte directory entries, then the file data in insertion order.
class ArchiveBuilder
{
public:
	// name is stored by its last path component, upper-cased, at most 12
	// characters. The archive is flat: a second file of the same name is
	// dropped, and when its content differs that is recorded as an error.
	void Add(const std::string& name, std::vector<uint8_t> content);
	const std::vector<std::string>& Errors() const { return errors_; }
	bool Contains(const std::string& name) const;
	size_t FileCount() const { return files_.size(); }
	std::vector<uint8_t> Build() const;

private:
	struct File
	{
		std::string name;
		std::vector<uint8_t> content;
	};
	std::vector<File> files_;
	std::vector<std::string> errors_;
};

std::string ArchiveName(const std::string& path);

} // namespace Varkhold::SampleData
