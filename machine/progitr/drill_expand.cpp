/*
 * Turns the hole points of a mill drill operation into moves for a replay. ExpandMillDrillPath
 * walks the source path, asks a plane getter for the heights of each hole, fills an MDrillPos and
 * hands it to an expander, which by default is the built-in ExpandMillDrillPos. The retract height
 * of one hole is the start height of the next, so holes must be expanded in path order. A custom
 * type can supply the heights or the hole's moves through registered callbacks, and the iterator's
 * hooks can replace the hole expander or the entire expansion.
 */
#include "machine/progitr/drill_expand.h"

#include <cmath>

#include "document/custom_fields.h"
#include "document/op_info.h"
#include "document/op_link_queries.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "geometry/plane_geom.h"
#include "machine/progitr/ctool_fields.h"
#include "machine/progitr/prog_itr.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "services/custom_op_registries.h"
#include "services/plugin_registries.h"
#include "tools/keys/tool_info.h"

namespace {

constexpr int32_t kPlanesEvent = 22;
constexpr int32_t kHoleEvent = 23;
// An element of this code holds two doubles, the R level at byte 42 and the retract height at byte
// 50, so ctool::A and ctool::B, which read int32 values at 42 and 46, do not fit it.
constexpr int32_t kRLevelCode = 55;
constexpr int32_t kSpindleCode = 4;
constexpr int32_t kCustomDrillCycle = 14;
constexpr int32_t kMillToolBackBore = 16;
constexpr const char* kCustomDrillCallback = "cbCustomDrillCycleToolpath";

// 2.6e-7 radians, about 1.49e-5 degrees.
double AngTolDegrees() { return 2.6e-7 * 180.0 / M_PI; }

// An operation number below 1 is refused before the look-up. After a false answer the record must
// not be relied on.
bool InfoOf(int16_t op, trOpInfo& info) { return op >= 1 && GetOpInfo(&info, op) != nullptr; }

// The moves of one hole go through a path buffer; each starts where the previous ended.
class HoleWriter {
 public:
  HoleWriter(MDrillPos& pos)
      : pos_(pos), buf_(pos.Path, PathBufParams(0, pos.Flag != 0, 1, UnitTolerance(), AngTolDegrees())),
        z_(pos.StartZ) {}

  // Writes a vertical move at the hole's X and Y from the current height z_ to z, then makes z the
  // current height. Markers, dwells and spindle elements leave z_ alone, so the next move still
  // joins up.
  void Move(int32_t type, double z, int nibble) {
    // Without attribute-aware merging the buffer would fold a collinear move into a pending one
    // of the same kind and keep only the pending move's mark: a cutting bottom feed would turn
    // into a plain feed and the hole would lose its cut. Moves of another mark stand apart.
    if (buf_.has_pending() && buf_.pending().type == type && buf_.pending().nibble(5) != nibble) buf_.flush();
    CFeature f;
    f.set_type(type);
    f.set_start(TPt3d{pos_.X, pos_.Y, z_});
    f.set_end(TPt3d{pos_.X, pos_.Y, z});
    // Ties each move to the source element of its hole.
    f.u.std_feat.ref.slot = pos_.HoleIndex;
    f.set_nibble(5, nibble, true);
    buf_.add(f);
    z_ = z;
  }
  void Feed(double z, int nibble = 12) { Move(kFeatLine, z, nibble); }
  void Rapid(double z, int nibble = 0) { Move(kFeatRapid, z, nibble); }
  void Add(const CFeature& f) { buf_.add(f); }
  void Marker(const char* name) {
    CFeature m;
    buf_.add(MakeMarkerFeature(name, m));
  }
  // A zero or negative time writes no element, so cycles can call this without a test of their
  // own.
  void Dwell(double time) {
    if (time <= 0) return;
    CFeature d;
    MakeDwellFeature(1, time, d);
    d.set_nibble(5, 0, true);
    buf_.add(d);
  }
  void Flush() { buf_.flush(); }

 private:
  MDrillPos& pos_;
  PathBuffer buf_;
  double z_;
};

// The operation's spindle element: code 4 with the turret group, the direction flag and the speed.
CFeature& SpindleFeature(int16_t op, const trOpInfo& info, bool invert, CFeature& f) {
  // invert swaps the direction flag: false gives 1, true gives 0.
  const int32_t tg = GetToolTG(GetOpTool(op));
  const bool cw = true;
  return ctool::Make(kSpindleCode, tg, (cw != invert) ? 1 : 0, info.get(OpInfoCommon::kSpindleSpeed), f);
}

}  // namespace

bool IsDrillCycleMillBore(int32_t cycle) { return OpInfoDrill::IsSpecialCycle(cycle); }

bool IsStdMillDrillInfo(const trOpInfo& info) {
  return info.machineType() == 0 && info.kind() == 0 && !IsDrillCycleMillBore(info.get(OpInfoDrill::kCycle));
}

void GetOpDrillPlanes(int16_t op, double planes[2]) {
  planes[0] = planes[1] = 0;
  trOpInfo info;
  if (!InfoOf(op, info) || !IsStdMillDrillInfo(info)) return;
  planes[0] = info.get(OpInfoCommon::kClearance0);
  planes[1] = GetOpPartZeroZ(op);
}

double GetOpEndZ(int16_t op) {
  if (op < 1 || OpEndsOffPart(op)) return 0.0;
  CPath p = OpenOpToolpath(op, false);
  TPt3d last;
  if (!p.is_open() || !p.last_point(&last, nullptr)) return 0.0;
  return last.z;
}

DrillPlaneGetter::DrillPlaneGetter(int16_t op) { GetOpDrillPlanes(op, planes); }

void DefaultDrillPlaneGetter::get(int16_t, MDrillPos& pos) {
  pos.RLevel = planes[0];
  pos.RetractZ = planes[1];
}

// The getter starts with the operation's standard planes; a null callback leaves it working like
// the default one.
CustomDrillPlaneGetter::CustomDrillPlaneGetter(int16_t op, int32_t (*callback)(int32_t, int64_t))
    : DrillPlaneGetter(op), callback_(callback) {}

// The callback receives the record with both heights already filled in and may change either; its
// return value is ignored.
void CustomDrillPlaneGetter::get(int16_t op, MDrillPos& pos) {
  pos.RLevel = planes[0];
  pos.RetractZ = planes[1];
  if (callback_) callback_(op, reinterpret_cast<int64_t>(&pos));
}

std::unique_ptr<DrillPlaneGetter> MakeDrillPlaneGetter(int16_t op) {
  const std::string name = GetOpCustomName(op);
  if (!name.empty()) {
    if (CustomOpEventProc p = CustomOpEventCallbacks::Get(name.c_str(), kPlanesEvent))
      return std::make_unique<CustomDrillPlaneGetter>(op, p);
  }
  return std::make_unique<DefaultDrillPlaneGetter>(op);
}

namespace {
// The registered hole callback of a custom type, called through the expander form. An expander
// is a plain function, so the callback found last stands in for it until the next look-up.
thread_local CustomOpEventProc gHoleProc = nullptr;
// gHoleProc is per thread, so the expander must be called on the thread that looked it up. With
// nothing found on that thread, the built-in cycle runs.
int32_t CallCustomHoleProc(int16_t op, MDrillPos& pos) {
  return gHoleProc ? gHoleProc(op, reinterpret_cast<int64_t>(&pos)) : ExpandMillDrillPos(op, pos);
}
}  // namespace

DrillHoleExpander GetDrillHoleExpander(int16_t op) {
  const std::string name = GetOpCustomName(op);
  if (!name.empty()) {
    if (CustomOpEventProc p = CustomOpEventCallbacks::Get(name.c_str(), kHoleEvent)) {
      gHoleProc = p;
      return CallCustomHoleProc;
    }
  }
  return ExpandMillDrillPos;
}

int32_t ExpandMillDrillPos(int16_t op, MDrillPos& pos) {
  if (!pos.Path) return 0;
  trOpInfo info;
  const bool haveInfo = InfoOf(op, info);
  // Without a record the cycle is 0 and the default case runs, so the cases that read info are
  // reached only with a filled record.
  const int32_t cycle = haveInfo ? info.get(OpInfoDrill::kCycle) : 0;
  if (cycle == kCustomDrillCycle) {
    NamedCallbackProc proc = nullptr;
    if (qv_GetNamedCallback(kCustomDrillCallback, &proc) == 0 && proc) {
      auto cb = reinterpret_cast<int32_t (*)(int32_t, int32_t, MDrillPos*)>(proc);
      // An answer of 0 means the callback wrote the hole. Any other answer goes on to the default
      // cycle, with whatever the callback changed in pos still in force.
      if (cb(op, 0, &pos) == 0) return 0;
    }
  }
  HoleWriter w(pos);
  const double dwell = haveInfo ? info.get(OpInfoDrill::kDwell) : 0.0;
  w.Rapid(pos.RLevel);
  w.Marker(kMrkDrillHoleRLevel);
  // The feed out stops at the lower of the two heights and the closing rapid does the rest. With
  // an R level of 2 and a retract of 10 it feeds to 2, then rapids to 10.
  const double back = std::min(pos.RLevel, pos.RetractZ);
  switch (cycle) {
    case 1:  // feed in, feed out
      w.Feed(pos.BottomZ);
      w.Dwell(dwell);
      w.Feed(back, 0);
      break;
    case 2:
    case 3: {  // taps: the spindle turns back for the way out
      w.Feed(pos.BottomZ);
      w.Dwell(dwell);
      CFeature s;
      w.Add(SpindleFeature(op, info, true, s));
      w.Feed(back, 0);
      w.Add(SpindleFeature(op, info, false, s));
      break;
    }
    case 4:
    case 5: {  // pecks
      double d = std::fabs(info.get(OpInfoDrill::kPeckDepth));
      double r = std::fabs(info.get(OpInfoDrill::kPeckRetract));
      double c = std::fabs(info.get(OpInfoDrill::kPeckClear));
      // A zero peck depth has no quotient: no pecks, straight to the bottom.
      int64_t n = 0;
      if (d > 0) {
        // n counts the feeds including the last one to the bottom. From an R level of 2 to a
        // bottom of -10 with pecks of 5, e is 2.4 and n is 3: feeds to -3, -8 and -10. A remainder
        // within the tolerance adds no extra peck.
        const double e = std::fabs(pos.RLevel - pos.BottomZ) / d;
        n = static_cast<int64_t>(e);
        if (e - double(n) > UnitTolerance()) ++n;
      }
      // The depths were made positive above; here they take the sign of the drilling direction, so
      // h - r and h - c lie back towards the R level whichever way the hole runs.
      if (pos.RLevel > pos.BottomZ) {
        d = -d;
        r = -r;
        c = -c;
      }
      // A chip breaker without a retract only stops at each peck depth: no back move is written,
      // and each peck stays its own feed instead of running on into the next.
      const bool noRetract = std::fabs(r) < 0.0002 * UnitTolerance();
      double h = pos.RLevel;
      for (int64_t i = 1; i < n; ++i) {
        h += d;
        w.Feed(h, 0);
        if (cycle == 5) {
          if (noRetract)
            w.Flush();
          else
            w.Rapid(h - r);
        } else {
          // Full retract, then a rapid back to just short of the last depth: after a peck to -3
          // with a clearance of 0.5 it returns to -2.5. Both rapids have the same mark, so Move
          // would not separate them; the flush keeps the buffer from folding the way up into the
          // way down.
          w.Rapid(pos.RLevel);
          w.Flush();
          w.Rapid(h - c);
        }
      }
      w.Feed(pos.BottomZ);
      w.Dwell(dwell);
      break;
    }
    case 8: {  // back bore, with a back-boring tool only
      const int32_t tool = GetOpTool(op);
      if (GetToolType(tool) == 0 && GetMTlType(tool) == kMillToolBackBore) {
        const double turn = info.get(OpInfoMill::kTopZ);
        w.Rapid(turn);
        w.Feed(pos.BottomZ);
        w.Dwell(dwell);
        w.Rapid(turn);
        // The closing rapid has the same type and mark, so without the flush the stop at the turn
        // height could be merged away.
        w.Flush();
      } else {
        w.Feed(pos.BottomZ);
        w.Dwell(dwell);
      }
      break;
    }
    case 10:  // feed in to the clearance, rapid to the depth value, feed to the bottom
      // Here the two peck fields are absolute Z heights, not distances as in cycles 4 and 5.
      // Values of 1 and -5 with a bottom of -8 give a feed to 1, a rapid to -5 and a feed to -8.
      w.Feed(info.get(OpInfoDrill::kPeckClear), 0);
      w.Rapid(info.get(OpInfoDrill::kPeckDepth));
      w.Feed(pos.BottomZ);
      w.Dwell(dwell);
      break;
    case 11:  // rapid in, rapid out
      // No feed exists in this cycle, so the rapid down carries mark 12, the one Feed gives by
      // default.
      w.Rapid(pos.BottomZ, 12);
      w.Flush();
      w.Dwell(dwell);
      break;
    default:
      w.Feed(pos.BottomZ);
      w.Dwell(dwell);
      break;
  }
  w.Rapid(pos.RetractZ);
  return 0;
}

void ExpandMillDrillPath(CPath& source, CPath& dest, bool flag, int16_t op, DrillHoleExpander expander) {
  std::unique_ptr<DrillPlaneGetter> planes = MakeDrillPlaneGetter(op);
  if (!expander) expander = GetDrillHoleExpander(op);
  // The height at which the tool waits between holes. Starting at 50 with a retract of 5, the
  // first hole starts at 50, and the next traverse and hole start at 5.
  double clearance = GetOpPartZeroZ(op);
  const int32_t n = source.count();
  CFeature f;
  for (int32_t i = 0; i < n; ++i) {
    if (!source.get(i, f)) continue;
    // New planes apply to the holes that follow, until the next such element. The element itself
    // is kept in dest.
    if (f.type == kFeatCTool && ctool::Code(f) == kRLevelCode) {
      planes->planes[0] = ctool::At<double>(f, 42);
      planes->planes[1] = ctool::At<double>(f, 50);
      dest.append(f);
      continue;
    }
    if (f.type != kFeatPoint) continue;
    const TPt3d hole = f.end();
    TPt3d last;
    // With nothing in dest yet there is no point to come from, so the first hole gets no traverse.
    if (dest.last_point(&last, nullptr)) {
      CFeature r;
      r.set_type(kFeatRapid);
      r.set_start(TPt3d{last.x, last.y, clearance});
      r.set_end(TPt3d{hole.x, hole.y, clearance});
      dest.append(r);
    }
    MDrillPos pos;
    // The index counts all source elements, not just holes: after a leading plane element the
    // first hole has index 1.
    pos.HoleIndex = i;
    pos.StartZ = clearance;
    // A plane callback sees only the index, start height and planes. Position, bottom, flag and
    // path are set afterwards, so values it writes there are replaced.
    planes->get(op, pos);
    clearance = pos.RetractZ;
    pos.X = hole.x;
    pos.Y = hole.y;
    pos.BottomZ = hole.z;
    pos.Flag = flag ? 1 : 0;
    pos.Path = &dest;
    CFeature m;
    dest.append(MakeMarkerFeature(kMrkStartDrillHole, m));
    expander(op, pos);
    dest.append(MakeMarkerFeature(kMrkEndDrillHole, m));
  }
  TPt3d last;
  if (dest.last_point(&last, nullptr)) {
    const double endZ = GetOpEndZ(op);
    // Closes the gap to the operation's end height; no move is written when the tool is already
    // there.
    if (std::fabs(clearance - endZ) > 0.0002 * UnitTolerance()) {
      CFeature r;
      r.set_type(kFeatRapid);
      r.set_start(TPt3d{last.x, last.y, clearance});
      r.set_end(TPt3d{last.x, last.y, endZ});
      dest.append(r);
    }
  }
}

void ExpandFlowDrillOp(ProgItr& itr, int16_t op, CPath& source, CPath& dest) {
  const ProgItrSettings& s = itr.get_impl().Settings;
  // The path hook takes over completely: it must write dest itself, and the per-hole hook is not
  // consulted.
  if (s.DrillPathHook) {
    auto hook = reinterpret_cast<void (*)(CPath*, CPath*, int16_t, CPath*)>(s.DrillPathHook);
    hook(&source, &dest, op, &dest);
    return;
  }
  ExpandMillDrillPath(source, dest, s.Switch10 != 0, op, reinterpret_cast<DrillHoleExpander>(s.DrillHoleHook));
}

int32_t qv_ExpandMDrillPath(CPath* source, CPath* dest, int32_t flag, int16_t op) {
  if (GetOpStatus(op) != 2) return -1;
  trOpInfo info;
  if (!InfoOf(op, info) || info.machineType() != 0 || info.kind() != 0) return -2;
  if (!source || !dest) return -3;
  ExpandMillDrillPath(*source, *dest, flag != 0, op, nullptr);
  return 0;
}

// Runs the built-in cycle directly, without looking up a registered hole callback, so such a
// callback can call this for the standard moves without re-entering itself. Cycle 14 still calls
// its named callback.
int32_t qv_ExpandMDrillPos(int16_t op, MDrillPos* pos) {
  if (GetOpStatus(op) != 2) return -1;
  trOpInfo info;
  if (!InfoOf(op, info) || info.machineType() != 0) return -2;
  const bool fiveAxis = info.kind() == 4 && info.customName() == "ZA-5RORI";
  if (info.kind() != 0 && !fiveAxis) return -2;
  if (!pos) return -3;
  if (!pos->Path) return -4;
  return ExpandMillDrillPos(op, *pos);
}
