// Drilling on the spindle axis: every move lies on the axis (path Y = 0) and only X changes.
#include <cmath>
#include <cstdint>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "services/plugin_registries.h"
#include "toolpaths/lathe/lathe_passes.h"
#include "toolpaths/lathe/lathe_thread.h"
#include "toolpaths/lathe/stroke_guard.h"

namespace {
namespace D = OpInfoLatheDrill;
// The angle tolerance of 2.6e-7 radians in degrees, about 1.5e-5.
constexpr double kAngTolDegrees = 2.6e-7 * 180.0 / 3.14159265358979323846;

// Writes moves along the axis from the last X reached.
struct AxisWriter {
  // The x kept here is the end of the last move and the start of the next, so the moves join
  // without gaps; the first one starts at the clearance.
  PathBuffer& buffer;
  double x;
  void to(int32_t type, double target) {
    CFeature f;
    f.set_type(type);
    f.init_attributes();
    f.set_start(TPt3d{x, 0, 0});
    f.set_end(TPt3d{target, 0, 0});
    buffer.add(f);
    x = target;
  }
};
}  // namespace

// Cycles 4 and 5 peck; the others feed to the final depth in one move, and cycle 0 alone of those
// retracts in rapid.
void CreateLatheDrillToolpath(const trOpInfo& info, CPath& path) {
  const double tol = UnitTolerance();
  PathBuffer buffer(&path, PathBufParams(0, 1, 1, tol, kAngTolDegrees));
  const int32_t kind = info.get(OpInfoLathe::kDrillCycle);
  const double clearance = info.get(D::kStartX);
  const double final = info.get(D::kFinalX);
  AxisWriter w{buffer, clearance};
  StrokeMarkerGuard stroke(buffer);
  if (kind == 4 || kind == 5) {
    const double top = info.get(D::kPeckStartX);
    double peck = std::fabs(info.get(D::kPeck));
    double back = std::fabs(info.get(D::kChipBreak));
    double reapproach = std::fabs(info.get(D::kReapproach));
    // A peck depth of zero drills the hole in one feed instead of pecking without end.
    int32_t count = 1;
    if (peck >= tol) {
      // From 0 to -10 with a peck of 3 the quotient is 3.33 and the count 4: feeds to -3, -6 and
      // -9, then the closing feed to -10. To -9 the count is 3, without an empty last peck. The
      // cap keeps a tiny peck from overflowing the integer.
      const double q = std::fabs(top - final) / peck;
      const double whole = std::floor(q);
      count = whole > 32766 ? 32767 : int32_t(whole) + (q - whole > tol ? 1 : 0);
    }
    // Drilling towards smaller X turns the signs of all three distances, so x - back still points
    // out of the hole: from -3 with 0.5 it gives -2.5.
    if (top > final) {
      peck = -peck;
      back = -back;
      reapproach = -reapproach;
    }
    for (int32_t k = 1; k < count; ++k) {
      const double x = top + k * peck;
      w.to(kFeatLine, x);
      // Cycle 5 only backs off a little to break the chip, while cycle 4 leaves the hole and
      // returns to just short of the depth reached.
      if (kind == 5) {
        w.to(kFeatRapid, x - back);
      } else {
        w.to(kFeatRapid, clearance);
        buffer.flush();
        w.to(kFeatRapid, x - reapproach);
      }
    }
    w.to(kFeatLine, final);
    stroke.end();
    w.to(kFeatRapid, info.get(D::kRetractX));
  } else {
    w.to(kFeatLine, final);
    stroke.end();
    w.to(kind == 0 ? kFeatRapid : kFeatLine, info.get(D::kRetractX));
  }
  buffer.flush();
}

// The callback writes to a temporary path that is copied only when it answers 0, so a failed or
// unregistered callback leaves path as it was.
void CreateCustomDrillToolpath(int16_t op, int32_t, CPath& path) {
  NamedCallbackProc proc = nullptr;
  if (qv_GetNamedCallback("cbCustomDrillCycleToolpath", &proc) != 0 || !proc) return;
  CPath temp;
  if (!temp.open(2, -1)) return;
  auto cb = reinterpret_cast<int32_t (*)(int32_t, int32_t, CPath*)>(proc);
  if (cb(int32_t(op), 1, &temp) == 0) temp.copy_to(path);
  temp.close();
}
