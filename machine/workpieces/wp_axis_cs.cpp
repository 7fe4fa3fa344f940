// The coordinate system of a work piece's first rotary axis.
#include "machine/workpieces/wp_axis_cs.h"

#include <cmath>

#include "machine/workpieces/wp_table.h"
#include "pathdata/steppers/mach_tree.h"

namespace {

// A direction within this of a principal axis counts as that axis.
constexpr double kPrincipal = 0.99999974;

void StdSlot(TempCSRef& out, int32_t wp, int32_t position) {
  out.cs = WPStdCS(wp, position);
  out.ref.reset();
}

}  // namespace

TempCSRef& GetWPAxisCSRef(TempCSRef& out, int32_t wp) {
  EnsureMachineCSs();
  TPt3d d;
  if (WPSpinsPart(wp) || !GetWPFirstRotAxisDir(wp, d)) {
    StdSlot(out, wp, kStdXY);
  } else if (std::fabs(d.x) > kPrincipal) {
    StdSlot(out, wp, kStdYZ);
  } else if (std::fabs(d.y) > kPrincipal) {
    StdSlot(out, wp, kStdZX);
  } else if (std::fabs(d.z) > kPrincipal) {
    StdSlot(out, wp, kStdXY);
  } else {
    trMatrix m;
    MatrixFromAxes(m, d, nullptr, nullptr);
    MakeTempCSRef(out, wp, m);
  }
  return out;
}

void InstallWPAxisCSService() {
  StepperServices s = GetStepperServices();
  s.GetWPAxisCSRef = [](int32_t wp, std::shared_ptr<void>& ref) {
    TempCSRef h;
    GetWPAxisCSRef(h, wp);
    ref = h.ref;
    return h.cs;
  };
  SetStepperServices(s);
}
