#pragma once

namespace Varkhold
{

// Builds with the address sanitizer only (nothing otherwise): keeps the OpenGL driver
// libraries that a context loaded in memory after SDL's video subsystem closes.
// The drivers keep a few allocations for good; once unloaded, the leak checker at
// exit can no longer tell whose they are, and its suppressions cannot match them.
void PinGraphicsDriverLibraries();

} // namespace Varkhold
