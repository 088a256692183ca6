#include "host/color_table.h"

#include <array>
#include <cstring>

namespace Varkhold
{

std::shared_ptr<const ColorTable> MakeColorTable(const Palette& palette, const ColorComponentPositions& positions)
{
	auto table = std::make_shared<ColorTable>();
	for (size_t i = 0; i < table->size(); ++i)
	{
		// Byte by byte, alpha last: where the order is unknown, alpha shares blue's byte.
		std::array<uint8_t, 4> bytes{};
		bytes[positions.red & 3] = palette[i * 3 + 0];
		bytes[positions.green & 3] = palette[i * 3 + 1];
		bytes[positions.blue & 3] = palette[i * 3 + 2];
		bytes[positions.alpha & 3] = i == 255 ? 0 : 255;
		std::memcpy(&(*table)[i], bytes.data(), sizeof(uint32_t));
	}
	return table;
}

} // namespace Varkhold
