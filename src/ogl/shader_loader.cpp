/*
 * Builds GLSL source text from files under one shaders directory, expanding quoted #include lines
 * recursively and sending problems to an optional callback. An IncludeExpander reads each file,
 * wraps it in start and end marker comments and walks it, calling Load again for every include
 * while a stack of open names catches cycles and bounds the depth. The directory and the callback
 * are globals shared by every call, so SetShadersDir comes before any load.
 */
#include "ogl/shader_loader.h"

#include <cstdio>
#include <fstream>

namespace Varkhold
{

namespace
{

ShaderLoaderErrorCallback g_error_callback = nullptr;
std::string g_shaders_dir;

// Deeper nesting than any real shader needs; it bounds the work a bad set of files can cause.
constexpr size_t c_max_include_depth = 16;
// Shader files are small; a bigger one is not read whole.
constexpr std::streamoff c_max_file_size = 4 << 20;

void ReportError(const std::string& text)
{
	if (g_error_callback != nullptr)
		g_error_callback(text.c_str());
}

// Reads at most c_max_file_size bytes (4 MiB); a larger file, or one that can't be opened or
// sized, gives false. The final resize trims out to the bytes actually read.
bool ReadFile(const std::string& path, std::string& out)
{
	std::ifstream file(path, std::ios::binary);
	if (!file)
		return false;
	file.seekg(0, std::ios::end);
	const std::streamoff size = file.tellg();
	if (size < 0 || size > c_max_file_size)
		return false;
	file.seekg(0, std::ios::beg);
	out.resize(size_t(size));
	file.read(out.data(), size);
	out.resize(size_t(file.gcount()));
	return true;
}

// A name stays inside the shaders directory: not absolute, no drive, no ".." component.
bool IsNameInsideShadersDir(const std::string& name)
{
	if (name.empty() || name.front() == '/' || name.front() == '\\' || name.find(':') != std::string::npos)
		return false;
	size_t start = 0;
	while (start <= name.size())
	{
		size_t end = name.find_first_of("/\\", start);
		if (end == std::string::npos)
			end = name.size();
		// Each component between separators is compared whole: "a/../b" fails on its middle
		// component, while "..x" and the empty component in "a//b" pass. Once no separator is
		// left, end is the size and start moves past it, which ends the loop.
		if (name.compare(start, end - start, "..") == 0)
			return false;
		start = end + 1;
	}
	return true;
}

bool IsWhiteSpace(char c)
{
	return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

class IncludeExpander
{
public:
	std::string Load(const std::string& name)
	{
		// A file that can't be read is reported and then treated as empty, so its markers still
		// appear in the result.
		std::string buffer;
		if (!ReadFile(g_shaders_dir + name, buffer))
			ReportError(g_shaders_dir + name + ": Error, can not load file.");

		std::string result = "/* start file \"" + name + "\" */\n";
		stack_.push_back(name);
		// A name stays on the stack only while its own text is walked, so a file included twice
		// side by side is expanded twice, but one included inside itself is caught.
		const bool complete = Walk(name, buffer, result);
		stack_.pop_back();
		if (complete)
			result += "/* end file \"" + name + "\" */";
		return result;
	}

private:
	// False after an error: the text is cut there.
	bool Walk(const std::string& name, const std::string& buffer, std::string& result)
	{
		unsigned line = 1;
		bool at_line_start = true;
		size_t pos = 0;
		while (pos < buffer.size())
		{
			const char c = buffer[pos];
			// Only a #include at the start of a line is expanded. A failure cuts only this file's
			// text, because the caller's Walk appends whatever Load returned and goes on.
			if (c == '#' && at_line_start && buffer.compare(pos, 8, "#include") == 0)
			{
				std::string included;
				if (!ReadIncludeName(name, line, buffer, pos, included))
					return false;
				if (!CheckInclude(name, line, included))
					return false;
				result += Load(included);
				continue;
			}
			result += c;
			at_line_start = c == '\n';
			if (c == '\n')
				++line;
			++pos;
		}
		return true;
	}

	// pos is at "#include"; on success it is moved past the closing quote.
	static bool ReadIncludeName(const std::string& name, unsigned line, const std::string& buffer, size_t& pos, std::string& out)
	{
		pos += 8;
		while (pos < buffer.size() && IsWhiteSpace(buffer[pos]))
			++pos;
		if (pos >= buffer.size())
		{
			ReportShaderLoaderError(name, line, "Error, unexpected end of file.");
			return false;
		}
		if (buffer[pos] != '"')
		{
			ReportShaderLoaderError(name, line, "Error, unexpected character after #include.");
			return false;
		}
		const size_t close = buffer.find('"', pos + 1);
		if (close == std::string::npos)
		{
			ReportShaderLoaderError(name, line, "Error, unexpected end of file.");
			return false;
		}
		out = buffer.substr(pos + 1, close - pos - 1);
		pos = close + 1;
		return true;
	}

	bool CheckInclude(const std::string& name, unsigned line, const std::string& included) const
	{
		if (!IsNameInsideShadersDir(included))
		{
			ReportShaderLoaderError(name, line, ("Error, included file \"" + included + "\" is outside the shaders directory.").c_str());
			return false;
		}
		for (const std::string& open : stack_)
			if (open == included)
			{
				ReportShaderLoaderError(name, line, ("Error, file \"" + included + "\" includes itself.").c_str());
				return false;
			}
		// The top file is already on the stack, so with a limit of 16 at most 16 files are open at
		// once.
		if (stack_.size() >= c_max_include_depth)
		{
			ReportShaderLoaderError(name, line, "Error, includes are nested too deeply.");
			return false;
		}
		return true;
	}

	std::vector<std::string> stack_;
};

const char* ProfileWord(GLSLProfile profile)
{
	switch (profile)
	{
	case GLSLProfile::Core:
		return "core";
	case GLSLProfile::Compatibility:
		return "compatibility";
	}
	return "";
}

} // namespace

void SetShaderLoaderErrorCallback(ShaderLoaderErrorCallback callback)
{
	g_error_callback = callback;
}

void SetShadersDir(std::string_view dir)
{
	while (!dir.empty() && (dir.back() == '/' || dir.back() == '\\'))
		dir.remove_suffix(1);
	g_shaders_dir = std::string(dir);
	if (!g_shaders_dir.empty())
		g_shaders_dir += '/';
}

const std::string& GetShadersDir()
{
	return g_shaders_dir;
}

void ReportShaderLoaderError(const std::string& name, unsigned line, const char* message)
{
	ReportError(name + ":" + std::to_string(line) + ": " + message);
}

std::string LoadShaderFileWithIncludes(const std::string& name)
{
	if (!IsNameInsideShadersDir(name))
	{
		ReportError(name + ": Error, file is outside the shaders directory.");
		return "/* start file \"" + name + "\" */\n/* end file \"" + name + "\" */";
	}
	IncludeExpander expander;
	return expander.Load(name);
}

std::string BuildShaderText(const std::string& name, const GLSLVersion& version, const std::vector<std::string>& defines)
{
	// With version {330, Core} and defines {"A 1"}, the text starts "#version 330 core\n#define A
	// 1\n", followed by the file's start marker.
	std::string text = "#version " + std::to_string(version.number) + " " + ProfileWord(version.profile) + "\n";
	for (const std::string& define : defines)
		text += "#define " + define + "\n";
	text += LoadShaderFileWithIncludes(name);
	return text;
}

uint32_t GetGLSLVersionForGLVersion(unsigned major, unsigned minor)
{
	// 2.0 gives 110 and 2.1 or later gives 120; 3.0 to 3.2 give 130 to 150 and 3.3 or later gives
	// 330; 4.3 gives 430. Other versions follow major*100 + minor*10, so 4.6 gives 460. Below 2
	// the result is 0.
	if (major < 2)
		return 0;
	if (major == 2)
		return minor == 0 ? 110 : 120;
	if (major == 3)
	{
		static constexpr uint32_t c_versions[] = {130, 140, 150};
		return minor < 3 ? c_versions[minor] : 330;
	}
	if (major == 4 && minor <= 5)
		return 400 + minor * 10;
	return major * 100 + minor * 10;
}

} // namespace Varkhold
