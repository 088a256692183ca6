#pragma once

// The textured drawing family: one algorithm whose switches are resolved at
// compile time. Included by the file that instantiates the members in use.

#include "render_soft/rasterizer_edges.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Varkhold
{

struct Rasterizer::TextureState
{
	const uint32_t* texels;
	uint32_t width;
	int64_t u_limit;
	int64_t v_limit;
	uint32_t light;
};

template <TexturedMode mode>
class Rasterizer::TexturedSpans
{
public:
	explicit TexturedSpans(Rasterizer& r)
		: r_(r), texture_{r.texels_, r.texture_width_, r.u_limit_, r.v_limit_, uint32_t(r.light_)}
	{
	}

	void Affine(uint32_t row, int32_t x0, int32_t x1, const int64_t (&values)[3], const int32_t (&steps)[3])
	{
		const Row target = MakeRow(row);
		const int32_t n = x1 - x0;
		const int64_t u = std::clamp<int64_t>(values[1], 0, texture_.u_limit);
		const int64_t v = std::clamp<int64_t>(values[2], 0, texture_.v_limit);
		const int32_t du = n > 1 ? KeepInside(u, steps[1], n, texture_.u_limit) : steps[1];
		const int32_t dv = n > 1 ? KeepInside(v, steps[2], n, texture_.v_limit) : steps[2];
		Fill<false, true>(target, x0, n, Run{uint32_t(values[0]), steps[0], uint32_t(u), du, uint32_t(v), dv});
	}

	// values: inverse depth and u, v divided by depth at pixel x0.
	void Perspective(uint32_t row, int32_t x0, int32_t x1, const int64_t (&values)[3], const int32_t (&steps)[3])
	{
		const Row target = MakeRow(row);
		int32_t begin = x0, end = x1;
		if constexpr (mode.occlusion_test)
			if (!RasterizerDetail::TrimCoveredSpan(target.occlusion, begin, end))
				return;
		const Line line{begin,
			values[0] + int64_t(steps[0]) * (begin - x0),
			values[1] + int64_t(steps[1]) * (begin - x0),
			values[2] + int64_t(steps[2]) * (begin - x0),
			steps[0],
			steps[1],
			steps[2]};

		// Usual spans keep u and v over depth below 2^32 in magnitude, so that
		// their products with the depth fit 64 bits; others take the wide path.
		const int64_t n = end - begin;
		const auto fits = [](int64_t a, int64_t b) { return std::max(std::abs(a), std::abs(b)) < (int64_t(1) << 32); };
		if (fits(line.u, line.u + int64_t(line.du) * n) && fits(line.v, line.v + int64_t(line.dv) * n)) [[likely]]
			Segments<true>(target, line, begin, end);
		else
			Segments<false>(target, line, begin, end);
	}

private:
	struct Row
	{
		uint32_t* pixels;
		uint16_t* depth;
		uint8_t* occlusion;
	};

	struct Run
	{
		uint32_t w;
		int32_t dw;
		uint32_t u;
		int32_t du;
		uint32_t v;
		int32_t dv;
	};

	// A span's interpolants as linear functions of x (inverse depth, u and v over depth).
	struct Line
	{
		int32_t x;
		int64_t w, u, v;
		int32_t dw, du, dv;
	};

	struct Coords
	{
		int64_t u, v;
	};

	Row MakeRow(uint32_t row) const
	{
		return {r_.pixels_ + size_t(row) * r_.row_pitch_,
			r_.depth_buffer_ + size_t(row) * r_.depth_row_width_,
			r_.occlusion_bitmap_ + size_t(row) * r_.occlusion_row_bytes_};
	}

	// Shrinks a step so that start + step × (n − 1) stays within [0, limit].
	static int32_t KeepInside(int64_t start, int32_t step, int32_t n, int64_t limit)
	{
		const int64_t last = start + int64_t(step) * (n - 1);
		if (last < 0)
			return int32_t(-start / (n - 1));
		if (last > limit)
			return int32_t((limit - start) / (n - 1));
		return step;
	}

	template <bool narrow>
	void Segments(const Row& target, const Line& line, int32_t begin, int32_t end)
	{
		Coords current = Exact<narrow>(line, begin);
		bool current_valid = true;
		int32_t x = begin;
		const int32_t head_end = std::min((begin + 15) & ~15, end);
		if (head_end > begin)
		{
			Segment<false, narrow>(target, line, x, head_end - x, current);
			x = head_end;
		}
		// Chunks are aligned to absolute multiples of 16 pixels, so that each
		// one's occlusion bits are one aligned 16-bit word.
		for (; x + 16 <= end; x += 16)
		{
			uint16_t word = 0;
			if constexpr (mode.occlusion_test)
			{
				word = LoadWord(target.occlusion, x);
				if (word == 0xFFFF)
				{
					current_valid = false;
					continue;
				}
			}
			if (!current_valid)
			{
				current = Exact<narrow>(line, x);
				current_valid = true;
			}
			Segment<true, narrow>(target, line, x, 16, current, word);
		}
		if (x < end)
		{
			if (!current_valid)
				current = Exact<narrow>(line, x);
			Segment<false, narrow>(target, line, x, end - x, current);
		}
	}

	// Exact texture coordinates at pixel x, clamped into the texture.
	template <bool narrow>
	Coords Exact(const Line& line, int32_t x) const
	{
		const int64_t dx = x - line.x;
		const int64_t z = Fixed16::DepthFromInverse(line.w + int64_t(line.dw) * dx);
		const int64_t u = line.u + int64_t(line.du) * dx, v = line.v + int64_t(line.dv) * dx;
		if constexpr (narrow)
			return {std::clamp<int64_t>((u * z) >> 16, 0, texture_.u_limit),
				std::clamp<int64_t>((v * z) >> 16, 0, texture_.v_limit)};
		else
			return {Fixed16::MulShiftClamped(u, z, texture_.u_limit), Fixed16::MulShiftClamped(v, z, texture_.v_limit)};
	}

	// word: the chunk's occlusion bits, read by the caller (chunks of occlusion-tested members).
	template <bool chunk, bool narrow>
	void Segment(const Row& target, const Line& line, int32_t x, int32_t n, Coords& current, uint16_t word = 0)
	{
		if constexpr (chunk)
			n = 16; // lets the step divisions become shifts
		const Coords next = Exact<narrow>(line, x + n);
		const Run run{uint32_t(line.w + int64_t(line.dw) * (x - line.x)),
			line.dw,
			uint32_t(current.u),
			int32_t((next.u - current.u) / n),
			uint32_t(current.v),
			int32_t((next.v - current.v) / n)};
		current = next;
		if constexpr (chunk && mode.occlusion_test)
		{
			if (word == 0)
				Fill<true, false>(target, x, 16, run);
			else
				Fill<true, true>(target, x, 16, run);
		}
		else if constexpr (chunk)
			Fill<true, false>(target, x, 16, run);
		else
			Fill<false, true>(target, x, n, run);
	}

	static uint16_t LoadWord(const uint8_t* occlusion, int32_t x)
	{
		uint16_t word;
		std::memcpy(&word, occlusion + (x >> 3), sizeof(word));
		return word;
	}

	static void StoreWord(uint8_t* occlusion, int32_t x, uint16_t word)
	{
		std::memcpy(occlusion + (x >> 3), &word, sizeof(word));
	}

	static uint16_t DepthValue(uint32_t w)
	{
		if constexpr (mode.depth_range == DepthRange::ViewModel)
			return uint16_t(0xC000 | ((w >> 17) & 0x3FFF));
		else
			return uint16_t(w >> 15);
	}

	uint32_t Shade(uint32_t texel, uint32_t destination) const
	{
		uint32_t color = texel;
		if constexpr (mode.lighting)
		{
			const uint32_t light = texture_.light;
			const uint32_t b0 = std::min(255u, ((texel & 0xFF) * light) >> 16);
			const uint32_t b1 = std::min(255u, (((texel >> 8) & 0xFF) * light) >> 16);
			const uint32_t b2 = std::min(255u, (((texel >> 16) & 0xFF) * light) >> 16);
			color = b0 | (b1 << 8) | (b2 << 16);
		}
		if constexpr (mode.blending)
			color = (destination & color) + (((destination ^ color) >> 1) & 0x7F7F7F7Fu);
		return color;
	}

	// A chunk's texel indices and depth values, computed up front four pixels at
	// a time. u and v stay inside the texture for all 16 pixels, so the wrapping
	// arithmetic gives their true values.
	struct ChunkValues
	{
		alignas(16) uint32_t index[16];
		alignas(16) uint16_t depth[16];
	};

	static void PrepareChunk(const Run& run, uint32_t texture_width, ChunkValues& values)
	{
#if defined(__SSE2__)
		// value + lane × step: lanes shifted up and summed give 0, s, 2s, 3s.
		const auto start = [](uint32_t value, int32_t step)
		{
			const __m128i once = _mm_slli_si128(_mm_set1_epi32(step), 4);
			const __m128i offsets = _mm_add_epi32(once, _mm_add_epi32(_mm_slli_si128(once, 4), _mm_slli_si128(once, 8)));
			return _mm_add_epi32(_mm_set1_epi32(int32_t(value)), offsets);
		};
		__m128i u = start(run.u, run.du), v = start(run.v, run.dv), w = start(run.w, run.dw);
		const __m128i du = _mm_set1_epi32(int32_t(uint32_t(run.du) * 4));
		const __m128i dv = _mm_set1_epi32(int32_t(uint32_t(run.dv) * 4));
		const __m128i dw = _mm_set1_epi32(int32_t(uint32_t(run.dw) * 4));
		// Texture rows and widths are below 2^15: one 16 × 16 multiply-add per lane.
		const __m128i width = _mm_set1_epi32(int32_t(texture_width));
		__m128i depth[4];
		for (int k = 0; k < 4; ++k)
		{
			const __m128i row_start = _mm_madd_epi16(_mm_srli_epi32(v, 16), width);
			_mm_store_si128(reinterpret_cast<__m128i*>(values.index + 4 * k), _mm_add_epi32(_mm_srli_epi32(u, 16), row_start));
			depth[k] = DepthValues(w);
			u = _mm_add_epi32(u, du);
			v = _mm_add_epi32(v, dv);
			w = _mm_add_epi32(w, dw);
		}
		_mm_store_si128(reinterpret_cast<__m128i*>(values.depth), PackDepth(depth[0], depth[1]));
		_mm_store_si128(reinterpret_cast<__m128i*>(values.depth + 8), PackDepth(depth[2], depth[3]));
#else
		for (uint32_t i = 0; i < 16; ++i)
		{
			const uint32_t u = run.u + i * uint32_t(run.du);
			const uint32_t v = run.v + i * uint32_t(run.dv);
			values.index[i] = (u >> 16) + (v >> 16) * texture_width;
			values.depth[i] = DepthValue(run.w + i * uint32_t(run.dw));
		}
#endif
	}

#if defined(__SSE2__)
	// Depth values of four inverse depths, in the low 16 bits of each lane.
	static __m128i DepthValues(__m128i w)
	{
		if constexpr (mode.depth_range == DepthRange::ViewModel)
			return _mm_or_si128(_mm_set1_epi32(0xC000), _mm_and_si128(_mm_srli_epi32(w, 17), _mm_set1_epi32(0x3FFF)));
		else
			return _mm_and_si128(_mm_srli_epi32(w, 15), _mm_set1_epi32(0xFFFF));
	}

	// Eight 16-bit values from two vectors of four; the signed pack is made
	// exact for unsigned values by moving them to the signed range and back.
	static __m128i PackDepth(__m128i low, __m128i high)
	{
		const __m128i bias = _mm_set1_epi32(0x8000);
		const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(low, bias), _mm_sub_epi32(high, bias));
		return _mm_xor_si128(packed, _mm_set1_epi16(int16_t(0x8000)));
	}
#endif

	// The per-pixel pipeline in its fixed order. A skipped pixel still advances
	// every interpolant. Accumulators are unsigned so that stepping past the last
	// pixel can never overflow; u and v stay inside the texture for every pixel drawn.
	template <bool chunk, bool test_bits>
	void Fill(const Row& target, int32_t x, int32_t n, Run run)
	{
		uint32_t* const pixels = target.pixels + x;
		uint16_t* const depth = target.depth + x;
		const uint32_t* const texels = texture_.texels;
		constexpr bool chunk_word = chunk && (mode.occlusion_test || mode.occlusion_write == OcclusionWrite::PerPixel);
		uint32_t word = 0;
		if constexpr (chunk_word)
			word = LoadWord(target.occlusion, x);

		const auto pixel = [&](int32_t i, uint16_t depth_value, size_t texel_index) __attribute__((always_inline))
		{
			if constexpr (mode.occlusion_test && test_bits)
			{
				if constexpr (chunk)
				{
					if ((word >> i) & 1)
						return;
				}
				else if ((target.occlusion[(x + i) >> 3] >> ((x + i) & 7)) & 1)
					return;
			}
			if constexpr (mode.depth_test)
				if (depth[i] >= depth_value)
					return;
			const uint32_t texel = texels[texel_index];
			if constexpr (mode.alpha_test)
				if (texel <= 0xFFFFFFu)
					return;
			if constexpr (mode.depth_write)
				depth[i] = depth_value;
			if constexpr (mode.occlusion_write != OcclusionWrite::None)
			{
				if constexpr (chunk)
				{
					if constexpr (mode.occlusion_write == OcclusionWrite::PerPixel)
						word |= 1u << i;
				}
				else
					target.occlusion[(x + i) >> 3] |= uint8_t(1u << ((x + i) & 7));
			}
			pixels[i] = Shade(texel, pixels[i]);
		};

		if constexpr (chunk)
		{
			ChunkValues values;
			PrepareChunk(run, texture_.width, values);
			// Static walls over an uncovered chunk draw every pixel: whole stores.
			constexpr bool every_pixel = !(mode.occlusion_test && test_bits) && !mode.depth_test && !mode.alpha_test;
			if constexpr (every_pixel && mode.depth_write && !mode.lighting && !mode.blending)
			{
				std::memcpy(depth, values.depth, sizeof(values.depth));
				for (int32_t i = 0; i < 16; ++i)
					pixels[i] = texels[values.index[i]];
				if constexpr (mode.occlusion_write == OcclusionWrite::PerPixel)
					word = 0xFFFF;
			}
			else
				for (int32_t i = 0; i < 16; ++i)
					pixel(i, values.depth[i], values.index[i]);
		}
		else
		{
			// u and v share one 64-bit accumulator (v in the high half): while u
			// stays within [0, 2^32) for every pixel drawn, no carry crosses the halves.
			const size_t texture_width = texture_.width;
			uint64_t uv = (uint64_t(run.v) << 32) | run.u;
			const uint64_t duv = (uint64_t(uint32_t(run.dv)) << 32) + uint64_t(int64_t(run.du));
			uint32_t w = run.w;
			for (int32_t i = 0; i < n; ++i, w += uint32_t(run.dw), uv += duv)
				pixel(i, DepthValue(w), size_t(uint32_t(uv) >> 16) + size_t(uv >> 48) * texture_width);
		}

		if constexpr (chunk && mode.occlusion_write == OcclusionWrite::WholeChunks)
			StoreWord(target.occlusion, x, 0xFFFF);
		else if constexpr (chunk && mode.occlusion_write == OcclusionWrite::PerPixel)
			StoreWord(target.occlusion, x, uint16_t(word));
	}

	Rasterizer& r_;
	TextureState texture_;
};

template <TexturedMode mode>
void Rasterizer::DrawAffineTexturedTriangle(const RasterizerVertex* vertices)
{
	if (!HasTexture())
		return;
	SetupVertex<3> v[3];
	for (int i = 0; i < 3; ++i)
		v[i] = {vertices[i].x, vertices[i].y, {Fixed16::InverseDepth(vertices[i].z), vertices[i].u, vertices[i].v}};
	TexturedSpans<mode> spans(*this);
	auto span = [&spans](uint32_t row, int32_t x0, int32_t x1, const int64_t(&values)[3], const int32_t(&steps)[3])
	{ spans.Affine(row, x0, x1, values, steps); };
	WalkTriangle(v, span);
}

namespace RasterizerDetail
{

// Inverse depth and texture coordinates divided by depth, per vertex.
inline void MakePerspectiveValues(const RasterizerVertex& vertex, int64_t (&values)[3])
{
	const int64_t w = Fixed16::InverseDepth(vertex.z);
	values[0] = w;
	values[1] = (int64_t(vertex.u) * w) >> 27;
	values[2] = (int64_t(vertex.v) * w) >> 27;
}

} // namespace RasterizerDetail

template <TexturedMode mode>
void Rasterizer::DrawPerspectiveTexturedTriangle(const RasterizerVertex* vertices)
{
	if (!HasTexture())
		return;
	SetupVertex<3> v[3];
	for (int i = 0; i < 3; ++i)
	{
		v[i].x = vertices[i].x;
		v[i].y = vertices[i].y;
		RasterizerDetail::MakePerspectiveValues(vertices[i], v[i].value);
	}
	TexturedSpans<mode> spans(*this);
	auto span = [&spans](uint32_t row, int32_t x0, int32_t x1, const int64_t(&values)[3], const int32_t(&steps)[3])
	{ spans.Perspective(row, x0, x1, values, steps); };
	WalkTriangle(v, span);
}

template <TexturedMode mode>
void Rasterizer::DrawPerspectiveTexturedPolygon(const RasterizerVertex* vertices, uint32_t count, bool winding)
{
	if (!HasTexture() || count < 3 || count > c_max_polygon_vertices)
		return;
	SetupVertex<3> v[c_max_polygon_vertices];
	for (uint32_t i = 0; i < count; ++i)
	{
		v[i].x = vertices[i].x;
		v[i].y = vertices[i].y;
		RasterizerDetail::MakePerspectiveValues(vertices[i], v[i].value);
	}
	TexturedSpans<mode> spans(*this);
	auto span = [&spans](uint32_t row, int32_t x0, int32_t x1, const int64_t(&values)[3], const int32_t(&steps)[3])
	{ spans.Perspective(row, x0, x1, values, steps); };
	WalkPolygon(v, count, winding, span);
}

} // namespace Varkhold
