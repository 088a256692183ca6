#pragma once

#include <string>

namespace Varkhold
{

// The title and credits printed after a normal end of the program.
std::string GetTitleAndCreditsText();

} // namespace Varkhold
