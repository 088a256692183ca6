/*
 * Picks and builds the GPU store for animation vertices: either a 2D texture of fixed width or a
 * buffer texture, each holding four 16-bit integers per vertex. ChooseAnimationsStorageKind reads
 * a setting and the driver limit. GetAnimationsStorageDefines gives the matching shader defines,
 * and Make builds the store that shaders then read through Bind.
 */
#include "render_gl/animations_storage.h"

#include "common/log.h"
#include "common/settings.h"

namespace Varkhold
{

namespace
{

constexpr const char* c_storage_setting = "r_animations_storage";

} // namespace

AnimationsStorageKind ChooseAnimationsStorageKind(Settings& settings, int max_texture_buffer_size)
{
	Log::Info("GL_MAX_TEXTURE_BUFFER_SIZE is ", max_texture_buffer_size);
	const bool buffer_too_small = max_texture_buffer_size < c_required_texture_buffer_size;
	const int setting = settings.GetOrSetInt(c_storage_setting, 0);
	AnimationsStorageKind kind;
	// Setting 1 forces buffer textures and 2 forces 2D textures. 0 picks by the limit, and any
	// other value is written back as 0 and treated the same way.
	if (setting == 1)
		kind = AnimationsStorageKind::TextureBuffer;
	else if (setting == 2)
		kind = AnimationsStorageKind::Texture2D;
	else
	{
		if (setting != 0)
			settings.SetInt(c_storage_setting, 0);
		kind = buffer_too_small ? AnimationsStorageKind::Texture2D : AnimationsStorageKind::TextureBuffer;
	}

	if (kind == AnimationsStorageKind::Texture2D)
		Log::Info("Use 2d textures as animations storage");
	else
	{
		if (buffer_too_small)
			Log::Info("Warning, GL_MAX_TEXTURE_BUFFER_SIZE is too small, required at least ", c_required_texture_buffer_size);
		Log::Info("Use buffer textures as animations storage");
	}
	return kind;
}

std::vector<std::string> GetAnimationsStorageDefines(AnimationsStorageKind kind)
{
	if (kind == AnimationsStorageKind::TextureBuffer)
		return {};
	return {"USE_2D_TEXTURES_FOR_ANIMATIONS", "ANIMATION_TEXTURE_WIDTH " + std::to_string(c_animations_texture_width)};
}

uint32_t PadAnimationVerticesToRows(std::vector<ModelAnimationVertex>& vertices)
{
	// Rounds up to whole rows: with a width of W, W+1 vertices give 2 rows and are padded to 2W
	// with default vertices. An empty list gives 0 rows and stays empty.
	const size_t rows = (vertices.size() + c_animations_texture_width - 1) / c_animations_texture_width;
	vertices.resize(rows * c_animations_texture_width, ModelAnimationVertex{});
	return uint32_t(rows);
}

std::vector<int16_t> MakeAnimationTexels(const std::vector<ModelAnimationVertex>& vertices)
{
	// Four texels per vertex, x, y and z from pos and a zero fourth: vertex 2 fills texels 8 to 10
	// and leaves 11 at 0, matching RGBA16I.
	std::vector<int16_t> texels(vertices.size() * 4, 0);
	for (size_t i = 0; i < vertices.size(); ++i)
		for (size_t c = 0; c < 3; ++c)
			texels[i * 4 + c] = vertices[i].pos[c];
	return texels;
}

// Takes vertices by reference because it pads them to whole rows in place.
AnimationsStorage AnimationsStorage::MakeTexture2D(std::vector<ModelAnimationVertex>& vertices)
{
	AnimationsStorage result;
	const uint32_t rows = PadAnimationVerticesToRows(vertices);
	if (rows == 0)
		return result;
	const std::vector<int16_t> texels = MakeAnimationTexels(vertices);
	result.texture_ = Texture(PixelFormat::RGBA16I, c_animations_texture_width, rows, texels.data());
	// Integer textures can't be filtered linearly and this one has no mips, so Nearest both ways
	// keeps it sampleable.
	result.texture_.SetFiltration(TextureFiltration::Nearest, TextureFiltration::Nearest);
	return result;
}

AnimationsStorage AnimationsStorage::MakeTextureBuffer(const std::vector<ModelAnimationVertex>& vertices)
{
	AnimationsStorage result;
	if (vertices.empty())
		return result;
	const std::vector<int16_t> texels = MakeAnimationTexels(vertices);
	// The byte size is 8 per vertex: 100 vertices give 400 texels and 800 bytes.
	result.texture_buffer_ =
		TextureBuffer(PixelFormat::RGBA16I, unsigned(texels.size() * sizeof(int16_t)), texels.data());
	return result;
}

AnimationsStorage AnimationsStorage::Make(AnimationsStorageKind kind, std::vector<ModelAnimationVertex>& vertices)
{
	return kind == AnimationsStorageKind::Texture2D ? MakeTexture2D(vertices) : MakeTextureBuffer(vertices);
}

void AnimationsStorage::Bind(uint32_t unit) const
{
	// A group without models (a level with no objects of its own) has no store at all.
	if (!texture_.IsEmpty())
		texture_.Bind(unit);
	else if (!texture_buffer_.IsEmpty())
		texture_buffer_.Bind(unit);
}

} // namespace Varkhold
