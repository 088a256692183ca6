#include "system/gamma_ramp.h"

#include <algorithm>
#include <cmath>

namespace Varkhold
{

float ClampBrightness(float brightness)
{
	// A value that is not a number reads as the darkest, like any value below the range.
	if (!(brightness >= 0.0f))
		return 0.0f;
	return std::min(brightness, 1.0f);
}

GammaRamp BuildGammaRamp(float brightness)
{
	const float gamma = 1.5f - 1.1f * brightness;
	GammaRamp ramp{};
	for (size_t i = 0; i < ramp.size(); ++i)
	{
		const double value = std::pow((double(i) + 0.5) / 255.5, double(gamma)) * 65535.0;
		ramp[i] = uint16_t(std::clamp(std::round(value), 0.0, 65535.0));
	}
	return ramp;
}

} // namespace Varkhold
