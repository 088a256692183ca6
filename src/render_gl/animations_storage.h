#pragma once

#include "ogl/texture.h"
#include "ogl/texture_buffer.h"
#include "resources/model.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Varkhold
{

class Settings;

// Where the models' animation vertices live on the GPU: a texture buffer, or
// a 2D texture of fixed-width rows where texture buffers are too small.
enum class AnimationsStorageKind
{
	TextureBuffer,
	Texture2D,
};

constexpr uint32_t c_animations_texture_width = 1024;
constexpr int c_required_texture_buffer_size = 2097152;

// Reads "r_animations_storage" (0 automatic, 1 buffer, 2 2D texture), puts an
// unknown value back to 0, and logs the choice.
AnimationsStorageKind ChooseAnimationsStorageKind(Settings& settings, int max_texture_buffer_size);

// The vertex shaders' defines for the kind: none for the buffer kind.
std::vector<std::string> GetAnimationsStorageDefines(AnimationsStorageKind kind);

// Pads with zero vertices to whole rows of the 2D kind; returns the row count.
uint32_t PadAnimationVerticesToRows(std::vector<ModelAnimationVertex>& vertices);

// One 8-byte RGBA16I texel per vertex: x, y, z and an unused fourth value.
std::vector<int16_t> MakeAnimationTexels(const std::vector<ModelAnimationVertex>& vertices);

// The store of one model group's animation vertices.
class AnimationsStorage
{
public:
	AnimationsStorage() = default;
	AnimationsStorage(AnimationsStorage&&) noexcept = default;
	AnimationsStorage& operator=(AnimationsStorage&&) noexcept = default;

	// Pads the vertices (the vector changes) and makes the 2D kind.
	static AnimationsStorage MakeTexture2D(std::vector<ModelAnimationVertex>& vertices);
	static AnimationsStorage MakeTextureBuffer(const std::vector<ModelAnimationVertex>& vertices);
	static AnimationsStorage Make(AnimationsStorageKind kind, std::vector<ModelAnimationVertex>& vertices);

	void Bind(uint32_t unit) const;
	bool IsEmpty() const { return texture_.IsEmpty() && texture_buffer_.IsEmpty(); }

private:
	Texture texture_;
	TextureBuffer texture_buffer_;
};

} // namespace Varkhold
