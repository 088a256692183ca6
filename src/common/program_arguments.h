#pragma once

namespace Varkhold
{

// The command line after the program's name: options written as "--name value".
class ProgramArguments
{
public:
	// The array is borrowed and must outlive this object.
	ProgramArguments(int count, const char* const* arguments);

	// The argument after the first "--name", or null when absent or last.
	const char* GetParamValue(const char* name) const;
	bool HasParam(const char* name) const;

private:
	int FindParam(const char* name) const;

	int count_;
	const char* const* arguments_;
};

} // namespace Varkhold
