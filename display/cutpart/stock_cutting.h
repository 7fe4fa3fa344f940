#pragma once
// Cutting placed images (tool or swept envelope images, in screen coordinates) out of a
// work-piece slot's stock image, repainting the pixels whose visible surface changed in the
// geometry window's port and its off-screen port.
#include <cstdint>

#include "platform/quickdraw.h"

struct CPRImage;
struct SpanRgn;

// True when any screen pixel changed; rect then holds the changed pixels.
bool CutStockWithImages(CPRImage* images, SpanRgn* regions, int32_t slot, Rect* rect);
