// PNG skin images stored as RCDATA resources of the program, decoded by the system's imaging
// component (WIC) into premultiplied pixels.
#pragma once

#include "kit/pixels.h"

namespace kit {

// The imaging component lives from the kit's start to its shutdown, on the main thread.
bool StartImaging();
void StopImaging();

// Decodes the RCDATA resource `id` of the program's own file; false when it is missing or
// not an image.
bool LoadPngResource(int id, Image& image);

}  // namespace kit
