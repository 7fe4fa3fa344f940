#include "toolpaths/surfacepasses/blend_projection.h"

#include <cmath>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/effective/utool_path.h"
#include "toolpaths/links/retract_links.h"

namespace {

constexpr OpInfoField<double> kApproach{49};
constexpr OpInfoField<double> kClearance{57};
constexpr OpInfoField<double> kTopZ{410};

bool XYClose(const TPt3d& a, const TPt3d& b, double d) {
  return std::fabs(a.x - b.x) <= d && std::fabs(a.y - b.y) <= d;
}

void AppendCTool(CPath& path, int32_t code) {
  CFeature f;
  MakeCToolFeature(code, TPt3d{0, 0, 0}, f);
  path.append(f);
}

void AppendMove(CPath& path, int32_t type, const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(type);
  f.set_start(a);
  f.set_end(b);
  path.append(f);
}

}  // namespace

int32_t CPassGroupReader::MarkerFrom(int32_t from) {
  const int32_t n = path_.count();
  CFeature f;
  for (int32_t i = from; i < n; ++i) {
    if (path_.type_at(i) != kFeatCTool) continue;
    if (path_.get_raw(i, f) && f.u.ctool.code == OneSurfsStartCT) return i;
  }
  return -1;
}

bool CPassGroupReader::Next(CPath& out) {
  const int32_t n = path_.count();
  const int32_t p = pos_;
  if (p >= n - 1) return false;
  const int32_t marker = MarkerFrom(p);
  int32_t last = n - 1;
  int32_t next = n - 1;
  if (marker == p) {
    const int32_t after = MarkerFrom(p + 1);
    if (after > p + 1) last = after - 1, next = after;
  } else if (marker > p) {
    last = marker - 1, next = marker;
  }
  path_.copy_to(out, p, last);
  pos_ = next;
  return true;
}

void AppendRetractLink(const TPt3d& from, const TPt3d& to, const trOpInfo& info, CPath& path) {
  const double h = info.get(kClearance);
  AppendCTool(path, RetractStartCT);
  const TPt3d up{from.x, from.y, h}, over{to.x, to.y, h};
  AppendMove(path, kFeatRapid, from, up);
  AppendMove(path, kFeatRapid, up, over);
  TPt3d last = over;
  double d = 0;
  if (!IsOpInfoRapidIn(info)) {
    const double a = info.get(kApproach) - info.get(kTopZ);
    if (a > 0 && h - to.z > a) {
      const TPt3d down{to.x, to.y, to.z + a};
      AppendMove(path, kFeatRapid, last, down);
      last = down;
    }
  } else if (GetOpInfoRapidInDist(info, &d)) {
    const TPt3d down{to.x, to.y, to.z + d};
    AppendMove(path, kFeatRapid, last, down);
    last = down;
  }
  AppendCTool(path, StartEntryCT);
  AppendMove(path, kFeatLine, last, to);
  AppendCTool(path, EndEntryCT);
  AppendCTool(path, RetractEndCT);
}

bool IsBridgeBroken(CPath& bridge, const TPt3d& from, const TPt3d& to, double tol) {
  const int32_t n = bridge.count();
  CFeature f;
  bool any = false;
  TPt3d end;
  for (int32_t i = 0; i < n; ++i) {
    if (!bridge.get_raw(i, f) || !IsUToolMotionFeature(f)) continue;
    if (!any) {
      if (!XYClose(f.start(), from, tol / 100)) return true;
    } else if (!XYClose(f.start(), end, 1e-10)) {
      return true;
    }
    if (f.nibble(3) != 1) return true;
    end = f.end();
    any = true;
  }
  return !any || !XYClose(end, to, tol / 100);
}
