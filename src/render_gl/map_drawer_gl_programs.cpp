/*
 * Builds shader programs from a vertex shader, a fragment shader and an optional geometry shader,
 * with defines applied to the vertex stage only. It also owns a vertex array object that has no
 * buffers.
 */
#include "render_gl/map_drawer_gl_programs.h"

#include "ogl/gl_functions.h"
#include "ogl/shader_loader.h"

namespace Varkhold
{

void MakeProgram(GLSLProgram& program, const ProgramFiles& files, const GLSLVersion& version,
	const std::vector<std::string>& vertex_defines, const AttribLocations& attributes)
{
	std::string geometry;
	if (files.geometry != nullptr)
		geometry = BuildShaderText(files.geometry, version, {});
	program.SetShaderSources(
		BuildShaderText(files.fragment, version, {}), BuildShaderText(files.vertex, version, vertex_defines), geometry);
	// Attribute locations are set before Create so they apply when the program links.
	for (const auto& [name, index] : attributes)
		program.SetAttribLocation(name, index);
	program.Create();
}

EmptyVertexArray::EmptyVertexArray()
{
	glGenVertexArrays(1, &id_);
}

EmptyVertexArray::~EmptyVertexArray()
{
	glDeleteVertexArrays(1, &id_);
}

void EmptyVertexArray::Bind() const
{
	glBindVertexArray(id_);
}

} // namespace Varkhold
