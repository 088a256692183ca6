#pragma once

#include <cstdint>
#include <vector>

namespace Varkhold
{

// One whole file of game data; empty means "not found".
using FileContent = std::vector<uint8_t>;

} // namespace Varkhold
