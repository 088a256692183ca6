#pragma once

#include "sample_data/image.h"

namespace Varkhold::SampleData
{

class ArchiveBuilder;

// Fonts, menu, console, loading, pause, HUD and background pictures.
void AddInterfacePictures(ArchiveBuilder& archive);

// Pictures the writer also uses elsewhere (tests draw from them too).
Image MakeFontPicture();
Image MakeDigitsPicture();

} // namespace Varkhold::SampleData
