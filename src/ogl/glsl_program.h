#pragma once

#include "common/mat.h"
#include "common/vec.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace Varkhold
{

// Receiver of compile and link logs; null prints them to standard output.
using ShaderLogCallback = void (*)(const char* text);
void SetShaderLogCallback(ShaderLogCallback callback);

// One GLSL program: sources in, compiled and linked once, then uniforms set by name.
// A uniform the linked program lacks (removed by the compiler) is skipped silently.
class GLSLProgram
{
public:
	static constexpr uint32_t c_none = 0x7FFFFFFF;
	static constexpr uint32_t c_no_location = 0xFFFFFFFF;

	GLSLProgram() = default;
	~GLSLProgram();
	GLSLProgram(const GLSLProgram&) = delete;
	GLSLProgram& operator=(const GLSLProgram&) = delete;
	GLSLProgram(GLSLProgram&& other) noexcept;
	GLSLProgram& operator=(GLSLProgram&& other) noexcept;

	// An empty source leaves that stage out.
	void SetShaderSources(std::string fragment, std::string vertex, std::string geometry = {});
	void SetAttribLocation(const char* name, unsigned index);
	void Create();
	void Bind() const;
	void Destroy();

	uint32_t GetUniformLocation(const char* name) const;

	// These act on the program in use: call Bind first.
	void Uniform(const char* name, int value) const;
	void Uniform(const char* name, float value) const;
	void Uniform(const char* name, const Vec2& value) const;
	void Uniform(const char* name, const Vec3& value) const;
	void Uniform(const char* name, float x, float y, float z, float w) const;
	void Uniform(const char* name, const Mat3& value) const;
	void Uniform(const char* name, const Mat4& value) const;
	void Uniform(const char* name, std::span<const int> values) const;
	void Uniform(const char* name, std::span<const float> values) const;
	void Uniform(const char* name, std::span<const Vec2> values) const;
	void Uniform(const char* name, std::span<const Vec3> values) const;
	void Uniform(const char* name, std::span<const Mat3> values) const;
	void Uniform(const char* name, std::span<const Mat4> values) const;

	bool IsCreated() const { return program_id_ != c_none; }

private:
	void CompileAndAttach(uint32_t type, const std::string& source, uint32_t& out_id);
	void CollectUniforms();

	uint32_t program_id_ = c_none;
	uint32_t fragment_id_ = c_none;
	uint32_t vertex_id_ = c_none;
	uint32_t geometry_id_ = c_none;
	std::string vertex_source_;
	std::string fragment_source_;
	std::string geometry_source_;
	std::vector<std::pair<std::string, uint32_t>> uniforms_;
	std::vector<std::pair<std::string, uint32_t>> attributes_;
};

} // namespace Varkhold
