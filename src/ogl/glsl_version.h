#pragma once

#include <cstdint>

namespace Varkhold
{

// Profile word of the "#version" line; any other value writes none.
enum class GLSLProfile : uint32_t
{
	Core = 0,
	Compatibility = 1,
};

struct GLSLVersion
{
	uint32_t number = 0; // as in the "#version" line
	GLSLProfile profile = GLSLProfile::Core;
};

} // namespace Varkhold
