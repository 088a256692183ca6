#pragma once

#include "ogl/glsl_program.h"
#include "ogl/glsl_version.h"

#include <string>
#include <utility>
#include <vector>

namespace Varkhold
{

struct ProgramFiles
{
	const char* vertex;
	const char* fragment;
	const char* geometry = nullptr; // none when null
};

using AttribLocations = std::vector<std::pair<const char*, unsigned>>;

// Loads the files from the shaders directory (defines go to the vertex shader
// only), binds the attribute locations and links.
void MakeProgram(GLSLProgram& program, const ProgramFiles& files, const GLSLVersion& version,
	const std::vector<std::string>& vertex_defines, const AttribLocations& attributes);

// Draws that build their vertices from the vertex number still need a vertex
// array bound in a core profile context: this one has no buffers.
class EmptyVertexArray
{
public:
	EmptyVertexArray();
	~EmptyVertexArray();
	EmptyVertexArray(const EmptyVertexArray&) = delete;
	EmptyVertexArray& operator=(const EmptyVertexArray&) = delete;

	void Bind() const;

private:
	unsigned id_ = 0;
};

} // namespace Varkhold
