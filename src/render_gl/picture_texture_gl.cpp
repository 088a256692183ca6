/*
 * Helpers shared by the GL 2D drawers. They build an RGBA8 texture from pixels, set its sampling,
 * load a CEL picture from the archive as RGBA, and compile a shader program with the quad vertex
 * attributes bound.
 */
#include "render_gl/picture_texture_gl.h"

#include "ogl/shader_loader.h"
#include "render_gl/quad_vertex.h"
#include "resources/game_resources.h"
#include "resources/picture_colors.h"

namespace Varkhold
{

Texture MakeRGBATexture(uint32_t width, uint32_t height, std::span<const uint8_t> rgba)
{
	// Example: a 16 × 16 picture needs at least 1024 bytes; less data, or a zero size, gives an
	// empty texture.
	if (width == 0 || height == 0 || rgba.size() < size_t(width) * height * 4)
		return Texture();
	return Texture(PixelFormat::RGBA8, width, height, rgba.data());
}

void SetPictureFiltration(Texture& texture, bool filter, bool repeated)
{
	if (texture.IsEmpty())
		return;
	texture.Bind(0);
	if (!filter)
	{
		texture.SetFiltration(TextureFiltration::Nearest, TextureFiltration::Nearest);
		return;
	}
	texture.SetFiltration(TextureFiltration::Linear, TextureFiltration::Linear);
	// Unfiltered textures keep whatever wrap mode they have; only filtered, non-repeated ones are
	// clamped.
	if (!repeated)
		texture.SetWrapMode(TextureWrapMode::ClampToEdge);
}

bool LoadPictureRGBA(const GameResources& resources, const char* file_name, uint8_t transparent_index, bool fill_transparent,
	PictureSize& out_size, std::vector<uint8_t>& out_rgba)
{
	CelPicture picture;
	// A missing archive counts as a missing picture; the outputs are left untouched on failure.
	if (resources.vfs == nullptr || !LoadCel(*resources.vfs, file_name, picture))
		return false;
	out_size = picture.size;
	out_rgba.assign(picture.pixels.size() * 4, 0);
	ConvertToRGBA(picture.pixels, resources.palette, out_rgba, transparent_index);
	if (fill_transparent)
		FillTransparentTexelsColor(int(out_size.width), int(out_size.height), out_rgba);
	return true;
}

void CreateQuadProgram(GLSLProgram& program, const RenderingContextGL& context, const char* vertex_file, const char* fragment_file)
{
	// The fragment text is passed first, then the vertex text.
	program.SetShaderSources(BuildShaderText(fragment_file, context.glsl_version, {}), BuildShaderText(vertex_file, context.glsl_version, {}));
	// The locations are set before Create so they match the attribute numbers SetUpQuadBuffer
	// points at.
	program.SetAttribLocation("pos", c_quad_pos_attrib);
	program.SetAttribLocation("tex_coord", c_quad_tex_coord_attrib);
	program.Create();
}

} // namespace Varkhold
