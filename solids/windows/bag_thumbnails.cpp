/*
 * Turns the stored picture of a solid into 32-bit pixels, either for a bitmap handed out or for
 * drawing over a coloured halo. In both paths DrawSolidPicture fills an 8-bit port with palette
 * indices, SolidPictureSize tells how much of it the picture covers and PaletteToRGB unpacks that
 * part. The halo path takes its colour from the CAM selection and ends in two transparent copies
 * to the port that was current on entry.
 */
#include "solids/windows/bag_thumbnails.h"

#include <algorithm>

#include "platform/quickdraw.h"
#include "platform/toolbox_util.h"
#include "solids/build/solid_history.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "solids/windows/bag_plugin.h"
#include "solids/windows/bag_selection.h"
#include "solids/windows/solid_thumbnails.h"

#include <cstring>

void BagIconTints(int32_t solid, bool selected, int16_t* tintA, int16_t* tintB) {
  const SolidRec* r = GetSolidRecPtr(solid);
  const int32_t type = r ? r->type : 0;
  int16_t t = 0;
  if (type == 1 || type == 3)
    t = 1;
  else if (type == 2 || type == 4)
    t = 2;
  else
    t = IsSolidBody(solid) ? 0 : 4;
  // Comes after the choice by type, so the edited body gets 2 whatever its type.
  if (r && IsEditedBody(CBiId(r->bodyId))) t = 2;
  // A selected type 1 gives 1 and 3; a selected type 0 gives 3 and 3, which hides the 2 of an
  // edited body.
  if (selected) {
    *tintA = type == 0 ? int16_t(3) : t;
    *tintB = 3;
  } else {
    *tintA = *tintB = t;
  }
}

bool SolidPictureSize(int32_t solid, int16_t* rows, int16_t* columns) {
  if (!GetSolidRecPtr(solid)) return false;
  const int32_t i = FindSolidInfo(GetSolidBiId(solid));
  if (i < 0) return false;
  const std::vector<uint8_t>& p = OpenSolidInfo().entries[size_t(i)].picture;
  // The first four bytes hold the size as two low-byte-first numbers: 70, 0, 80, 0 is 70 rows by
  // 80 columns.
  if (p.size() < 4) return false;
  *rows = int16_t(p[0] | (p[1] << 8));
  *columns = int16_t(p[2] | (p[3] << 8));
  return *rows > 0 && *columns > 0;
}

std::vector<uint32_t> PaletteToRGB(const uint8_t* pixels, int32_t rowBytes, int32_t rows, int32_t columns) {
  std::vector<uint32_t> out;
  if (!pixels || rows <= 0 || columns <= 0) return out;
  uint32_t table[256];
  // The palette is read once into a table, so a pixel costs one lookup; a component of 0xFFFF
  // becomes 0xFF.
  for (int32_t i = 0; i < 256; ++i) {
    RGBColor c{};
    Index2Color(i, &c);
    table[i] = (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
  }
  out.resize(size_t(rows) * size_t(columns));
  for (int32_t y = 0; y < rows; ++y)
    for (int32_t x = 0; x < columns; ++x) out[size_t(y * columns + x)] = table[pixels[y * rowBytes + x]];
  return out;
}

HBITMAP MakeSolidThumbnailBitmap(int32_t solid, bool selected) {
  if (solid < 1 || solid > SolidCount() || !GetSolidRecPtr(solid)) return nullptr;
  CGrafPtr port = SolidPicturePort();
  if (!port || !port->portPixMap || !*port->portPixMap) return nullptr;
  int16_t a = 0, b = 0;
  BagIconTints(solid, selected, &a, &b);
  if (!DrawSolidPicture(solid, port, a, b)) {
    if (!RenderSolidThumbnail(solid) || !DrawSolidPicture(solid, port, a, b)) return nullptr;
  }
  int16_t rows = 0, columns = 0;
  if (!SolidPictureSize(solid, &rows, &columns)) return nullptr;
  const PixMap* pm = *port->portPixMap;
  // A stored size larger than the port's map is cut to it, which keeps PaletteToRGB inside the
  // pixel memory.
  const int32_t mapRows = pm->bounds.bottom - pm->bounds.top, mapColumns = pm->bounds.right - pm->bounds.left;
  rows = int16_t(std::min<int32_t>(rows, mapRows));
  columns = int16_t(std::min<int32_t>(columns, mapColumns));
  const std::vector<uint32_t> rgb =
      PaletteToRGB(reinterpret_cast<const uint8_t*>(pm->baseAddr), pm->rowBytes & 0x3FFF, rows, columns);
  return CreateBitmap(columns, rows, 1, 32, rgb.data());
}

std::vector<uint32_t> MakeHaloPixels(const std::vector<uint32_t>& picture, int32_t width, int32_t height,
                                     uint32_t haloRGB) {
  std::vector<uint32_t> halo = picture;
  if (width <= 0 || height <= 0 || picture.size() < size_t(width) * size_t(height)) return halo;
  // Red in the lowest byte: the blur's exchange of bytes 0 and 2 gives 0x00RRGGBB back.
  const uint32_t swapped = ((haloRGB >> 16) & 0xFF) | (haloRGB & 0xFF00) | ((haloRGB & 0xFF) << 16);
  // The test reads the untouched picture, not the halo, or the squares would spread from each
  // other. A lit pixel at 20 fills 12 to 27, one at 3 fills 0 to 10.
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      if (picture[size_t(y * width + x)] == 0) continue;
      for (int32_t v = std::max(0, y - 8); v <= std::min(height - 1, y + 7); ++v)
        for (int32_t h = std::max(0, x - 8); h <= std::min(width - 1, x + 7); ++h) halo[size_t(v * width + h)] = swapped;
    }
  static const int32_t kBlur[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
  std::vector<uint8_t> bytes(halo.size() * 4);
  std::memcpy(bytes.data(), halo.data(), bytes.size());  // little-endian words: blue in byte 0
  // The weights add up to 16, so dividing by 16 leaves an evenly coloured area at its brightness.
  Convolve3x3(width, height, 4, bytes.data(), kBlur, 16, 0);
  std::memcpy(halo.data(), bytes.data(), bytes.size());
  return halo;
}

namespace {
// The pixels into a new 32-bit port, copied to the current port with black transparent.
void DrawTransparent(const std::vector<uint32_t>& px, int16_t rows, int16_t columns, const Rect& dst) {
  const Rect r{0, 0, rows, columns};
  CGrafPtr port = NewOffscreenPort(&r, 32);
  if (!port || !port->portPixMap || !*port->portPixMap) return;
  PixMap* pm = *port->portPixMap;
  // Rows are copied singly because the port's row may be longer than columns times 4; the mask
  // drops the two flag bits of rowBytes.
  for (int16_t y = 0; y < rows; ++y)
    std::memcpy(reinterpret_cast<uint8_t*>(pm->baseAddr) + y * (pm->rowBytes & 0x3FFF), px.data() + size_t(y) * size_t(columns),
                size_t(columns) * 4);
  GrafPtr current = GetQDPort();
  RGBColor fore{}, back{};
  GetForeColor(&fore);
  GetBackColor(&back);
  const RGBColor black{0, 0, 0};
  // Transparent mode skips source pixels equal to the background colour, so that is black for the
  // copy and put back after it.
  RGBBackColor(&black);
  CopyBits(GetPortBitMapForCopyBits(port), GetPortBitMapForCopyBits(reinterpret_cast<CGrafPtr>(current)), &r, &dst,
           transparent, nullptr);
  RGBBackColor(&back);
  RGBForeColor(&fore);
  DisposeOffscreenPort(port);
}
}  // namespace

bool DrawThumbnailWithHalo(int32_t solid, int16_t tintA, int16_t tintB, const Rect& rect) {
  const BagSelectionHooks& h = GetBagSelectionHooks();
  if (!h.camPaletteOpen || !h.camPaletteOpen()) return false;
  uint32_t colour = 0;
  if (!GetSolidSelectionColour(solid, &colour)) return false;
  int16_t rows = 0, columns = 0;
  if (!SolidPictureSize(solid, &rows, &columns)) return false;
  const Rect r{0, 0, 200, 200};
  GrafPtr current = GetQDPort();
  CGrafPtr temp = NewOffscreenPort(&r, 8);
  if (!temp) return false;
  // DrawTransparent copies to the current port, so the caller's port has to be current before it
  // runs.
  SetPort(reinterpret_cast<GrafPtr>(current));
  bool ok = DrawSolidPicture(solid, temp, tintA, tintB);
  if (ok) {
    rows = int16_t(std::min<int32_t>(rows, 200));
    columns = int16_t(std::min<int32_t>(columns, 200));
    const PixMap* pm = *temp->portPixMap;
    const std::vector<uint32_t> a =
        PaletteToRGB(reinterpret_cast<const uint8_t*>(pm->baseAddr), pm->rowBytes & 0x3FFF, rows, columns);
    const std::vector<uint32_t> b = MakeHaloPixels(a, columns, rows, colour);
    // The halo covers the picture's own pixels as well, so the picture has to come second.
    DrawTransparent(b, rows, columns, rect);
    DrawTransparent(a, rows, columns, rect);
  }
  DisposeOffscreenPort(temp);
  SetPort(current);
  return ok;
}
