#pragma once

#include <cstdint>

namespace Varkhold
{

class ITextDrawer
{
public:
	// Five coloured copies of the font, by number.
	enum class FontColor : uint32_t
	{
		Color0 = 0,
		Color1 = 1,
		Color2 = 2,
		Color3 = 3,
		Color4 = 4,
	};

	enum class Alignment : uint32_t
	{
		Left = 0,
		Center = 1,
		Right = 2,
	};

	virtual ~ITextDrawer() = default;

	virtual uint32_t GetLineHeight() = 0;
	virtual void Print(int x, int y, const char* text, uint32_t scale, FontColor color, Alignment alignment) = 0;
};

} // namespace Varkhold
