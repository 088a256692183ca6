/*
 * Wraps one GLSL program. Sources and attribute bindings are set first. Create then compiles and
 * attaches each non-empty shader, binds the attributes, links, and records every active uniform's
 * location by name. Each Uniform setter looks its name up in that record and sets the value on
 * whichever program is in use, so Bind comes first. Compiler and linker logs go to a replaceable
 * callback, or to standard output without one. Destroy also clears sources, attributes and
 * uniforms, so sources must be set again before another Create.
 */
#include "ogl/glsl_program.h"

#include "ogl/gl_functions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Varkhold
{

namespace
{

// Shared by every program; SetShaderLogCallback replaces it for all later logs.
ShaderLogCallback g_shader_log_callback = nullptr;

void PassLog(const char* text)
{
	if (g_shader_log_callback != nullptr)
		g_shader_log_callback(text);
	else
		std::printf("%s\n", text);
}

// Contiguous floats are what the matrix array calls read.
static_assert(sizeof(Mat3) == 9 * sizeof(float));
static_assert(sizeof(Mat4) == 16 * sizeof(float));

} // namespace

void SetShaderLogCallback(ShaderLogCallback callback)
{
	g_shader_log_callback = callback;
}

GLSLProgram::~GLSLProgram()
{
	Destroy();
}

GLSLProgram::GLSLProgram(GLSLProgram&& other) noexcept
{
	*this = std::move(other);
}

GLSLProgram& GLSLProgram::operator=(GLSLProgram&& other) noexcept
{
	if (this == &other)
		return *this;
	Destroy();
	program_id_ = std::exchange(other.program_id_, c_none);
	fragment_id_ = std::exchange(other.fragment_id_, c_none);
	vertex_id_ = std::exchange(other.vertex_id_, c_none);
	geometry_id_ = std::exchange(other.geometry_id_, c_none);
	vertex_source_ = std::move(other.vertex_source_);
	fragment_source_ = std::move(other.fragment_source_);
	geometry_source_ = std::move(other.geometry_source_);
	uniforms_ = std::move(other.uniforms_);
	attributes_ = std::move(other.attributes_);
	// The source's ids are already c_none, so this only clears its moved-from strings and lists,
	// leaving it like a fresh object.
	other.Destroy();
	return *this;
}

void GLSLProgram::SetShaderSources(std::string fragment, std::string vertex, std::string geometry)
{
	fragment_source_ = std::move(fragment);
	vertex_source_ = std::move(vertex);
	geometry_source_ = std::move(geometry);
}

void GLSLProgram::SetAttribLocation(const char* name, unsigned index)
{
	attributes_.emplace_back(name, index);
}

void GLSLProgram::Create()
{
	program_id_ = glCreateProgram();
	if (!fragment_source_.empty())
		CompileAndAttach(GL_FRAGMENT_SHADER, fragment_source_, fragment_id_);
	if (!vertex_source_.empty())
		CompileAndAttach(GL_VERTEX_SHADER, vertex_source_, vertex_id_);
	if (!geometry_source_.empty())
		CompileAndAttach(GL_GEOMETRY_SHADER, geometry_source_, geometry_id_);

	// Attribute bindings take effect only at link, so SetAttribLocation must come before Create.
	for (const auto& [name, index] : attributes_)
		glBindAttribLocation(program_id_, index, name.c_str());
	glLinkProgram(program_id_);

	GLint log_length = 0;
	glGetProgramiv(program_id_, GL_INFO_LOG_LENGTH, &log_length);
	// The reported length counts the terminating NUL, so 1 means an empty log and nothing is
	// passed on.
	if (log_length > 1)
	{
		std::string log(size_t(log_length), '\0');
		glGetProgramInfoLog(program_id_, log_length, nullptr, log.data());
		PassLog(log.c_str());
	}
	CollectUniforms();
}

void GLSLProgram::CompileAndAttach(uint32_t type, const std::string& source, uint32_t& out_id)
{
	out_id = glCreateShader(type);
	const char* const text = source.c_str();
	const GLint length = GLint(std::strlen(text)); // up to the first NUL
	glShaderSource(out_id, 1, &text, &length);
	glCompileShader(out_id);

	GLint log_length = 0;
	glGetShaderiv(out_id, GL_INFO_LOG_LENGTH, &log_length);
	if (log_length > 1)
	{
		std::string log(size_t(log_length), '\0');
		glGetShaderInfoLog(out_id, log_length, nullptr, log.data());
		PassLog(log.c_str());
	}
	glAttachShader(program_id_, out_id);
}

void GLSLProgram::CollectUniforms()
{
	GLint count = 0;
	GLint max_length = 0;
	glGetProgramiv(program_id_, GL_ACTIVE_UNIFORMS, &count);
	glGetProgramiv(program_id_, GL_ACTIVE_UNIFORM_MAX_LENGTH, &max_length);
	// The buffer holds the longest name plus one spare byte and is at least two bytes, so a
	// reported length of 0 still gives a usable buffer.
	std::vector<char> name(size_t(std::max(max_length, 1)) + 1, '\0');
	for (GLint i = 0; i < count; ++i)
	{
		GLsizei length = 0;
		GLint size = 0;
		GLenum type = 0;
		// Clearing before each read keeps the name NUL-terminated and free of the tail of a longer
		// earlier name.
		std::fill(name.begin(), name.end(), '\0');
		glGetActiveUniform(program_id_, GLuint(i), GLsizei(name.size() - 1), &length, &size, &type, name.data());
		std::string cut(name.data());
		// An array is known by its bare name.
		if (const size_t bracket = cut.find('['); bracket != std::string::npos)
			cut.resize(bracket);
		// For an array, the bare name gives the location of element 0; for example, "lights[0]" is
		// stored as "lights".
		uniforms_.emplace_back(cut, uint32_t(glGetUniformLocation(program_id_, cut.c_str())));
	}
}

void GLSLProgram::Bind() const
{
	// With no program created nothing is bound, and the previous program stays in use.
	if (program_id_ != c_none)
		glUseProgram(program_id_);
}

void GLSLProgram::Destroy()
{
	if (program_id_ != c_none)
		glDeleteProgram(program_id_);
	// All ids end as c_none, so a second Destroy, such as the destructor after a move, makes no
	// OpenGL call.
	for (uint32_t* id : {&fragment_id_, &vertex_id_, &geometry_id_})
	{
		if (*id != c_none)
			glDeleteShader(*id);
		*id = c_none;
	}
	program_id_ = c_none;
	vertex_source_.clear();
	fragment_source_.clear();
	geometry_source_.clear();
	uniforms_.clear();
	attributes_.clear();
}

uint32_t GLSLProgram::GetUniformLocation(const char* name) const
{
	// A linear search with exact comparison; a bracketed name such as "lights[1]" never matches,
	// since only bare names are stored.
	for (const auto& [uniform_name, location] : uniforms_)
		if (uniform_name == name)
			return location;
	return c_no_location;
}

void GLSLProgram::Uniform(const char* name, int value) const
{
	// An unknown name, including a uniform the linker dropped as unused, makes no call.
	if (const uint32_t location = GetUniformLocation(name); location != c_no_location)
		glUniform1i(GLint(location), value);
}

void GLSLProgram::Uniform(const char* name, float value) const
{
	if (const uint32_t location = GetUniformLocation(name); location != c_no_location)
		glUniform1f(GLint(location), value);
}

void GLSLProgram::Uniform(const char* name, const Vec2& value) const
{
	if (const uint32_t location = GetUniformLocation(name); location != c_no_location)
		glUniform2f(GLint(location), value.x, value.y);
}

void GLSLProgram::Uniform(const char* name, const Vec3& value) const
{
	if (const uint32_t location = GetUniformLocation(name); location != c_no_location)
		glUniform3f(GLint(location), value.x, value.y, value.z);
}

void GLSLProgram::Uniform(const char* name, float x, float y, float z, float w) const
{
	if (const uint32_t location = GetUniformLocation(name); location != c_no_location)
		glUniform4f(GLint(location), x, y, z, w);
}

void GLSLProgram::Uniform(const char* name, const Mat3& value) const
{
	// GL_FALSE means the nine floats are taken as they are, in column-major order.
	if (const uint32_t location = GetUniformLocation(name); location != c_no_location)
		glUniformMatrix3fv(GLint(location), 1, GL_FALSE, value.value);
}

void GLSLProgram::Uniform(const char* name, const Mat4& value) const
{
	if (const uint32_t location = GetUniformLocation(name); location != c_no_location)
		glUniformMatrix4fv(GLint(location), 1, GL_FALSE, value.value);
}

void GLSLProgram::Uniform(const char* name, std::span<const int> values) const
{
	// Element i goes to location + i, one call per element; an empty span makes no call.
	if (const uint32_t location = GetUniformLocation(name); location != c_no_location)
		for (size_t i = 0; i < values.size(); ++i)
			glUniform1i(GLint(location + i), values[i]);
}

void GLSLProgram::Uniform(const char* name, std::span<const float> values) const
{
	if (const uint32_t location = GetUniformLocation(name); location != c_no_location)
		for (size_t i = 0; i < values.size(); ++i)
			glUniform1f(GLint(location + i), values[i]);
}

void GLSLProgram::Uniform(const char* name, std::span<const Vec2> values) const
{
	if (const uint32_t location = GetUniformLocation(name); location != c_no_location)
		for (size_t i = 0; i < values.size(); ++i)
			glUniform2f(GLint(location + i), values[i].x, values[i].y);
}

void GLSLProgram::Uniform(const char* name, std::span<const Vec3> values) const
{
	if (const uint32_t location = GetUniformLocation(name); location != c_no_location)
		for (size_t i = 0; i < values.size(); ++i)
			glUniform3f(GLint(location + i), values[i].x, values[i].y, values[i].z);
}

void GLSLProgram::Uniform(const char* name, std::span<const Mat3> values) const
{
	// Matrix arrays go in one call from contiguous floats, as the static_asserts guarantee; the
	// empty check keeps an empty span's data() from being read.
	if (const uint32_t location = GetUniformLocation(name); location != c_no_location && !values.empty())
		glUniformMatrix3fv(GLint(location), GLsizei(values.size()), GL_FALSE, values.data()->value);
}

void GLSLProgram::Uniform(const char* name, std::span<const Mat4> values) const
{
	// As above, for values.size() matrices of sixteen floats each.
	if (const uint32_t location = GetUniformLocation(name); location != c_no_location && !values.empty())
		glUniformMatrix4fv(GLint(location), GLsizei(values.size()), GL_FALSE, values.data()->value);
}

} // namespace Varkhold
