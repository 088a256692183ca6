/*
 * Assembles the sample archive from the palette, game description, interface pictures and levels.
 * It can return the archive bytes, list writer and map errors, or write the bytes to disk through
 * a temporary file.
 */
#include "sample_data/sample_data.h"

#include "sample_data/archive_builder.h"
#include "sample_data/game_description.h"
#include "sample_data/levels.h"
#include "sample_data/palette_art.h"
#include "sample_data/pictures.h"

#include <cstdio>
#include <fstream>

namespace Varkhold::SampleData
{

namespace
{

// Each call builds a fresh archive, so BuildArchive and FindWriterErrors do not share state.
ArchiveBuilder MakeArchive()
{
	ArchiveBuilder archive;
	const std::array<uint8_t, 768> palette = BuildPaletteFile();
	archive.Add("DRASK2.PAL", std::vector<uint8_t>(palette.begin(), palette.end()));
	AddGameDescription(archive);
	AddInterfacePictures(archive);
	AddLevels(archive);
	return archive;
}

} // namespace

std::vector<uint8_t> BuildArchive()
{
	return MakeArchive().Build();
}

std::vector<std::string> FindWriterErrors()
{
	std::vector<std::string> errors = MakeArchive().Errors();
	// Map errors follow the archive's own, each prefixed with "level N: ".
	for (const Level& level : {MakeLevelOne(), MakeLevelTwo(), MakeSceneLevel()})
		for (const std::string& error : level.map.Errors())
			errors.push_back("level " + std::to_string(level.number) + ": " + error);
	return errors;
}

bool WriteArchive(const std::string& path)
{
	const std::vector<uint8_t> bytes = BuildArchive();
	// Writing to a ".part" file and renaming only after success keeps a failed write from leaving
	// a partial file at path.
	const std::string temporary = path + ".part";
	{
		std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
		if (!file)
			return false;
		file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
		if (!file)
		{
			file.close();
			std::remove(temporary.c_str());
			return false;
		}
	}
	// The inner block has already closed the stream, so all bytes are flushed before the rename.
	if (std::rename(temporary.c_str(), path.c_str()) != 0)
	{
		std::remove(temporary.c_str());
		return false;
	}
	return true;
}

} // namespace Varkhold::SampleData
