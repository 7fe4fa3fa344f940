#include "display/geowindow/plugin_drawing.h"

#include <algorithm>

#include "display/geowindow/geo_markers.h"
#include "display/geowindow/geo_primitives.h"
#include "display/view/view_matrices.h"
#include "platform/quickdraw.h"

RGBColor PackedColorRGB(int32_t colour) {
  const uint32_t c = uint32_t(colour);
  return RGBColor{uint16_t((c & 0xFF) * 0x101), uint16_t(((c >> 8) & 0xFF) * 0x101),
                  uint16_t(((c >> 16) & 0xFF) * 0x101)};
}

void qv_DrawLine3d(int16_t cs, const TPt3d& from, const TPt3d& to, int32_t colour, int32_t width) {
  if (!GetQDPort()) return;
  bool modellerUnits = false;
  const int16_t savedCS = GetDisplayCS(&modellerUnits);
  GeoPenStateRec pen;
  SavePenState(&pen);
  RGBColor fore;
  GetForeColor(&fore);
  const int16_t w = int16_t(std::clamp<int32_t>(width, 1, 64));
  SetDisplayCS(cs, false);
  SetGeoForeColor(PackedColorRGB(colour));
  // A plain solid pen of the width, on the current port and its mirror alike.
  GeoPenStateRec wide = pen;
  wide.pen.pnSize = Point{w, w};
  wide.pen.pnMode = patCopy;
  wide.pen.pnPat = qd.black;
  RestoreGeoPenState(&wide);
  DrawClippedSegment(from, to, false, true);
  RestoreGeoPenState(&pen);
  SetGeoForeColor(fore);
  SetDisplayCS(savedCS, modellerUnits);
}
