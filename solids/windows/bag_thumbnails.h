#pragma once
// The body bag's pictures of its solids: the tints an icon is drawn with, and the 32-bit bitmap
// of a solid's thumbnail that the bag plug-in and the program's modules are handed.
#include <cstdint>
#include <vector>

#include "platform/oswin/oswin_gdi.h"
#include "platform/quickdraw.h"

// The tints of a solid's icon (thumbnail tints 0..4): by type, a part solid 0 when it is a true
// solid and 4 for a sheet, wire or facet body; stock kinds 1; fixture kinds 2; the solid whose
// operation is being edited 2. Selected: the type tint (3 for a part solid) and 3.
void BagIconTints(int32_t solid, bool selected, int16_t* tintA, int16_t* tintB);

// The stored picture's size (rows and columns); false when the solid has none.
bool SolidPictureSize(int32_t solid, int16_t* rows, int16_t* columns);

// The 0x00RRGGBB pixels of the top-left rows x columns of an 8-bit port's map through the
// application palette (the high bytes of Index2Color's components), top row first.
std::vector<uint32_t> PaletteToRGB(const uint8_t* pixels, int32_t rowBytes, int32_t rows, int32_t columns);

// The halo buffer of a picture (0x00RRGGBB pixels, rows top-down): the picture itself with a
// 16 x 16 square (from -8 to +7 around each pixel that is not black) of the halo colour, stored
// with red and blue exchanged and then blurred by Convolve3x3 (1 2 1 / 2 4 2 / 1 2 1 over 16),
// whose own exchange puts them back.
std::vector<uint32_t> MakeHaloPixels(const std::vector<uint32_t>& picture, int32_t width, int32_t height,
                                     uint32_t haloRGB);

// While the CAM palette is open and the CAM selection gives the solid a colour: the picture
// (tints a and b) drawn into the current port at the rectangle over its halo, black transparent
// in both. False, with nothing drawn, otherwise.
bool DrawThumbnailWithHalo(int32_t solid, int16_t tintA, int16_t tintB, const Rect& rect);

// A new 32-bit top-down bitmap of the solid's picture drawn with its icon tints (rendered first
// when it has none), the size of the picture; null for a solid out of range or without a
// picture. The caller owns it (DeleteObject).
HBITMAP MakeSolidThumbnailBitmap(int32_t solid, bool selected);
