/*
 * Rewrites the stored toolpaths of operations in three ways: backwards as a whole, backwards level
 * by level, and scaled. Each rewrite reads the stored path through PathReplacement, builds a new
 * path beside it and swaps that in at Commit, so a path that cannot be opened is left as it was.
 * The tile commands wrap a reversal with validity checks, tile selection and a toggled bit in the
 * operation record. The loops over selected operations and the qvi_ entry points sit on top.
 * Tool-set and display work goes through gHooks, where an unset hook is skipped.
 */
#include "document/op_path_transforms.h"

#include "document/op_info.h"
#include "document/op_setters.h"
#include "document/op_table_utils.h"
#include "document/op_tile_list_state.h"
#include "document/op_utools.h"
#include "document/operations.h"
#include "document/process_groups.h"
#include "document/undo_registry.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/readers/seg_feat_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/xform/path_xform.h"
#include "platform/vecmat_scale.h"
#include "services/alerts.h"
#include "services/run_mode.h"

#include <cmath>
#include <map>

namespace {

OpPathTransformHooks gHooks;

constexpr int32_t kUndoOpPath = 5;
// Serves both as the height difference that separates two levels and as the limit for percentages
// and denominators in scaling, so changing it shifts both.
constexpr double kLevelTolerance = 0.00005;
constexpr int32_t kKeepToolSetLock = 0x20000000;
constexpr int16_t kMainPathKind = 0;
constexpr int16_t kSecondPathKind = 6;
constexpr int32_t kModBitsMask = 0xE0;  // bits 0, 1 and 2 as BitTst numbers them

// The mill field is read only for machine type 0. Other records give 0, which lets ReversePathInto
// mark the start of their reversed paths.
int32_t ModBits(int16_t op) {
  trOpInfo info;
  GetOpInfo(&info, op);
  if (info.machineType() != 0) return 0;
  return info.get(OpInfoMill::ModBitsField(info)) & kModBitsMask;
}

bool IsCTool(const CFeature& f) { return f.type == kFeatCTool; }
// Reads the tool-code member of the feature's union, so IsCTool must have been checked first.
int32_t CToolCode(const CFeature& f) { return f.u.ctool.code; }

bool IsStraightMove(int32_t type) {
  return type == kFeatLine || type == kFeatRapid || type == kFeatLineIJK || type == kFeatRapidIJK;
}

bool IsCurvedMove(int32_t type) {
  // The range test relies on the 3D arc and spiral type numbers staying contiguous from kFeatArc3D
  // to kFeatSpiralIJK.
  return type == kFeatCircle || type == kFeatSpline || (type >= kFeatArc3D && type <= kFeatSpiralIJK) ||
         type == 44;  // ARC THREAD
}

void AppendCTool(CPath& path, int32_t code) {
  CFeature f;
  MakeCToolFeature(code, TPt3d{0, 0, 0}, f);
  path.append(f);
}

void AppendMove(CPath& path, int32_t type, const TPt3d& from, const TPt3d& to) {
  CFeature f;
  f.set_type(type);
  f.init_attributes();
  f.set_start(from);
  f.set_end(to);
  path.append(f);
}

// The paired codes of a path read backwards; -1 for the codes that are dropped.
int32_t ExchangedCode(int32_t code) {
  // The pairs are symmetric, so reversing twice gives the first code back. The retract and plunge
  // marks are dropped because the reverser writes its own where it builds those moves.
  switch (code) {
    case 15: return 32;
    case 32: return 15;
    case 16: return 34;
    case 34: return 16;
    case 20: return 23;
    case 23: return 20;
    case 21: return 22;
    case 22: return 21;
    case PathCode::kRetractMark:
    case PathCode::kPlungeMark: return -1;
    default: return code;
  }
}

// Reverses a path from its last element to its first (see ReversePathInto).
class PathReverser {
 public:
  PathReverser(CPath& target, bool markStart) : out_(target), markStart_(markStart) {}

  // Expects the features as stored, fed from the last to the first; the turning round happens
  // here. Tool codes are written at once, while vertical moves after the first motion are held
  // back until the next move shows what is needed.
  void Take(CFeature f) {
    if (first_) {
      first_ = false;
      // No start mark is added when the path's last element is a point, a start mark already, or
      // code 34.
      const bool startCode = IsCTool(f) ? CToolCode(f) != PathCode::kReverseStart &&
                                              CToolCode(f) != 34
                                        : f.type != kFeatPoint;
      if (markStart_ && startCode) AppendCTool(out_, PathCode::kReverseStart);
    }
    if (IsCTool(f)) {
      const int32_t code = ExchangedCode(CToolCode(f));
      if (code < 0) return;
      f.u.ctool.code = code;
      out_.append(f);
      return;
    }
    // A vertical move is not copied but merged: each further one only replaces target_, while
    // last_ stays at the last written end. A feed from z 2 to -5 preceded by a rapid from 10 to 2
    // therefore becomes a single rapid from -5 to 10.
    if (IsStraightMove(f.type) && wroteMotion_ && IsVertical(f)) {
      // Only feed moves set the length, so it keeps the depth fed at the latest plunge read, for
      // use when a later retract turns into a plunge.
      if (f.type == kFeatLine || f.type == kFeatLineIJK) plungeLength_ = std::fabs(f.end().z - f.start().z);
      // The direction is judged as stored: a move that went down is climbed when read backwards,
      // hence a retract.
      pending_ = f.end().z < f.start().z ? Pending::kRetract : Pending::kPlunge;
      target_ = f.start();
      return;
    }
    if (IsStraightMove(f.type)) {
      if (pending_ == Pending::kRetract) {
        AppendCTool(out_, PathCode::kRetractMark);
        AppendMove(out_, kFeatRapid, last_, target_);
        last_ = target_;
        pending_ = Pending::kNone;
      } else if (pending_ == Pending::kPlunge) {
        WritePlunge();
      }
    } else if (IsCurvedMove(f.type) && pending_ == Pending::kPlunge) {
      WritePlunge();
    }
    f.reverse();
    out_.append(f);
    last_ = f.end();
    if (IsPathMotionType(f.type)) wroteMotion_ = true;
  }

 private:
  enum class Pending { kNone, kRetract, kPlunge };

  static bool IsVertical(const CFeature& f) {
    return std::fabs(f.start().x - f.end().x) <= xAccuracy &&
           std::fabs(f.start().y - f.end().y) <= xAccuracy;
  }

  // From the last written end down to the pending bottom: a rapid to the plunge length above
  // it when that lies lower than where the tool is, then the plunge itself.
  void WritePlunge() {
    // With the bottom at z -5 and a plunge length of 7, above is z 2. A tool at z 10 makes a rapid
    // to 2 and feeds to -5; a tool at z 1 is already lower and feeds all the way.
    const TPt3d above{target_.x, target_.y, target_.z + plungeLength_};
    if (above.z < last_.z) {
      AppendMove(out_, kFeatRapid, last_, above);
      last_ = above;
    }
    AppendMove(out_, kFeatLine, last_, target_);
    AppendCTool(out_, PathCode::kPlungeMark);
    last_ = target_;
    pending_ = Pending::kNone;
  }

  CPath& out_;
  bool markStart_;
  bool first_ = true;
  bool wroteMotion_ = false;
  Pending pending_ = Pending::kNone;
  TPt3d target_{};
  // End of the last element written, in output direction. The built moves start here, which keeps
  // them joined to what is already in the output.
  TPt3d last_{};
  double plungeLength_ = 0;
};

// The utility tools stay (to be checked against the new path) only when the operation's lock
// flags ask for it.
void KeepOrDisposeOpToolSet(int16_t op) {
  OpRecord rec;
  // A record that cannot be read counts as not locked, so its utility tools are not kept.
  const bool keep = GetOpRecord(op, rec) && (rec.get(OpHead::kLockFlags) & kKeepToolSetLock) != 0;
  ResetOpUTools(op, keep);
}

void RebuildOpToolSet(int16_t op) {
  ResetOpUTools(op, true);
  CheckOpUTools(op);
}

int32_t UtilityModule(int32_t code, int32_t value = 0) {
  return gHooks.utilityModule ? gHooks.utilityModule(code, value) : 0;
}

void ExchangeToolSide(int16_t op) {
  trOpInfo info;
  GetOpInfo(&info, op);
  const uint8_t side = info.get(OpInfoCommon::kToolSide);
  // Only the sides 0 and 1 are exchanged; another value has no opposite and stays.
  if (side > 1) return;
  info.set(OpInfoCommon::kToolSide, uint8_t(side ^ 1));
  SetOpInfo(op, info);
}

// The operation's stored path (kind, slot of op) opened for reading beside a new stored path of
// kind 2 that survives its close and will replace it. False (nothing open) when the operation
// has no such path or no index is left.
struct PathReplacement {
  int16_t kind = 0;
  int16_t key = -1;
  int16_t index = -1;
  CPath stored;
  CPath out;

  bool Open(int16_t op, int16_t pathKind) {
    kind = pathKind;
    // The path is found through the operation's data index, so this must run after
    // DupOpWithNewSlot has given the operation its slot.
    const int32_t k = OpSlotPathIndex(kind, GetOpDataIndex(op));
    if (k < 0 || !StoredPathExists(kind, int16_t(k))) return false;
    key = int16_t(k);
    if (!stored.open_ex(kind, key, false, 0, 0)) return false;
    index = ReserveFreePathIndex(2);
    if (index >= 0 && out.open_ex(2, index, false, 1, stored.type())) return true;
    stored.close();
    return false;
  }
  // The new path takes the stored path's place.
  void Commit() {
    // Both paths are closed before the old one is deleted and the new one moved to its kind and
    // key. Nothing may use stored or out after this.
    stored.close();
    out.close();
    DeleteStoredPath(kind, key);
    MoveStoredPath(2, index, kind, key);
  }
};

}  // namespace

void SetOpPathTransformHooks(const OpPathTransformHooks& hooks) { gHooks = hooks; }
const OpPathTransformHooks& GetOpPathTransformHooks() { return gHooks; }

// Negative and positive percentages of the same size undo each other: -50 gives 0.5 and 50 gives 1
// / (1 - 0.5) = 2. At 100 the denominator is 0, so the call returns false and leaves the factor
// unwritten.
bool ScaleFactorOf(double percent, double* factor) {
  if (percent < 0) {
    *factor = 1 + percent / 100;
    return true;
  }
  const double d = 1 - percent / 100;
  if (d < kLevelTolerance) return false;
  *factor = 1 / d;
  return true;
}

// Set first for one call per operation only, since it resets the tool set. The start mark depends
// on the modification bits as they are now, so callers must change those bits after the reversal,
// not before.
void ReversePathInto(int16_t op, CPath& source, CPath& target, bool first) {
  if (first) KeepOrDisposeOpToolSet(op);
  PathReverser reverser(target, ModBits(op) == 0);
  CFeature f;
  for (int32_t i = source.count() - 1; i >= 0; --i) {
    if (!source.get(i, f)) continue;
    reverser.Take(f);
  }
}

void ReverseStoredPath(int16_t op, int16_t kind) {
  PathReplacement r;
  if (!r.Open(op, kind)) return;
  ReversePathInto(op, r.stored, r.out, kind == kMainPathKind);
  r.Commit();
}

void ReverseOpPath(int16_t op) {
  if (op == 0) return;
  PushUndoState(kUndoOpPath);
  DupOpWithNewSlot(op);
  // A non-zero answer is remembered so that the module is called again for this operation once
  // both paths are replaced.
  const bool showing = UtilityModule(5) != 0;
  if (showing) UtilityModule(2);
  ReverseStoredPath(op, kMainPathKind);
  ReverseStoredPath(op, kSecondPathKind);
  if (showing) UtilityModule(0, op);
  ExchangeToolSide(op);
}

void ReverseOpPathByLevel(int16_t op) {
  if (op == 0) return;
  PushUndoState(kUndoOpPath);
  KeepOrDisposeOpToolSet(op);
  DupOpWithNewSlot(op);
  PathReplacement r;
  if (!r.Open(op, kMainPathKind)) return;
  CPath& stored = r.stored;
  CPath& output = r.out;
  CPath level, link;
  level.open(2, -1);
  link.open(2, -1);

  trOpInfo info;
  GetOpInfo(&info, op);
  const double h = info.get(OpInfoCommon::kClearance1);
  TPt3d prev{0, 0, 0};
  bool notFirst = false;
  int32_t linkCode = 10;

  // The level's reversal goes to the output, behind a link from the previous level's end when
  // there was one.
  auto flush = [&]() {
    // The level goes through a temporary path because the link in front of it needs the reversed
    // start point, which is known only after the reversal.
    CPath reversed;
    reversed.open(2, -1);
    ReversePathInto(op, level, reversed, false);
    TPt3d s, e;
    int32_t at = 0;
    if (reversed.first_point(&s, &at) && reversed.last_point(&e, &at)) {
      // The link climbs from the previous end to the clearance height, crosses there, and feeds
      // down to the new start. It reuses the code of the latest link read. The levels keep their
      // order; only the cutting inside each one is turned.
      if (notFirst) {
        AppendCTool(output, linkCode);
        AppendMove(output, kFeatRapid, prev, {prev.x, prev.y, h});
        AppendMove(output, kFeatRapid, {prev.x, prev.y, h}, {s.x, s.y, h});
        AppendMove(output, kFeatLine, {s.x, s.y, h}, s);
        AppendCTool(output, PathCode::kLinkEnd);
      }
      reversed.copy_to(output);
      prev = e;
    }
    level.clear();
    reversed.close();
  };

  CFeature f, lastMove, linkStart;
  bool inLink = false;
  for (int32_t i = 0, n = stored.count(); i < n; ++i) {
    if (!stored.get(i, f)) continue;
    if (IsCTool(f) && (CToolCode(f) == PathCode::kLinkBegin || CToolCode(f) == PathCode::kLinkBeginAlt)) {
      // lastMove still holds the last element before the link that is not a tool code, which the
      // level test at the link's end compares against.
      linkStart = lastMove;
      linkCode = CToolCode(f);
      inLink = true;
      link.append(f);
      continue;
    }
    if (IsCTool(f) && CToolCode(f) == PathCode::kLinkEnd) {
      // Equal heights mean the link stays within a level: from z -5 back to -5 its elements join
      // the level. Arriving at z -10 closes the level, and the stored link is discarded because
      // flush builds a new one.
      if (std::fabs(linkStart.start().z - lastMove.end().z) <= kLevelTolerance) {
        link.copy_to(level);
      } else {
        flush();
        notFirst = true;
      }
      link.clear();
      inLink = false;
      continue;
    }
    if (!IsCTool(f)) lastMove = f;
    (inLink ? link : level).append(f);
  }
  // The last level has no link behind it to trigger its output.
  flush();
  level.close();
  link.close();
  r.Commit();
  ExchangeToolSide(op);
}

void ScaleOpPath(int16_t op, const OpScaleRequest& request) {
  if (op == 0) return;
  double fx = 1, fy = 1, fz = 1;
  bool uniformXY = true, uniformAll = true;
  if (request.mode == 1) {
    if (!ScaleFactorOf(request.uniform, &fx)) return;
    fy = fz = fx;
  } else if (request.mode == 2) {
    if (!ScaleFactorOf(request.x, &fx) || !ScaleFactorOf(request.y, &fy) ||
        !ScaleFactorOf(request.z, &fz))
      return;
    // Equality is tested on the requested percentages. It decides whether arcs can stay arcs or
    // must be split, since unequal axes would turn a circle into an ellipse.
    uniformXY = std::fabs(request.x - request.y) <= kLevelTolerance;
    uniformAll = uniformXY && std::fabs(request.z - request.x) <= kLevelTolerance;
  } else {
    return;  // mode 0 and unknown modes change nothing
  }
  // Reached only with valid factors, so a refused percentage returns before the operation's slot
  // is touched.
  DupOpWithNewSlot(op);
  if (gHooks.ensureToolSet) gHooks.ensureToolSet(op);

  PathReplacement r;
  if (!r.Open(op, kMainPathKind)) return;
  CPath& stored = r.stored;
  CPath& scaled = r.out;
  trMatrix m;
  ScalingMatrix(m, TPt3d{fx, fy, fz});
  PathXform xf;
  InitPathXform(xf, m, true, false);

  std::vector<int32_t> toolAt;
  if (gHooks.toolFeatureIndices) gHooks.toolFeatureIndices(op, toolAt);
  std::map<int32_t, int32_t> remap;
  // -1 stays for a tool element that cannot be read from the stored path.
  for (int32_t at : toolAt) remap[at] = -1;

  trOpInfo info;
  GetOpInfo(&info, op);
  double tol = info.get(OpInfoCommon::kTolerance);
  // Written as a negation so that a NaN tolerance also falls back to the default.
  if (!(tol > 0)) tol = 10 * xAccuracy;
  FeatStepper::SegParams seg;
  seg.tol = tol;

  bool linking = false;
  // Splits a curve into pieces within the tolerance first and scales each piece afterwards, so the
  // tolerance applies to the unscaled shape.
  auto segmented = [&](const CFeature& f, bool fiveAxis) {
    std::unique_ptr<C3AxisSegFeatReader> r;
    if (fiveAxis)
      r = std::make_unique<C5AxisSegFeatReader>(f, seg);
    else
      r = std::make_unique<C3AxisSegFeatReader>(f, seg);
    CFeature s;
    for (r->reset(); !r->at_end(); r->next()) {
      r->current(s);
      scaled.append(PathXformFeature(xf, s));
    }
  };

  CFeature f;
  for (int32_t i = 0, n = stored.count(); i < n; ++i) {
    if (!stored.get(i, f)) continue;
    switch (f.type) {
      case kFeatCircle:
      case 44:  // ARC THREAD
        if (uniformXY) {
          // The radius is saved before the transform and set from that copy, so the result does
          // not depend on what the transform does to it. Radius 3 with factor 2 gives 6.
          const double r = f.u.std_feat.feat_type.acircle.radius;
          f.transform(m);
          f.u.std_feat.feat_type.acircle.radius = r * fx;
          scaled.append(f);
        } else {
          segmented(f, false);
        }
        break;
      case kFeatRapid:
      case kFeatRapidIJK: {
        const TPt3d s0 = f.start(), e0 = f.end();
        // Changes f in place; the heights needed below were saved beforehand in s0 and e0.
        PathXformFeature(xf, f);
        if (linking) {
          // The higher end of a link keeps its height: clearance levels do not scale.
          const double rise = e0.z - s0.z;
          TPt3d s = f.start(), e = f.end();
          // With a Z factor of 2, a climb from -1 to 10 becomes -2 to 10, and the descent from 10
          // to -1 becomes 10 to -2. A level rapid keeps both heights.
          if (rise > kLevelTolerance) {
            e.z = e0.z;
          } else {
            s.z = s0.z;
            if (std::fabs(rise) <= kLevelTolerance) e.z = e0.z;
          }
          f.set_start(s);
          f.set_end(e);
        }
        scaled.append(f);
        break;
      }
      case kFeatCTool:
        if (CToolCode(f) == PathCode::kLinkEnd) linking = false;
        if (CToolCode(f) == PathCode::kLinkBegin || CToolCode(f) == PathCode::kLinkBeginAlt)
          linking = true;
        scaled.append(f);
        break;
      case kFeatArc3D:
      case kFeatSpiral:
        // These curves need the same factor on all three axes, whereas a circle needs it only in X
        // and Y.
        if (uniformAll)
          scaled.append(PathXformFeature(xf, f));
        else
          segmented(f, false);
        break;
      case kFeatArcIJK:
      case kFeatSpiralIJK:
        if (uniformAll)
          scaled.append(PathXformFeature(xf, f));
        else
          segmented(f, true);
        break;
      default:
        scaled.append(PathXformFeature(xf, f));
        break;
    }
    auto it = remap.find(i);
    // A split curve yields several elements, and the old index then maps to the last of them.
    if (it != remap.end()) it->second = scaled.count() - 1;
  }
  // Must run before Commit, which closes the scaled path handed to the hook. The pairs are old and
  // new index, rising by old index.
  if (gHooks.remapToolSet && !remap.empty()) {
    std::vector<std::pair<int32_t, int32_t>> pairs(remap.begin(), remap.end());
    gHooks.remapToolSet(op, pairs, scaled);
  }
  r.Commit();
}

bool ReverseOpTileCommand(int16_t op) {
  if (op < 1 || op > kMaxOps || GetOpStatus(op) == 0) return false;
  if (GetOpTileFlags(op) == 0 && gHooks.selectOpTile) gHooks.selectOpTile(op);
  ReverseOpPath(op);
  // The bit is toggled, so a second reversal clears it again.
  if (TestOpInfoBit(op, OpInfoMill::kModReversed))
    ClearOpInfoBit(op, OpInfoMill::kModReversed);
  else
    SetOpInfoBit(op, OpInfoMill::kModReversed);
  if (gHooks.reversed) gHooks.reversed(op);
  if (gHooks.redrawOpTiles) gHooks.redrawOpTiles();
  return true;
}

bool ReverseOpByLevelTileCommand(int16_t op) {
  if (op < 1 || op > kMaxOps || GetOpStatus(op) == 0) return false;
  trOpInfo info;
  GetOpInfo(&info, op);
  // Only contour and pocket records of a mill, kinds 1 and 2, can be reversed by level.
  if (info.machineType() != 0 || (info.kind() != 1 && info.kind() != 2)) return false;
  // A group with both a solid list and a shape list has no levels of its own to reverse.
  if (GroupHasGeoList(op, 4) && GroupHasGeoList(op, 0)) return false;
  if (GetOpTileFlags(op) == 0 && gHooks.selectOpTile) gHooks.selectOpTile(op);
  ReverseOpPathByLevel(op);
  if (TestOpInfoBit(op, OpInfoMill::kModReordered))
    ClearOpInfoBit(op, OpInfoMill::kModReordered);
  else
    SetOpInfoBit(op, OpInfoMill::kModReordered);
  if (gHooks.reversed) gHooks.reversed(op);
  if (gHooks.redrawOpTiles) gHooks.redrawOpTiles();
  return true;
}

void ScaleSelectedOps(const OpScaleRequest& request) {
  // One undo state covers the whole batch, because ScaleOpPath pushes none. The reversals push
  // their own for each operation.
  PushUndoState(kUndoOpPath);
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (GetOpTileFlags(op) == 0) continue;
    ScaleOpPath(op, request);
    RebuildOpToolSet(op);
    SetOpInfoBit(op, OpInfoMill::kModScaled);
  }
}

void ReverseSelectedOps(int32_t variant) {
  // Silent mode and scripts skip the question; otherwise a refusal ends the command before
  // anything changes.
  if (!qvi_GetSilent() && !IsScript()) {
    char text[256];
    getlocalresstr(text, 911, 104);
    if (!Yes_No_Alert(text)) return;
  }
  const bool showing = UtilityModule(5) != 0;
  UtilityModule(2);
  int16_t firstReversed = 0;
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (GetOpTileFlags(op) == 0) continue;
    const bool reversed = variant == 1   ? ReverseOpTileCommand(op)
                          : variant == 2 ? ReverseOpByLevelTileCommand(op)
                                         : false;
    if (!reversed) continue;
    // The reversal may have kept or disposed of the utility tools, so they are checked again
    // against the new path.
    RebuildOpToolSet(op);
    if (firstReversed == 0) firstReversed = op;
  }
  if (showing && firstReversed != 0) UtilityModule(0, firstReversed);
}

OpScaleRequest ScaleRequestFromValues(int32_t perAxis, const double* values) {
  OpScaleRequest r;
  if (!values) return r;
  r.uniform = values[0];
  // Per-axis scaling reads three values from the array; uniform scaling reads only the first.
  if (perAxis != 0) {
    r.mode = 2;
    r.x = values[0];
    r.y = values[1];
    r.z = values[2];
  } else {
    r.mode = 1;
    r.x = r.y = r.z = values[0];
  }
  return r;
}

// Returns 0 even when the user declines or no operation is reversed.
int32_t qvi_DoOpReverseToolPath() {
  ReverseSelectedOps(1);
  return 0;
}

int32_t qvi_DoOpReverseToolPathHV() {
  ReverseSelectedOps(2);
  return 0;
}

int32_t qvi_DoOpScaleToolPath(int32_t perAxis, const double* values) {
  if (!values) return -1;
  ScaleSelectedOps(ScaleRequestFromValues(perAxis, values));
  return 0;
}
