#pragma once

#include "ogl/glsl_version.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Varkhold
{

// Receiver of shader loader errors, or null.
using ShaderLoaderErrorCallback = void (*)(const char* text);
void SetShaderLoaderErrorCallback(ShaderLoaderErrorCallback callback);

// Trailing slashes and backslashes are dropped and one "/" appended, unless nothing is left.
void SetShadersDir(std::string_view dir);
const std::string& GetShadersDir();

// Reads a shader file from the shaders directory, expanding "#include" lines that start
// in the first column. Included names are taken relative to the shaders directory and
// may not leave it; an include cycle or too deep a nesting is reported and cut.
std::string LoadShaderFileWithIncludes(const std::string& name);

// "#version", the defines, then the file's text.
std::string BuildShaderText(const std::string& name, const GLSLVersion& version, const std::vector<std::string>& defines);

// Sends "name:line: message" to the error callback.
void ReportShaderLoaderError(const std::string& name, unsigned line, const char* message);

uint32_t GetGLSLVersionForGLVersion(unsigned major, unsigned minor);

} // namespace Varkhold
