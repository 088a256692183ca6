#pragma once

#include "ogl/glsl_program.h"
#include "ogl/texture.h"
#include "resources/picture.h"
#include "system/rendering_context.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Varkhold
{

struct GameResources;

// An RGBA8 texture of the given pixels; an empty texture for an empty picture.
Texture MakeRGBATexture(uint32_t width, uint32_t height, std::span<const uint8_t> rgba);

// Nearest, Nearest; or with filtering Linear, Linear, clamped unless repeated.
void SetPictureFiltration(Texture& texture, bool filter, bool repeated);

// A picture of the archive as RGBA (alpha 0 for the transparent index), optionally with
// the colour of transparent texels filled for filtering. False for a missing or bad picture.
bool LoadPictureRGBA(const GameResources& resources, const char* file_name, uint8_t transparent_index, bool fill_transparent,
	PictureSize& out_size, std::vector<uint8_t>& out_rgba);

// A program of the shaders directory with the quad attributes.
void CreateQuadProgram(GLSLProgram& program, const RenderingContextGL& context, const char* vertex_file, const char* fragment_file);

} // namespace Varkhold
