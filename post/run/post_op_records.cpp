/*
 * Turns stored operation info into the per-instance records of a posting run. FillPostOperation
 * resets a record, reads the raw info, fills the lathe or mill part, links equal drilling
 * operations and stores the start and end texts. PreloadLatheCycles then walks the flows again and
 * adds turning values to the instances that already have a record. The order of the fills matters:
 * the remembered rotary angle and the number ranges carry over from one fill to the next, and
 * drill links look up records of earlier operations in the table.
 */
#include "post/run/post_op_records.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "document/op_info.h"
#include "document/op_link_queries.h"
#include "document/op_post_queries.h"
#include "document/op_queries.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "document/op_services.h"
#include "geometry/machine_def_seam.h"

#include "machine/progitr/flow_itr.h"
#include "machine/progitr/post_itr_data.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/stored_path.h"
#include "platform/types.h"
#include "post/definition/post_tables.h"
#include "post/flow/emulation/mp_emulation.h"
#include "post/flow/post_op_order.h"
#include "post/run/post_exception.h"
#include "post/run/post_texts.h"
#include "post/run/pre_load.h"
#include "post/run/run_settings.h"

namespace {

// Offsets count bytes, and what stands there depends on machine type and kind: lathe kinds 0 and 1
// hold a double at 496, kind 3 one at 497. Check the kind before reading a kind-specific field.
double D(const trOpInfo& i, int32_t at) { return ReadLE<double>(i.bytes + at); }
int32_t I32(const trOpInfo& i, int32_t at) { return ReadLE<int32_t>(i.bytes + at); }
int16_t I16(const trOpInfo& i, int32_t at) { return ReadLE<int16_t>(i.bytes + at); }
uint8_t U8(const trOpInfo& i, int32_t at) { return i.bytes[at]; }

// The stored record as it is: the fill reads the rotary block even where the machine offers
// no rotary positioning.
trOpInfo InfoOf(int16_t op) {
  OpRecord rec;
  // A number of zero or below, or a failed lookup, yields a default-made info instead of an error.
  if (op <= 0 || !GetOpRecord(op, rec)) return trOpInfo{};
  return rec.info;
}

// A spindle speed held as a double, truncated toward zero into an int32.
int32_t Trunc(double v) {
  // The limits are tested before the cast because converting an out-of-range double to an integer
  // is undefined. So 1200.9 gives 1200, 3e9 gives INT32_MAX and NaN gives 0.
  if (!std::isfinite(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The angle of a rotary index as the start text argument: shortest text that reads back.
std::string AngleText(double v) {
  char buf[64];
  // Seventeen significant digits bring any double back exactly, and %g drops trailing zeros: 90.0
  // becomes "90", while 0.1 becomes "0.10000000000000001".
  const int n = std::snprintf(buf, sizeof buf, "%.*g", 17, v);
  if (n <= 0 || n >= int(sizeof buf)) return "Value not convertible to string";
  return buf;
}

}  // namespace

PostOpRecordMap& PostOpRecords() {
  static PostOpRecordMap table;
  return table;
}

// Where the rotary axis stands after the last mill operation that changed it; FillMillOpInfo
// compares the next angle with it.
double& LastRotaryIndexAngle() {
  static double angle = 0;
  return angle;
}
bool& LegacyGeoRadFound() {
  static bool found = false;
  return found;
}
// The range starts inverted, so the first number seen replaces both ends.
int16_t& LowestWFO() {
  static int16_t v = 32767;
  return v;
}
int16_t& HighestWFO() {
  static int16_t v = -32768;
  return v;
}
int16_t& LowestCSNumber() {
  static int16_t v = 32000;
  return v;
}
int16_t& HighestCSNumber() {
  static int16_t v = 0;
  return v;
}
// Has to run before the first fill of a run, since the fills only widen the ranges and old
// extremes would stay.
void ResetWFORange() {
  LowestWFO() = 32767;
  HighestWFO() = -32768;
  LowestCSNumber() = 32000;
  HighestCSNumber() = 0;
}

// ---- Fill ---------------------------------------------------------------------------------

namespace {

// Also called for op <= 0, where just the common fields are set and the speeds stay 0.
void FillLatheOpInfo(trPostOperation& rec, const trOpInfo& info, int16_t op) {
  rec.partZeroZ = GetOpPartZeroZ(op);
  rec.tlOffset = GetOpTLOffset(op);
  rec.rotaryRepeats = 0;
  const int32_t kind = info.kind();
  if (op > 0 && info.machineType() == 1) {
    switch (kind) {
      case 0:
      case 1:
        rec.spindleDir = GetOpSpindleDir(op);
        rec.infoZ = 0;
        rec.rpm = Trunc(D(info, 496));
        break;
      case 2:
        rec.spindleDir = GetOpSpindleDir(op);
        rec.infoZ = 0;
        rec.rpm = Trunc(D(info, 461));
        break;
      case 3:
        rec.spindleDir = GetOpSpindleDir(op);
        rec.infoZ = D(info, 497);
        if (GetOpDrillCycleType(op) == 3) AddPostTextKeyword(OpInstID{op, 1}, true, "OPTCYC1", "");
        rec.rpm = Trunc(D(info, 65));
        rec.partZeroZ = D(info, 497);
        break;
      case 4: {
        // Without SpindleOn, or with -1, the spindle is off and has no speed. With SpindleOn 1 and
        // a Forward value, 1 means forward and anything else reverse; a missing SpindleSpeed gives
        // -1. The remaining cases count as forward without a speed.
        int32_t on = 0, fwd = 0;
        double speed = 0;
        const bool hasOn = GetOpCustomParam(op, "SpindleOn", &on);
        if (!hasOn || on == -1) {
          rec.spindleDir = 2;
          rec.rpm = -1;
        } else if (GetOpCustomParam(op, "Forward", &fwd) && on == 1) {
          rec.spindleDir = fwd == 1 ? 0 : 1;
          rec.rpm = GetOpCustomParam(op, "SpindleSpeed", &speed) ? Trunc(speed) : -1;
        } else {
          rec.spindleDir = 0;
          rec.rpm = -1;
        }
        break;
      }
      default:
        break;
    }
    if (kind >= 0 && kind <= 4) rec.spindleDir2 = rec.spindleDir;
  }
  rec.rpm2 = rec.rpm;
}

void FillMillOpInfo(trPostOperation& rec, const trOpInfo& info, int16_t op) {
  rec.drillStartZ = 0;
  rec.tlOffset = GetOpTLOffset(op);
  rec.rpm = Trunc(D(info, 65));
  rec.infoZ = D(info, 410);
  rec.cycleFlag = 0;

  // The rotary block has no fixed place in the info. Within it the flag is at 0, the angle at 2,
  // the repeat count at 12 and the step at 14.
  const int32_t at = OpInfoMill::RotaryBlockOffset(info);
  // The stored flag counts only on a machine with a rotary axis. When it counts, the index angle
  // is 0; otherwise the stored angle is used.
  const bool flag = U8(info, at) != 0 && MachineHasRotaryAxis();
  // A work piece axis pointing the negative way flips both the angle and the step, so they keep
  // turning in the same sense.
  const double sign = StepSvc::GetWPAxisDirSign(GetOpWorkpiece(op)) < 0 ? -1.0 : 1.0;
  rec.rotaryMill = flag ? 1 : 0;
  const double a = flag ? 0.0 : D(info, at + 2);
  rec.rotaryRepeats = I16(info, at + 12);
  rec.rotaryStep = rec.rotaryRepeats >= 1 ? sign * D(info, at + 14) : 0.0;
  rec.rotaryAngle = sign * a;
  // A start text is added only when the angle differs from where the axis was left. With 0
  // remembered, angle 90, step 30 and 3 repeats, the text is "90" and 3 * 30 + 90 = 180 is
  // remembered; a following operation at 180 adds no text.
  if (std::fabs(rec.rotaryAngle - LastRotaryIndexAngle()) > 0.00005) {
    LastRotaryIndexAngle() = rec.rotaryRepeats * rec.rotaryStep + rec.rotaryAngle;
    AddPostTextKeyword(OpInstID{op, 1}, true, "4ACW", AngleText(rec.rotaryAngle));
  }
  rec.partZeroZ = D(info, 410);
  if (IsStandardDrillOp(op)) {
    CPath path;
    TPt3d first{};
    // Stays 0 when the path does not open or has no first point.
    if (path.open(0, GetOpDataIndex(op)) && path.first_point(&first, nullptr)) rec.drillStartZ = first.z;
    if (GetOpDrillCycleType(op) == 3) AddPostTextKeyword(OpInstID{op, 1}, true, "OPTCYC1", "1");
    rec.cycleFlag = U8(info, 3161) != 0 ? 1 : 0;
  }
  rec.spindleDir = rec.spindleDir2 = GetOpSpindleDir(op);
  rec.rpm2 = rec.rpm;
}

}  // namespace

namespace {

// Two stored toolpaths of more than one element, element by element the same record.
bool EqualToolpaths(int16_t a, int16_t b) {
  CPath pa, pb;
  if (!pa.open(0, GetOpDataIndex(a))) return false;
  if (!pb.open(0, GetOpDataIndex(b))) {
    pa.close();
    return false;
  }
  // Paths of one element or none never count as equal, even to each other.
  bool same = pa.count() > 1 && pa.count() == pb.count();
  for (int32_t i = 0; same && i < pa.count(); ++i) {
    CFeature fa, fb;
    // Compares just the bytes of the trFeature base, not what CFeature adds to it. The first
    // difference ends the loop.
    same = pa.get(i, fa) && pb.get(i, fb) &&
           std::memcmp(static_cast<const trFeature*>(&fa), static_cast<const trFeature*>(&fb), sizeof(trFeature)) == 0;
  }
  pa.close();
  pb.close();
  return same;
}

bool IsMillDrillOp(int16_t op) {
  if (op <= 0) return false;
  const trOpInfo info = InfoOf(op);
  return info.machineType() == 0 && info.kind() == 0;
}

// The drilling partner of op: the nearest earlier posted operation of its flow that repeats it
// (same process, coordinate system and flow, equal toolpaths); 0 when none.
int16_t DrillChainPartner(int16_t op) {
  // Searches downward from op - 1, so the nearest match wins: with 3 and 5 both equal to 7, the
  // partner of 7 is 5. Only operations whose instance 1 is in the flow's list qualify.
  const int32_t flow = GetOpFlow(op);
  const std::vector<OpInstID>& posted = GetFlowOpList(flow);
  for (int16_t n = int16_t(op - 1); n >= 1; --n) {
    bool listed = false;
    for (const OpInstID& id : posted) listed = listed || (id.op == n && id.inst == 1);
    if (!listed || !IsMillDrillOp(n) || !IsMillDrillOp(op)) continue;
    if (GetOpProcessID(n) != GetOpProcessID(op) || GetOpCS(n) != GetOpCS(op) || GetOpFlow(n) != flow) continue;
    if (EqualToolpaths(n, op)) return n;
  }
  return 0;
}

}  // namespace

void LinkDrillChain(trPostOperation& rec, int16_t op) {
  if (UnsupportedReason(op) != 0) return;
  const auto& def = Korvanex::PostEngine::PostFormPtr();
  if (def && def->formInfo.noDrillSubs) return;
  if (PostLongHandMode() != 0) return;
  // -2 marks an operation that may chain but has no partner yet; the early returns above leave the
  // default -1. For equal operations 3, 5 and 7, 3 first gets -2. Then 5 finds 3, makes it head
  // with chainHead 3 and takes 3 itself; 7 finds 5 and takes over its 3. The partner's record must
  // already be in the table.
  rec.chainHead = -2;
  const int16_t n = DrillChainPartner(op);
  trPostOperation* partner = n > 0 ? FindPostOpRecord(OpInstID{n, 1}) : nullptr;
  if (partner) {
    if (partner->chainHead == -2) {
      partner->isChainHead = 1;
      partner->chainHead = n;
    }
    rec.chainHead = partner->chainHead;
  }
  rec.chainSub = -1;
}

void FillPostOperation(const OpInstID& inst, trPostOperation& rec) {
  const int16_t op = inst.op;
  const trOpInfo info = InfoOf(op);
  // Clears whatever a reused record held; the steps below rely on the defaults for fields they
  // leave alone.
  rec = trPostOperation{};
  if (op > 0) {
    rec.tool = static_cast<int16_t>(GetOpTool(op));
    rec.turretGroup = GetOpToolTG(op);
    rec.workpiece = GetOpWorkpiece(op);
    rec.flow = GetOpFlow(op);
  }
  rec.rotaryRepeats = 0;
  rec.rotaryMill = 0;
  rec.latheMode = 2;

  // The multi-part scheme takes the work fixture offset and the coordinate system of the
  // position the instance stands for (the operation's own number when it stands for none);
  // otherwise the iterator's offset of the instance, 1 when it gave none, and the coordinate
  // system the program iterator recorded for it (1 without one).
  int32_t wfo = 1;
  int32_t cs = GetPostOpCS(inst);
  // Outside this scheme the offset stays 1, so such an instance enters 1 into the offset range.
  if (OpInstanceSchemeName() == "QV_MULTI_PART") {
    int32_t mpWfo = 0, mpCs = 0;
    if (Korvanex::MultiPart::MultiPartInstancePosition(inst.op, inst.inst, mpWfo, mpCs)) {
      wfo = mpWfo;
      cs = mpCs;
    } else {
      wfo = op;
    }
  }
  if (wfo > HighestWFO()) HighestWFO() = static_cast<int16_t>(wfo);
  if (wfo < LowestWFO()) LowestWFO() = static_cast<int16_t>(wfo);
  if (cs < LowestCSNumber()) LowestCSNumber() = static_cast<int16_t>(cs);
  if (cs > HighestCSNumber()) HighestCSNumber() = static_cast<int16_t>(cs);

  // Numbers of zero or below take the lathe path, whose switch on the kind skips them.
  if (op <= 0 || info.machineType() == 1) {
    FillLatheOpInfo(rec, info, op);
  } else {
    FillMillOpInfo(rec, info, op);
    if (IsStandardDrillOp(op) && GetOpProcessID(op) != -1) {
      LinkDrillChain(rec, op);
    } else if (rec.rotaryMill && !OpStateTest(op)) {
      // One such operation is enough to raise the flag for the whole fill.
      if (OpHasLegacyGeoRad(op)) LegacyGeoRadFound() = true;
    }
  }

  if (op > 0) {
    // An operation expanded from another one shares the source's texts: the first of the group
    // stores the start text, the last the end text. With a count of 3, index 1 gets the start, 2
    // neither and 3 the end. An operation that is its own source stores both.
    const DrillExpansion e = DrillExpansionOf(op);
    const bool expanded = e.count != -1;
    const bool other = e.source != op;
    if (!(other && e.index != 1 && expanded)) StorePostText(true, OpPostText(e.source, true), inst);
    if (!(other && e.index != e.count && expanded)) StorePostText(false, OpPostText(e.source, false), inst);
  }
  rec.postState = 0;
}

// A missing key, an empty holder and a holder without a record all give null.
trPostOperation* FindPostOpRecord(const OpInstID& inst) {
  auto it = PostOpRecords().find(inst);
  if (it == PostOpRecords().end() || !it->second || !it->second->postOp) return nullptr;
  return it->second->postOp.get();
}

trPostOperation& GetPostOpRecord(const OpInstID& inst) {
  // No return follows the throw, so ThrowPostException must not come back.
  if (trPostOperation* r = FindPostOpRecord(inst)) return *r;
  ThrowPostException("Invalid Post Op");
}

trLatheOperation& GetPostLatheOp(const OpInstID& inst) {
  auto it = PostOpRecords().find(inst);
  if (it == PostOpRecords().end() || !it->second || !it->second->latheOp)
    ThrowPostException(
        "Post attempted to access turning part station data for static part station, possible mill part with lathe "
        "post");
  return *it->second->latheOp;
}

// ---- Lathe cycle parameters ------------------------------------------------------------------

namespace {

// Code 1 matters later: it swaps which stored X is the thread's start and which its finish.
int32_t SideCode(int32_t idod) {
  switch (idod) {
    case 0: return 1;
    case 1: return 0;
    case 2: return 0;
    case 3: return 2;
    case 4: return 3;
    default: return 4;
  }
}

// Works in a fixed order: speeds first, then their copies, then the cycle values, and the sign
// change for a matching cut direction last. The record passed in must be filled already, as its
// spindleDir2 is taken over.
void FillLatheOperation(trLatheOperation& l, const trPostOperation& rec, int16_t op) {
  const trOpInfo info = InfoOf(op);
  const int32_t kind = info.kind();
  const bool lathe = info.machineType() == 1;
  const bool latheKinds = lathe && kind >= 0 && kind <= 3;
  const bool match = op > 0 && IsOpToolCutDirMatch(op);
  const int32_t idod = op > 0 ? GetOpIDOD(op) : 0;
  l = trLatheOperation{};
  l.stationKind = SideCode(idod);
  if (!lathe) return;
  if (kind == 0 || kind == 1) {
    l.stationX = D(info, 459);
    l.stationZ = D(info, 467);
    l.spindleSpeed = Trunc(D(info, 496));
    l.spindleSpeedB = std::isfinite(D(info, 496)) ? D(info, 496) : 0.0;
    l.speedLimit = Trunc(D(info, 488));
  }
  if (kind == 1) l.stationOption1 = U8(info, 536) != 0;
  if (kind == 2) l.spindleSpeed = Trunc(D(info, 461));
  if (kind == 3) l.spindleSpeed = Trunc(D(info, 65));
  if (kind == 4) {
    int32_t on = 0;
    double speed = 0;
    if (GetOpCustomParam(op, "SpindleSpeed", &speed) && GetOpCustomParam(op, "SpindleOn", &on) && on != 0)
      l.spindleSpeed = Trunc(speed);
  }
  if (latheKinds || kind == 4) {
    l.spindleSpeedCopy = l.spindleSpeed;
    l.spindleSpeedBCopy = l.spindleSpeedB;
    l.spindleDir = l.spindleDirB = rec.spindleDir2;
  }
  if (latheKinds) {
    l.spindleKind = 4;
    l.stationOption3 = IsCutOff(op) ? 1 : 0;
    if (rec.tool > 0 && GetOpTool(op) > 0 && OpHasToolpath(op)) l.stationOption2 = OpUsesLatheCycle(op) ? 1 : 0;
  }
  if (kind == 1) {
    // Replaces the 4 set just above; stored 0, 1 and 2 become styles 1, 3 and 2, anything else
    // stays 4.
    const int32_t c = I32(info, 483);
    l.spindleKind = c == 0 ? 1 : c == 1 ? 3 : c == 2 ? 2 : 4;
  }
  const double A = D(info, 469), B = D(info, 477), P = std::fabs(D(info, 565)), Q = std::fabs(D(info, 573));
  if (kind == 2) {
    l.cycleValue = D(info, 49);
    // Start and finish are pushed outward from the thread, whichever way it runs. With A = 2, B =
    // -20, P = 5 and Q = 1, the start is 7 and finishZ is -21.
    l.cycleZ1 = B > A ? A - P : P + A;
    l.threadFinishX = l.stationKind == 1 ? D(info, 511) : D(info, 503);
    l.finishZ = B > A ? Q + B : B - Q;
    l.taperAngle = std::atan(D(info, 529)) * 180.0 / M_PI;
    trLatheThread& t = l.rThread;
    const int32_t form = I32(info, 445);
    t.stationOption4 = std::fabs(D(info, 589)) > 0.00005;
    t.stationOption5 = form == 3;
    t.stationOption6 = U8(info, 450) == 0;
    t.stationOption7 = U8(info, 450) == 0 && U8(info, 451) != 0;
    t.singleCut = form == 1;
    t.threadStartX = l.stationKind == 1 ? D(info, 503) : D(info, 511);
    // A single cut takes the whole distance, so start 20 and finish 18 give 2. Needs threadFinishX
    // before its sign changes.
    t.cutDepth = t.singleCut ? t.threadStartX - l.threadFinishX : D(info, 545);
    t.cycleLength1 = std::fabs(D(info, 565));
    t.cycleLength2 = std::fabs(D(info, 581));
    t.cycleLength3 = std::fabs(D(info, 573));
    t.cycleLength4 = std::fabs(D(info, 589));
    t.cycleFactor = U8(info, 450) == 0 ? D(info, 537) : 0.0;
    t.cycleCount1 = I16(info, 561);
    t.cycleCount2 = I16(info, 563);
    t.cycleX1 = U8(info, 452) != 0 ? D(info, 553) : 0.0;
    t.cycleZ2 = A;
    t.cycleZ3 = B;
    t.cycleDiameter1 = D(info, 503);
    // Diameter change over the thread length: length 20 and slope 0.0625 give 1.25, taken off for
    // idod 1 and added otherwise.
    const double d = std::fabs(A - B) * D(info, 529);
    t.cycleDiameter2 = idod == 1 ? D(info, 503) - d : D(info, 503) + d;
    t.cycleDiameter3 = D(info, 511);
    if (match) {
      // Mirrors the thread's X values; threadFinishX follows in the shared block below, so start
      // minus finish still equals the cut depth of a single cut.
      t.threadStartX = -t.threadStartX;
      t.cutDepth = -t.cutDepth;
      t.cycleX1 = -t.cycleX1;
      t.cycleDiameter1 = -t.cycleDiameter1;
      t.cycleDiameter2 = -t.cycleDiameter2;
      t.cycleDiameter3 = -t.cycleDiameter3;
    }
  } else if (kind == 1 && l.spindleKind == 2) {
    l.cycleValue = D(info, 801);
    l.cycleZ1 = D(info, 793);
  } else if (kind == 3) {
    l.cycleZ1 = D(info, 497);
    l.finishZ = D(info, 489);
  }
  if (latheKinds && match) {
    l.cycleValue = -l.cycleValue;
    l.threadFinishX = -l.threadFinishX;
  }
  if (kind == 0 || kind == 1) {
    trLathePShift& s = l.rPShift;
    const int32_t c = l.spindleKind;
    if (kind == 1 && c == 2) s.patternShiftCuts = static_cast<uint16_t>(I16(info, 809));
    // Style 2 has separate Z and X values, while the other styles use one stored value for both.
    // Only the X value changes sign on a match.
    s.taperZ = (kind == 1 && c == 2) ? D(info, 777) : c == 3 ? D(info, 782) : D(info, 767);
    s.taperX = c == 2 ? D(info, 769) : c == 3 ? D(info, 782) : D(info, 767);
    if (match) s.taperX = -s.taperX;
  }
}

}  // namespace

void PreloadLatheCycles() {
  const int32_t flows = FlowCount();
  for (int32_t f = 1; f <= flows; ++f) {
    PostOpItr it(f);
    for (it.init(f, nullptr); !it.done(); ++it) {
      OpInst cur;
      it.get_op(cur);
      auto found = PostOpRecords().find(cur.id);
      // Instances without a filled record are passed over, so this has to run after the fills.
      if (found == PostOpRecords().end() || !found->second || !found->second->postOp) continue;
      auto l = std::make_shared<trLatheOperation>();
      FillLatheOperation(*l, *found->second->postOp, cur.id.op);
      // Replaces an earlier turning record; references obtained from the old one may dangle
      // afterwards.
      found->second->latheOp = std::move(l);
    }
  }
}
