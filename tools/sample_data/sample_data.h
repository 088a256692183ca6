#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Varkhold::SampleData
{

// The project's own synthetic game data: a complete archive in the game's
// formats (palette, description file, models, sprites, sounds, pictures,
// levels 1, 2 and the cutscene scene 99). The same bytes on every call.
std::vector<uint8_t> BuildArchive();

// Mistakes of the writer itself (clashing names, placements that do not fit);
// empty when the archive is as designed.
std::vector<std::string> FindWriterErrors();

// Writes BuildArchive() to the path; false (and nothing half-written is kept)
// when the file cannot be written.
bool WriteArchive(const std::string& path);

} // namespace Varkhold::SampleData
