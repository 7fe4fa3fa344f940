/*
 * Renders a tool's outline as a QuickDraw picture by recording drawing calls made in a temporary
 * offscreen port. The tool's shape path gives a bounding box, the box gives one scale and a
 * centre, and the path's features are then walked and drawn as line segments. If no path can be
 * had, the picture is just the grey background.
 */
#include "tools/part/tool_dialog_picture.h"

#include <algorithm>
#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/feat_stepper.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "tools/classes/tool_store.h"
#include "tools/shapes/tool_shape_paths.h"

namespace {

constexpr int kMargin = 4;

}  // namespace

PicHandle DrawToolPicture(int32_t tool, int16_t width, int16_t height) {
  if (width <= 0 || height <= 0 || !QVTools::GetTool(tool)) return nullptr;
  const Rect frame{0, 0, height, width};
  CGrafPtr port = NewOffscreenPort(&frame, 32);
  if (!port) return nullptr;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(reinterpret_cast<GrafPtr>(port));
  PicHandle pic = OpenPicture(&frame);
  const RGBColor grey{0xF2F2, 0xF2F2, 0xF2F2};
  RGBForeColor(&grey);
  PaintRect(&frame);

  CPath path;
  if (GetToolShapePath(path, tool, 0, false) && path.count() > 0) {
    CBox3d box;
    path.bbox(box);
    const double w = box.max.x - box.min.x, h = box.max.y - box.min.y;
    const double room = std::max(1, width - 2 * kMargin), roomV = std::max(1, height - 2 * kMargin);
    // One scale serves both axes, so the shape keeps its proportions. In a 100 x 60 picture the
    // room is 92 x 52; a 46 x 13 box gives 2 and 4, and 2 is taken. A zero extent leaves the
    // choice to the other axis.
    const double s = std::min(w > 0 ? room / w : 1e300, h > 0 ? roomV / h : 1e300);
    const double scale = s < 1e299 ? s : 1;
    // Centred, Y up.
    const double cx = (box.min.x + box.max.x) / 2, cy = (box.min.y + box.max.y) / 2;
    auto px = [&](const TPt3d& p) { return int16_t(std::lround(width / 2.0 + (p.x - cx) * scale)); };
    auto py = [&](const TPt3d& p) { return int16_t(std::lround(height / 2.0 - (p.y - cy) * scale)); };
    const RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    auto segment = [&](const TPt3d& a, const TPt3d& b) {
      MoveTo(px(a), py(a));
      LineTo(px(b), py(b));
    };
    CPathReader reader(&path);
    CFeature f;
    for (reader.reset(); !reader.at_end(); reader.next()) {
      reader.current(f);
      if (f.type == kFeatCircle) {
        auto st = MakeArcStepper(FeatureCircleGeo(f), nullptr, 0);
        for (; st && !st->at_end(); st->next()) segment(st->start_pos(), st->end_pos());
      } else if (f.type == kFeatLine) {
        segment(f.start(), f.end());
      }
    }
  }
  ClosePicture();
  // The saved port comes back before the offscreen one is disposed, so the current port is not
  // left dangling.
  SetPort(saved);
  DisposeOffscreenPort(port);
  return pic;
}
