#include "sample_data/sample_data.h"

#include <cstdio>

// Writes the sample game archive: varkhold_sample_data [output path, default DRK.BIN]
int main(int argc, char* argv[])
{
	const char* path = argc > 1 ? argv[1] : "DRK.BIN";
	if (!Varkhold::SampleData::WriteArchive(path))
	{
		std::fprintf(stderr, "Could not write \"%s\"\n", path);
		return 1;
	}
	std::printf("Wrote \"%s\"\n", path);
	return 0;
}
