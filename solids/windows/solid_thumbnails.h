#pragma once
// Solid thumbnails: a small 8-bit picture of a solid kept packed in its info entry, drawn back
// recoloured by a tint (two different tints are drawn as diagonal stripes).
//
// Pixels are indexes of the application palette. The picture's colours use five ramps:
//   tint 0: 16..66 (the base ramp, in which pictures are stored), tint 1: 67..117,
//   tint 2: 118..168, tint 3: 169..219, tint 4: 220..245 (half as many entries).
// Stored form, little-endian: rows (int16), columns (int16), then every row cut into pieces of at
// most 127 bytes, each piece packed on its own with PackBits.
#include <cstdint>
#include <vector>

#include "platform/quickdraw.h"

inline constexpr int16_t kThumbPieceBytes = 127;

// The first palette index and the entry count of a tint's ramp (tint outside 0..4: the base ramp).
int32_t TintRampFirst(int16_t tint);
int32_t TintRampEntries(int16_t tint);

// Replaces the solid's picture with the top-left block of the port's 8-bit pixel map, as large as
// the port rectangle, mapping pixels of the tint's ramp back to the base ramp first. Nothing for
// an unknown solid, a port that is not 8 bits deep or an empty rectangle. True when stored.
bool StoreSolidPicture(int32_t solid, CGrafPtr world, int16_t tint);
// Unpacks the picture into the top-left of the port's pixel map (clipped to the map) and
// recolours its base-ramp pixels: with tints a and b that have the same ramp every pixel takes
// b's, otherwise pixels where the stripe pattern is set take b's and the others a's. False, with
// no pixel changed, when the solid has no picture, the stored picture is damaged (a piece that
// does not unpack to its length, rows and columns beyond the block) or the port is not 8 bits.
bool DrawSolidPicture(int32_t solid, CGrafPtr world, int16_t tintA, int16_t tintB);
bool DrawSolidPictureTinted(int32_t solid, CGrafPtr world, int16_t tint);

// The pure forms over bytes, which the two above use: a packed picture of rows x columns pixels
// of a map of the given stride, and its unpacking (false on a damaged block: out is untouched).
std::vector<uint8_t> PackSolidPicture(const uint8_t* pixels, int32_t stride, int16_t rows,
                                      int16_t columns, int16_t tint);
bool UnpackSolidPicture(const std::vector<uint8_t>& block, uint8_t* pixels, int32_t stride,
                        int32_t mapRows, int32_t mapColumns, int16_t tintA, int16_t tintB);

// The solid's mask: a region of the picture's pixels, kept flattened in its info entry as the
// region record little-endian (size as 32 bits, bounding box top, left, bottom, right, then the
// bands' 16-bit values). GetSolidMaskRegion answers a new region the caller disposes: a copy of
// the stored mask, else (no mask, or a stored one that is not a sound region record) the
// rectangle of the solid's thumbRect size with its top-left corner at (0, 0). Null for an unknown
// solid. SetSolidMaskRegion replaces the mask with the region's record; null clears it.
RgnHandle GetSolidMaskRegion(int32_t solid);
void SetSolidMaskRegion(int32_t solid, RgnHandle mask);
// The pure forms: the flattened bytes of a region, and a region from them (null when the bytes
// are not exactly one sound region record).
std::vector<uint8_t> FlattenSolidMask(RgnHandle rgn);
RgnHandle UnflattenSolidMask(const std::vector<uint8_t>& bytes);

// The 200 by 200 8-bit off-screen port that solid pictures are rendered into, opened once at
// start-up (SolidStartupHooks::openSolidPicturePort); null before that or when it failed.
void OpenSolidPicturePort();
CGrafPtr SolidPicturePort();
void CloseSolidPicturePort();

// Renders the solid shaded into the picture port and stores it as its picture with tint 0; false,
// with the picture left as it was, without the port, the renderer or a body to render.
bool RenderSolidThumbnail(int32_t solid);
// The shaded renderer the thumbnails use (the display's, which lies above the solids): the
// solid fitted into the 8-bit port, erased to black first; false when nothing was rendered.
// The application fills it; null renders nothing.
void SetSolidThumbnailRenderer(bool (*render)(int32_t solid, CGrafPtr port));
