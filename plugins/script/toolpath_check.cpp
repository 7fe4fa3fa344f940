// The toolpath check of VALID_CHECK and RANDOM_OP's CHECK 2.
#include "document/op_setters.h"
#include "document/operations.h"
#include "geometry/entity_access.h"
#include "geometry/georef.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "platform/resources.h"
#include "plugins/script/test_harness.h"
#include "geometry/plane_geom.h"
#include "services/alerts.h"
#include "services/qa_log.h"
#include "services/ticks.h"
#include "services/user_abort.h"
#include "toolpaths/holes/hole_fields.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int32_t kPoint = 0;
constexpr int32_t kLine = 1;
constexpr int32_t kRapid = 3;
constexpr int32_t kCTool = 4;
constexpr int32_t kMarkerOn = 15;
constexpr int32_t kMarkerOff = 16;
constexpr uint32_t kAbortPollTicks = 20;

// The user's stop, asked at most once every kAbortPollTicks while a path is walked.
class AbortPoll {
 public:
  bool Stopped() {
    const uint32_t now = CurrentTicks();
    if (now - last_ < kAbortPollTicks) return false;
    last_ = now;
    return CheckUserAbort(0);
  }

 private:
  uint32_t last_ = CurrentTicks();
};

bool IsCut(int32_t type) { return type == 0 || type == 1 || type == 2 || type == 12 || type == 44; }

int16_t Item(int16_t code) {
  switch (code) {
    case kPathUnknownElement: return 1;
    case kPathBroken: return 2;
    case kPathDiagonalRapid: return 4;
    case kPathBelowBottom: return 5;
    case kPathAboveTop: return 6;
    case kPathNoCut: return 7;
    case kPathEmpty: return 8;
    case kPathFeedMovesInXY: return 11;
    case kPathMarkerOff: return 12;
    case kPathMarkerOn: return 13;
  }
  return 0;
}

// The cycles that mill their holes (boring, helical) make real toolpaths; the others leave one
// point per hole.
bool IsMilledCycle(int32_t cycle) { return cycle == 12 || cycle == 13 || cycle == 15; }

// A drilling operation's bottom is not one level: each hole has its own, from the hole's geometry
// and the record's depth rule (absolute: the record's bottom, kept relative to the first hole
// when asked; otherwise the depth below the hole). The levels a hole is judged by, read from the
// part's geometry, not from the path.
struct HoleJudge {
  const trOpInfo& info;
  int16_t cs;
  double v;
  bool firstSeen = false;
  double firstZ = 0;

  // The lowest level the point may reach; false when the hole cannot be judged here (a hole
  // feature or a profile hole, or a point repeated away from its geometry by a pattern).
  bool Bottom(const CFeature& f, double* bottom) {
    const GeoRef ref = f.u.std_feat.ref;
    double p[3] = {0, 0, 0};
    const bool placed = (ref.type == kGeoPoint && GetGeoStartInCS(ref, cs, p)) ||
                        (ref.type == kGeoCircle && GetCircleCenterInCS(ref, cs, p));
    const bool absolute = info.get(OpInfoHole::kDepthMode) == 6;
    const bool keepRelative = info.get(OpInfoHole::kKeepDepthRelative) != 0;
    if (!placed) {
      if (!absolute || keepRelative) return false;
      *bottom = info.get(OpInfoMill::kBottomZ);
      return true;
    }
    const TPt3d at = f.start();
    if (std::fabs(at.x - p[0]) > v || std::fabs(at.y - p[1]) > v) return false;
    if (!firstSeen) {
      firstSeen = true;
      firstZ = p[2];
    }
    *bottom = absolute ? info.get(OpInfoMill::kBottomZ) + (keepRelative ? p[2] - firstZ : 0.0)
                       : p[2] + info.get(OpInfoHole::kDepthBelow);
    return true;
  }
};

// The points of a drilling operation, one per hole: each alone at its hole's levels (the holes are
// not joined to each other, and the cycle's moves are made from the points when posting).
int16_t WalkHoles(int16_t op, const trOpInfo& info, CPath& path, int32_t count, double v) {
  HoleJudge judge{info, GetOpCS(op), v};
  bool unknown = false, cut = false;
  AbortPoll poll;
  CFeature f;
  for (int32_t i = 0; i < count; ++i) {
    if (poll.Stopped()) return kPathStopped;
    path.get_raw(i, f);
    if (f.type == kCTool) continue;  // the holes' retract and end levels
    if (f.type != kPoint) {
      unknown = true;
      continue;
    }
    cut = true;
    double bottom = 0;
    if (judge.Bottom(f, &bottom) && f.start().z < bottom - v) return kPathBelowBottom;
  }
  if (unknown) return kPathUnknownElement;
  return cut ? kPathOk : kPathNoCut;
}

int16_t Walk(int16_t op, const trOpInfo& info) {
  if (op == 0) return kPathOk;
  const int16_t index = GetOpDataIndex(op);
  if (!StoredPathExists(0, index)) return kPathOk;
  CPath path;
  if (!path.open(0, index)) return kPathOk;
  const int32_t count = path.count();
  if (count <= 0) return kPathEmpty;
  const double v = 0.0002 * xAccuracy;
  const bool mill = info.machineType() != 1;
  if (info.machineType() == 0 && info.kind() == 0 && !IsMilledCycle(info.get(OpInfoDrill::kCycle)))
    return WalkHoles(op, info, path, count, v);
  double bottom = 0, top = 0;
  if (mill) {
    const bool surface = info.kind() == 4;
    bottom = info.get(OpInfoField<double>{402});
    top = std::max(info.get(OpInfoField<double>{surface ? 445 : 3444}),
                   info.get(OpInfoField<double>{surface ? 453 : 3452})) +
          info.get(OpInfoField<double>{57});
  }
  bool unknown = false, cut = false, afterRapid = false, markerOn = false, havePrev = false;
  TPt3d prev{0, 0, 0};
  AbortPoll poll;
  CFeature f;
  for (int32_t i = 0; i < count; ++i) {
    if (poll.Stopped()) return kPathStopped;
    path.get_raw(i, f);
    const int32_t type = f.type;
    if (type == kCTool) {
      if (f.u.ctool.code == kMarkerOn) markerOn = true;
      else if (f.u.ctool.code == kMarkerOff) markerOn = false;
      continue;
    }
    if (IsCut(type)) cut = true;
    else if (type != kRapid) unknown = true;
    const TPt3d s = f.start(), e = f.end();
    if (havePrev && (std::fabs(s.x - prev.x) > v || std::fabs(s.y - prev.y) > v || std::fabs(s.z - prev.z) > v))
      return kPathBroken;
    const bool movesXY = std::fabs(e.x - s.x) > v || std::fabs(e.y - s.y) > v;
    if (type == kRapid) {
      if (movesXY && std::fabs(e.z - s.z) > v) return kPathDiagonalRapid;
      afterRapid = true;
    }
    if (mill) {
      if (s.z < bottom - v || e.z < bottom - v) return kPathBelowBottom;
      if (s.z > top + v || e.z > top + v) return kPathAboveTop;
      if (type == kLine) {
        if (afterRapid) {
          if (movesXY) return kPathFeedMovesInXY;
          if (!markerOn) return kPathMarkerOff;
          afterRapid = false;
        } else if (markerOn) {
          return kPathMarkerOn;
        }
      }
    }
    prev = e;
    havePrev = true;
  }
  if (unknown) return kPathUnknownElement;
  return cut ? kPathOk : kPathNoCut;
}

}  // namespace

std::string ToolpathCheckMessageItem(int16_t item) {
  char text[256];
  getindstring(text, kHarnessStrings, item);
  return text;
}

std::string ToolpathCheckMessage(int16_t code) {
  const int16_t item = Item(code);
  return item == 0 ? std::string() : ToolpathCheckMessageItem(item);
}

int16_t ToolpathCheck(int16_t op, const trOpInfo& info, bool report) {
  const int16_t code = Walk(op, info);
  if (code == kPathStopped) return code;
  const std::string message = ToolpathCheckMessage(code);
  if (report) {
    char head[64];
    std::snprintf(head, sizeof head, code == 0 ? "NO PROBLEMS in OP %d" : "Error in OP %d :", op);
    OK_Alert(head, message.c_str());
  }
  if (code != 0) WriteToScriptErrFile(message.c_str());
  return code;
}
