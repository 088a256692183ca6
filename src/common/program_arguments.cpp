/*
 * Finds options on a borrowed argument array by exact match against "--" followed by the name,
 * scanning from index 0 so the first occurrence wins.
 */
#include "common/program_arguments.h"

#include <cstring>

namespace Varkhold
{

// A negative count is treated as an empty list.
ProgramArguments::ProgramArguments(const int count, const char* const* const arguments)
	: count_(count > 0 ? count : 0), arguments_(arguments)
{
}

int ProgramArguments::FindParam(const char* const name) const
{
	for (int i = 0; i < count_; ++i)
	{
		const char* const argument = arguments_[i];
		// Null entries are skipped, and case matters: "--Map" does not match "map".
		if (argument != nullptr && argument[0] == '-' && argument[1] == '-' && std::strcmp(argument + 2, name) == 0)
			return i;
	}
	return -1;
}

const char* ProgramArguments::GetParamValue(const char* const name) const
{
	const int index = FindParam(name);
	// The value is simply the next entry, even if it starts with "--": for "--map e1m1" it is
	// "e1m1".
	if (index < 0 || index + 1 >= count_)
		return nullptr;
	return arguments_[index + 1];
}

bool ProgramArguments::HasParam(const char* const name) const
{
	return FindParam(name) >= 0;
}

} // namespace Varkhold
