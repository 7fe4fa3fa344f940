#pragma once
// The pieces the lathe cut-part tests share: a line in the lathe plane, the bar of radius 0.5
// from x -1.5 to 0 with its revolved stock and outline ring, the stock's depth scale and origin
// in the current view, and the close of the render port the tests draw into.
#include <utility>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/lathe_stock_images.h"
#include "display/cutpart/render_slots.h"
#include "display/cutpart/render_switches.h"
#include "display/cutpart/shape_records.h"
#include "display/cutpart/swept_outline.h"
#include "display/geowindow/geo_ports.h"
#include "display/view/view_matrices.h"
#include "geometry/machine_cs.h"
#include "pathdata/elements/feature.h"
#include "pathdata/spans/span_rgn.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"

namespace lathefix {

// A line from (x0, y0) to (x1, y1) at z 0.
inline CFeature Line(double x0, double y0, double x1, double y1) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start({x0, y0, 0});
  f.set_end({x1, y1, 0});
  return f;
}

// The bar's outline in the lathe plane: x axial from -1.5 to 0, y radial from 0 to 0.5.
inline ProfileCell BarOutline() {
  ProfileCell bar;
  for (const auto& p : {std::pair{-1.5, 0.0}, {0.0, 0.0}, {0.0, 0.5}, {-1.5, 0.5}}) {
    CellVertex v;
    v.x = p.first;
    v.y = p.second;
    bar.points.push_back(v);
  }
  bar.closed = 1;
  return bar;
}

// Work piece 1's stock scaled in depth over `box`, its origin placed in the current view.
inline void SetStockDepth(const CBox3d& box) {
  StockSlot(0).depthScale = StockDepthScale(box.min, box);
  TPt3d origin{0, 0, 0};
  WorldToView3d(&origin);
  RenderWP(0).stockOrigin = origin;
}

// The box around the bar in the display CS (x along the spindle).
inline CBox3d BarBox() {
  CBox3d box;
  box.min = {-1.5, -0.5, -0.5};
  box.max = {0, 0.5, 0.5};
  return box;
}

// A fresh bar on work piece 1 and its outline ring, the display CS left on the work piece's
// default.
inline void ResetBarStock() {
  ReleaseStockRing(0);
  DisposeStockImage(0);
  FreeSpanRgns(&StockSlot(0).spans);
  const ProfileCell bar = BarOutline();
  // The stock is revolved in the base CS, whose z is the spindle.
  SetDisplayCS(WPStdCS(1, kStdXY), false);
  RevolvedCellStock(bar, 1);
  SetDisplayCS(DefaultDisplayCS(1), false);
  CBox3d own;  // the work piece's own CS: z along the spindle, x the radius
  own.min = {-0.5, -0.5, -1.5};
  own.max = {0.5, 0.5, 0};
  SetStockRing(0, BoxRing(own));
}

// Drops the stock image and the slots, and closes the render port and the graphics.
inline void CloseStockPort(CGrafPtr port) {
  DisposeStockImage(0);
  FreeSpanRgns(&StockSlot(0).spans);
  ResetCutPartSlots();
  ResetRenderSlots();
  SetGeoWindowPorts(nullptr, nullptr);
  DisposeOffscreenPort(port);
  InitWindows();
  QDShutdown();
}

}  // namespace lathefix
