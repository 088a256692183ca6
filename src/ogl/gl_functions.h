#pragma once

#include "ogl/gl_function_list.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <functional>
#include <span>

namespace Varkhold
{

// The program's OpenGL entry points. They live in this namespace because the
// system's libGL exports functions of the same names: code inside the namespace
// calls these pointers, never the library's symbols behind the context's back.

#define VARKHOLD_DECLARE_GL_FUNCTION(type, name, optional) extern type name;
VARKHOLD_GL_FUNCTION_LIST(VARKHOLD_DECLARE_GL_FUNCTION)
#undef VARKHOLD_DECLARE_GL_FUNCTION

// The 1.1 functions start out pointing at the linked library functions. Being
// pointers too, a test can put counting functions in their place.
#define VARKHOLD_DECLARE_GL_BASE_FUNCTION(name) extern decltype(&::name) name;
VARKHOLD_GL_BASE_FUNCTION_LIST(VARKHOLD_DECLARE_GL_BASE_FUNCTION)
#undef VARKHOLD_DECLARE_GL_BASE_FUNCTION

using GLProcAddressFunction = std::function<void*(const char* name)>;
using GLMissingFunctionCallback = std::function<void(const char* name)>;

// Fills every entry point of the list, in list order, from the address function.
// A null result leaves the pointer null and is reported to the callback, if any;
// loading always goes on with the next name.
void GetGLFunctions(const GLProcAddressFunction& get_address, const GLMissingFunctionCallback& on_missing = {});

// Names of the entry points of the list, in load order.
std::span<const char* const> GetGLFunctionNames();

// Whether the program can do without this entry point (it never calls it).
bool IsOptionalGLFunction(const char* name);

// A missing-function callback that ends the program when a required entry point is
// missing, so it is never called through a null pointer.
void RequireGLFunction(const char* name);

} // namespace Varkhold
