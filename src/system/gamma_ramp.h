#pragma once

#include <array>
#include <cstdint>

namespace Varkhold
{

using GammaRamp = std::array<uint16_t, 256>;

// The brightness setting's range: values outside are brought into it.
float ClampBrightness(float brightness);

// Brighter for higher values: gamma 1.5 at brightness 0, 0.4 at brightness 1.
GammaRamp BuildGammaRamp(float brightness);

} // namespace Varkhold
