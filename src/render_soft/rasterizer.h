#pragma once

#include "render_soft/rasterizer_modes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Varkhold
{

// Screen-space vertex, all fields 16.16: x and y in pixels (y down), u and v in
// texels, z the view depth in map units.
struct RasterizerVertex
{
	int32_t x = 0;
	int32_t y = 0;
	int32_t u = 0;
	int32_t v = 0;
	int32_t z = 0;
};

// The software renderer's drawing context: a colour buffer it does not own, an
// inverse-depth buffer with its min hierarchy, and the one-bit occlusion bitmap
// with its coverage hierarchy that lets the front-to-back wall pass skip
// covered pixels, walls and sky.
class Rasterizer
{
public:
	struct DepthLevel
	{
		uint16_t* cells = nullptr;
		uint32_t width = 0;
		uint32_t height = 0;
	};

	struct OcclusionLevel
	{
		uint16_t* cells = nullptr;
		uint32_t width = 0;
		uint32_t height = 0;
	};

	static constexpr uint32_t c_depth_levels = 6;
	static constexpr uint32_t c_occlusion_levels = 3; // levels 1, 2, 3 at indices 0, 1, 2
	static constexpr uint32_t c_max_polygon_vertices = 16;
	// Textures wider or higher than this cannot be addressed in 16.16 and are not drawn.
	static constexpr uint32_t c_max_texture_size = 32767;

	Rasterizer(uint32_t width, uint32_t height, uint32_t row_pitch, uint32_t* pixels);
	Rasterizer(const Rasterizer&) = delete;
	Rasterizer& operator=(const Rasterizer&) = delete;

	void ClearDepthBuffer();
	void ClearOcclusionBuffer();

	bool IsOccluded(const RasterizerVertex* vertices, uint32_t count) const;
	void UpdateOcclusionHierarchy(const RasterizerVertex* vertices, uint32_t count, bool may_have_holes);

	void BuildDepthHierarchy();
	bool IsDepthOccluded(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z) const;

	void SetTexture(uint32_t width, uint32_t height, const uint32_t* texels);
	void SetLight(int32_t light);

	template <TexturedMode mode>
	void DrawAffineTexturedTriangle(const RasterizerVertex* vertices);
	template <TexturedMode mode>
	void DrawPerspectiveTexturedTriangle(const RasterizerVertex* vertices);
	template <TexturedMode mode>
	void DrawPerspectiveTexturedPolygon(const RasterizerVertex* vertices, uint32_t count, bool winding);

	// Floors and ceilings: perspective polygon with coordinates exact at both
	// span ends, occlusion-tested, writing texels, depth and occlusion.
	void DrawFloorPolygon(const RasterizerVertex* vertices, uint32_t count, bool winding);

	void DrawShadowTriangle(const RasterizerVertex* vertices);
	// color holds the three colour bytes at their pixel positions; alpha 0-255.
	void BlendScreen(uint32_t color, uint32_t alpha);

	void DebugDrawDepthHierarchy(uint32_t phase);
	void DebugDrawOcclusionBuffer(uint32_t phase);

	uint32_t GetWidth() const { return width_; }
	uint32_t GetHeight() const { return height_; }
	uint32_t GetDepthRowWidth() const { return depth_row_width_; }
	uint16_t* GetDepthBuffer() { return depth_buffer_; }
	const uint16_t* GetDepthBuffer() const { return depth_buffer_; }
	size_t GetDepthStorageSize() const { return depth_storage_.size(); }
	const DepthLevel& GetDepthLevel(uint32_t k) const { return depth_levels_[k]; }
	uint32_t GetOcclusionRowBytes() const { return occlusion_row_bytes_; }
	uint32_t GetOcclusionRows() const { return occlusion_rows_; }
	const uint8_t* GetOcclusionBitmap() const { return occlusion_bitmap_; }
	// level 1, 2 or 3
	const OcclusionLevel& GetOcclusionLevel(uint32_t level) const { return occlusion_levels_[level - 1]; }

private:
	struct PixelBox
	{
		int32_t x0, y0, x1, y1;
	};

	template <int N>
	struct SetupVertex;
	template <int N>
	struct LeftEdge;
	struct RightEdge;
	struct TextureState;
	template <TexturedMode mode>
	class TexturedSpans;
	class FloorSpans;
	class ShadowSpans;

	template <int N, typename SpanFunction>
	void WalkEdgePair(const LeftEdge<N>& left, const RightEdge& right, const int32_t (&pixel_steps)[N], SpanFunction& span);
	template <int N, typename SpanFunction>
	void WalkTriangle(const SetupVertex<N>* vertices, SpanFunction& span);
	template <int N, typename SpanFunction>
	void WalkPolygon(const SetupVertex<N>* vertices, uint32_t count, bool winding, SpanFunction& span);

	bool HasTexture() const { return texels_ != nullptr; }

	PixelBox GetPixelBox(const RasterizerVertex* vertices, uint32_t count) const;
	uint16_t& OcclusionCell(uint32_t level, uint32_t x, uint32_t y);
	bool UpdateOcclusionLevel1Cell(uint32_t x, uint32_t y);
	bool UpdateOcclusionLevel2Cell(uint32_t x, uint32_t y);
	bool UpdateOcclusionLevel3Cell(uint32_t x, uint32_t y);
	void FillOcclusionLevel1Cell(uint32_t x, uint32_t y);
	void FillOcclusionLevel2Cell(uint32_t x, uint32_t y);
	void FillOcclusionLevel3Cell(uint32_t x, uint32_t y);
	bool UpdateOcclusionCell(uint32_t level, uint32_t x, uint32_t y);
	void FillOcclusionCell(uint32_t level, uint32_t x, uint32_t y);
	void ClassifyOcclusionCells(const RasterizerVertex* vertices, uint32_t count, uint32_t level, const PixelBox& cells);
	void PropagateOcclusion(const PixelBox& box, uint32_t from_level);

	void BuildDepthLevel0();
	void BuildDepthLevel(uint32_t k);

	uint32_t width_;
	uint32_t height_;
	uint32_t row_pitch_;
	uint32_t* pixels_;

	std::vector<uint16_t> depth_storage_;
	uint16_t* depth_buffer_ = nullptr;
	uint32_t depth_row_width_ = 0;
	DepthLevel depth_levels_[c_depth_levels];
	std::vector<uint16_t> depth_scratch_row_; // column minima while building level 0

	std::vector<uint8_t> occlusion_storage_;
	uint8_t* occlusion_bitmap_ = nullptr;
	uint32_t occlusion_row_bytes_ = 0;
	uint32_t occlusion_rows_ = 0;
	OcclusionLevel occlusion_levels_[c_occlusion_levels];
	std::vector<uint16_t> occlusion_hierarchy_storage_;

	uint32_t texture_width_ = 0;
	uint32_t texture_height_ = 0;
	int32_t u_limit_ = 0;
	int32_t v_limit_ = 0;
	const uint32_t* texels_ = nullptr;
	int32_t light_ = 0x10000;
};

} // namespace Varkhold
