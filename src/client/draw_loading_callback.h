#pragma once

#include <functional>

namespace Varkhold
{

// Progress 0 to 1 while a level loads; the host draws a loading frame.
using DrawLoadingCallback = std::function<void(float progress, const char* caption)>;

} // namespace Varkhold
