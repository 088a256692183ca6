/*
 * Defines the program's OpenGL entry points as pointers and loads the extension ones by name. A
 * compile-time table is built from the same X-macro list as the pointers. It pairs each name with
 * its optional flag and with a function that stores an address into the matching pointer. Loading,
 * name listing and optional lookup all walk that one list in one order.
 */
#include "ogl/gl_functions.h"

#include "common/log.h"

#include <array>
#include <cstring>

namespace Varkhold
{

#define VARKHOLD_DEFINE_GL_FUNCTION(type, name, optional) type name = nullptr;
VARKHOLD_GL_FUNCTION_LIST(VARKHOLD_DEFINE_GL_FUNCTION)
#undef VARKHOLD_DEFINE_GL_FUNCTION

#define VARKHOLD_DEFINE_GL_BASE_FUNCTION(name) decltype(&::name) name = &::name;
VARKHOLD_GL_BASE_FUNCTION_LIST(VARKHOLD_DEFINE_GL_BASE_FUNCTION)
#undef VARKHOLD_DEFINE_GL_BASE_FUNCTION

namespace
{

struct GLFunctionEntry
{
	const char* name;
	bool optional;
	void (*store)(void* address);
};

// Each lambda captures nothing, so it converts to a plain function pointer and the table can be
// constexpr.
#define VARKHOLD_GL_FUNCTION_ENTRY(type, name, optional) \
	GLFunctionEntry{#name, optional, [](void* address) { name = reinterpret_cast<type>(address); }},
constexpr GLFunctionEntry c_entries[] = {VARKHOLD_GL_FUNCTION_LIST(VARKHOLD_GL_FUNCTION_ENTRY)};
#undef VARKHOLD_GL_FUNCTION_ENTRY

constexpr size_t c_entry_count = std::size(c_entries);

constexpr std::array<const char*, c_entry_count> MakeNames()
{
	std::array<const char*, c_entry_count> names{};
	for (size_t i = 0; i < c_entry_count; ++i)
		names[i] = c_entries[i].name;
	return names;
}

constexpr std::array<const char*, c_entry_count> c_names = MakeNames();

} // namespace

void GetGLFunctions(const GLProcAddressFunction& get_address, const GLMissingFunctionCallback& on_missing)
{
	for (const GLFunctionEntry& entry : c_entries)
	{
		void* const address = get_address(entry.name);
		// A null address is stored too, so loading for a new context clears any pointer that
		// context lacks.
		entry.store(address);
		if (address == nullptr && on_missing)
			on_missing(entry.name);
	}
}

std::span<const char* const> GetGLFunctionNames()
{
	return c_names;
}

bool IsOptionalGLFunction(const char* name)
{
	for (const GLFunctionEntry& entry : c_entries)
		if (std::strcmp(entry.name, name) == 0)
			return entry.optional;
	// Names not in the list count as required, so RequireGLFunction ends the program for them.
	return false;
}

void RequireGLFunction(const char* name)
{
	if (!IsOptionalGLFunction(name))
		Log::FatalError("Can not get OpenGL function ", name);
}

} // namespace Varkhold
