#pragma once
// An image written as an 8-bit BMP over the program's image palette ('pltt' 5): an 8-bit source
// as it is, a 32-bit one (0x00RRGGBB words) mapped to the nearest palette colour. With
// whiteForZero, index 0 is written as 255. 0; -1 for no image, another depth or a palette
// without 256 colours (no file made); -2 when the file cannot be written (none is left).
#include <cstdint>

#include "platform/quickdraw.h"

int32_t WriteImageAsBmp(const char* path, const PixMap& source, bool whiteForZero);

// The playback's picture at the end of each operation of qv_SaveOpImages is the render's, written
// by qv_SaveImage (source 0). Run once at start-up.
void InstallPluginPictureHooks();
