/*
 * Builds the closed area that a lathe pass may cut from a contour, a tool and the operation
 * record. PrepareFinishRegion makes the stock region, has BuildFinishRegion make the contour's
 * region, and intersects the two. BuildFinishRegion extends, offsets and shifts an open shape, and
 * CloseFinishShape then closes it through the stock with specially marked features, so that later
 * steps can tell contour from closing. Direction 2 means that the tool runs on the contour: the
 * tip radius offset and the stock intersection are left out. Failure and abort show as empty
 * regions, so results must be tested through shapes().
 */
#include "toolpaths/lathefinish/finish_region.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_setters.h"
#include "document/opcreate/creation_state.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/leads/loop_leads.h"
#include "pathdata/loops/loop_removal.h"
#include "pathdata/pockets/pocket_engine_hooks.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/shapeops/contour_ends.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "services/alerts.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/shapes/tool_shape_paths.h"
#include "toolpaths/lathefinish/finish_buffer.h"
#include "toolpaths/lathefinish/finish_links.h"
#include "toolpaths/lathestock/lathe_regions.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "toolpaths/lathestock/swept_regions.h"
#include "toolpaths/pocket/path_overlaps.h"
#include "toolpaths/rounding/op_rounding.h"

namespace {
constexpr OpInfoField<uint8_t> kAllowanceKeepSign{437};
constexpr OpInfoField<uint8_t> kNoAllowanceLeads{438};
constexpr OpInfoField<int32_t> kContourMode{439};
constexpr OpInfoField<double> kToolAllowance{451};
constexpr OpInfoField<double> kYShift{459};
constexpr OpInfoField<double> kXShift{467};
constexpr OpInfoField<double> kIdOdLimit{475};
constexpr OpInfoField<int32_t> kLimitMode{483};
constexpr OpInfoField<uint8_t> kRapidLink{520};
constexpr OpInfoField<uint8_t> kOwnAllowanceFlag{522};
constexpr OpInfoField<double> kOwnAllowance{524};
constexpr OpInfoField<uint8_t> kExtendSwitch[4] = {{532}, {533}, {534}, {535}};
constexpr OpInfoField<double> kFaceAllowance{542};
constexpr OpInfoField<uint8_t> kHolderSwitch{720};

// Large enough to push the box sides and the closing lines far out from the part, so that the
// ID/OD limit alone is meant to trim the region.
constexpr double kStockMargin = 50000.0;
constexpr double kTangentTol = 5e-5;

// Shared by the whole file and replaced as a whole by SetFinishRegionHooks. Without wpStockBox the
// stock box stays at zero size.
FinishRegionHooks gHooks;

int32_t Kind(const trOpInfo& r) { return r.get(OpInfoCommon::kKind); }
int32_t IdOd(const trOpInfo& r) { return r.get(OpInfoCommon::kInsideOutside); }

// The stock comes from the in-process stock of the tool (own allowance), not from the box.
bool StockFromInProcess(const trOpInfo& r) {
  return r.get(kOwnAllowanceFlag) && !(Kind(r) == 1 && r.get(kLimitMode) == 2);
}

CFeature Closing(int32_t type, const TPt3d& a, const TPt3d& b) {
  CFeature f = MakeLatheMove(type, a, b);
  // Class 8 together with slot 1 and type 28 is the mark that IsClosingFeature looks for; the two
  // must change together.
  f.set_nibble(0, 8, false);
  f.ref()->slot = 1;
  f.ref()->type = 28;
  return f;
}

bool StartTangent(const CFeature& f, TPt3d& t) { return f.tangent_at(0.0, t); }

// The direction the approach test moves its short closing feature against (see CloseFinishShape).
TPt3d ScanCrossDirection(const std::vector<CFeature>& fs, int32_t q, int32_t direction) {
  const int32_t cross = 1 - IdOdAxis(q);
  bool seenClass0 = false;
  for (const CFeature& f : fs) {
    const bool motion = IsPathMotionType(f.type);
    // Once a contour motion (class 0) has been seen, features of other classes no longer count, so
    // a boundary piece after it cannot set the direction.
    if (seenClass0 && !(motion && f.nibble(0) == 0)) continue;
    if (motion && f.nibble(0) == 0) seenClass0 = true;
    if (f.type == kFeatCircle || f.type == kFeatArcThread) {
      const FeatCircle& c = f.u.std_feat.feat_type.acircle;
      TPt3d v{c.centre[0] - f.start().x, c.centre[1] - f.start().y, 0};
      const double len = std::hypot(v.x, v.y);
      // For an arc the answer is the unit vector from its start to its centre: start (10, 0) and
      // centre (10, -5) give (0, -1). An arc without a radius is passed over.
      if (len > 0) return TPt3d{v.x / len, v.y / len, 0};
      continue;
    }
    TPt3d t;
    if (motion && StartTangent(f, t) && std::fabs(AxisCoord(t, cross)) > kTangentTol) return t;
  }
  TPt3d v{0, 0, 0};
  SetAxisCoord(v, IdOdAxis(q), -IdOdSide(q));
  // No feature moves across, so the cutting direction along the ID/OD axis is turned by a quarter,
  // one way for direction 1 and the other way for the rest.
  return RotateVectorXY(v, direction == 1 ? -90.0 : 90.0, false);
}

// The short closing feature before the shape's first feature when that leaves straight towards
// the approach side; false when none is needed.
bool ShortApproach(const std::vector<CFeature>& fs, int32_t q, int32_t direction, CFeature& out) {
  if (fs.empty()) return false;
  const CFeature& f = fs.front();
  const int32_t t = f.type;
  if (t != kFeatLine && t != kFeatRapid && t != kFeatThread && t != kFeatLineIJK &&
      t != kFeatRapidIJK)
    return false;
  TPt3d tan;
  // Only a start heading straight for the approach side matters: the closing line arrives along
  // the same axis and would lie on top of the first feature.
  if (!StartTangent(f, tan) || std::fabs(AxisCoord(tan, IdOdAxis(q)) - IdOdSide(q)) > kTangentTol)
    return false;
  const TPt3d v = ScanCrossDirection(fs, q, direction);
  const int32_t cross = 1 - IdOdAxis(q);
  TPt3d s = f.start();
  // The small step sideways, opposite to the scanned direction, keeps the two lines apart: a
  // positive cross component puts the start 2 * xAccuracy lower.
  SetAxisCoord(s, cross, AxisCoord(s, cross) + (AxisCoord(v, cross) > 0 ? -2 : 2) * xAccuracy);
  out = Closing(kFeatLine, s, f.start());
  return true;
}

std::vector<CFeature> ShapeFeatures(CPathRgn& region, int32_t shape) {
  // Returns copies, so callers can reset the region and rebuild it from them. The shape index must
  // exist.
  std::vector<CFeature> out;
  const CPathShape& s = region.shapes()[size_t(shape)];
  CFeature f;
  for (int32_t i = s.first; i <= s.last; ++i)
    if (region.path()->get(i, f)) out.push_back(f);
  return out;
}

void SetRegionShape(CPathRgn& region, CPath& path, bool closed = true) {
  // The region is not reset here: callers do that first, which also sets its direction.
  region.begin_shape(closed, true);
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i)
    if (path.get(i, f)) region.add(f);
  region.end_shape();
}

bool HasMotion(CPath& p) {
  CFeature f;
  for (int32_t i = 0; i < p.count(); ++i)
    if (p.get(i, f) && IsPathMotionType(f.type)) return true;
  return false;
}

// Whether the path comes back to where it starts, so that a region may take it as a closed shape.
bool EndsMeet(CPath& p) {
  TPt3d a, b;
  // A path without a first or last point counts as open.
  return p.first_point(&a, nullptr) && p.last_point(&b, nullptr) && SamePoint2d(a, b);
}

// Every feature of the region becomes a boundary feature (move class 1): what the offset of the
// finish region made is where the allowance stops, never a contour to cut along.
void MarkAllAsBoundary(CPathRgn& region) {
  CPath* p = region.path();
  if (!p) return;
  CFeature f;
  for (int32_t i = 0; i < p->count(); ++i)
    if (p->get(i, f) && f.set_nibble(0, 1, false)) p->put(i, f);
}

// The operation's lead sizes: entry and exit extension lengths and arc radii.
bool HasLeadSizes(const trOpInfo& record, LeadSettings& leads) {
  const PocketEngineHooks& hooks = PocketEngineHooks::Get();
  // Without the hook there are no leads, and sizes within xAccuracy of zero count as absent.
  if (!hooks.leadSettings || !hooks.leadSettings(record, leads)) return false;
  for (double v : {leads.entry.extension, leads.entry.radius, leads.exit.extension,
                   leads.exit.radius})
    if (std::fabs(v) > xAccuracy) return true;
  return false;
}

// The first shape of the region rebuilt with the operation's entry lead before its first feature
// and its exit lead after its last one: entry extension, entry arc, the shape, exit arc, exit
// extension, as far as they exist.
void AddLeadExtensions(CPathRgn& region, const trOpInfo& record) {
  LeadSettings leads;
  if (region.shapes().empty() || !HasLeadSizes(record, leads)) return;
  // A copy, because the region is reset below while the closed flag and the feature range are
  // still needed.
  const CPathShape shape = region.shapes().front();
  CPath& path = *region.path();
  CFeature last;
  if (!path.get(shape.last, last)) return;
  const int32_t side = region.direction() != 1 ? 1 : 0;
  CFeature inArc, inExt, outArc, outExt, scratch[4];
  for (CFeature* f : {&inArc, &inExt, &outArc, &outExt, &scratch[0], &scratch[1], &scratch[2],
                      &scratch[3]})
    f->set_type(kFeatNothing);
  uint8_t clean = 1, usable = 1;
  // Both lead calls read the region's own path, so they and the copy of its features have to come
  // before the reset.
  BuildLoopLeads(shape.first, nullptr, path, side, leads, false, LeadWalls{}, clean, usable,
                 LoopLeadSlots{&inArc, nullptr, &inExt, nullptr, &scratch[0], nullptr});
  const TPt3d end = last.end();
  BuildLoopLeads(shape.last, &end, path, side, leads, false, LeadWalls{}, clean, usable,
                 LoopLeadSlots{nullptr, &outArc, nullptr, &outExt, nullptr, &scratch[1]});
  std::vector<CFeature> fs = ShapeFeatures(region, 0);
  const auto exists = [](const CFeature& f) { return f.type != kFeatNothing; };
  const int32_t d = region.direction();
  const bool closed = shape.closed != 0;
  region.reset(d, 0);
  region.begin_shape(closed, true);
  for (const CFeature* f : {&inExt, &inArc})
    if (exists(*f)) region.add(*f);
  for (const CFeature& f : fs) region.add(f);
  for (const CFeature* f : {&outArc, &outExt})
    if (exists(*f)) region.add(*f);
  region.end_shape();
}

bool HasHolderTip(int32_t tool) {
  const QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  // An unknown tool has no holder tip; the null test must stay ahead of the flag lookup.
  return t && HolderTipFlag(t);
}
}  // namespace

void SetFinishRegionHooks(const FinishRegionHooks& hooks) { gHooks = hooks; }

CBox3d FinishStockBox() {
  CBox3d box{TPt3d{0, 0, 0}, TPt3d{0, 0, 0}};
  const int16_t cs = int16_t(GetCurOpCS());
  CBox3d got;
  if (gHooks.wpStockBox && gHooks.wpStockBox(GetCSWorkpiece(cs), cs, got) && !got.IsEmpty())
    box = got;
  // The box starts at the spindle axis whatever the hook reported, since the turned profile lies
  // on one side of it.
  box.min.y = 0;
  return box;
}

// Lies outside the stock box on the approach side: a limit of 40 on side 1 gives 50040, and -10 on
// side -1 gives -50010.
double StockLimit(int32_t q) { return BoxIdOdLimit(q, FinishStockBox()) + IdOdSide(q) * kStockMargin; }

bool IsClosingFeature(const CFeature& f) {
  return f.nibble(0) == 8 && f.u.std_feat.ref.slot == 1 && f.u.std_feat.ref.type == 28;
}

void StockBoxRegion(CPathRgn& out, int32_t direction, const trOpInfo& record) {
  const int32_t q = IdOd(record);
  CBox3d b = FinishStockBox();
  const int32_t mode = record.get(kLimitMode);
  double f;
  // Kind 0 and limit mode 2 ignore the record's limit and end 500 beyond the stock box on the
  // approach side.
  if (Kind(record) == 0 || mode == 2)
    f = BoxIdOdLimit(q, b) + IdOdSide(q) * 500.0;
  else if (mode != 1)
    f = record.get(kIdOdLimit);
  else if (InfoUsesAutoClearance(record))
    f = IdOdSide(q) * PartClearanceDistance() + record.get(kIdOdLimit);
  else
    f = record.get(OpInfoCommon::kClearance0);
  b.max.x += kStockMargin;
  b.max.y += kStockMargin;
  b.min.x -= kStockMargin;
  b.min.y -= kStockMargin;
  // Has to follow the enlargement above, which would otherwise carry the limit away with the other
  // sides.
  SetBoxIdOdLimit(q, f, b);
  out.reset(direction != 0 ? 1 : 0, 0);
  // The box stands for the stock: its sides are boundary features, never cut along.
  out.add_box_shape(b, 1, true);
}

// Chains a line in from the stock limit, the shape, and two lines back to the start, then cleans
// the loop of overlaps. The output keeps the region's direction and stays empty when there is no
// shape to close.
void CloseFinishShape(CPathRgn& region, CPathRgn& out, const trOpInfo& record, int32_t direction) {
  out.reset(region.direction(), 0);
  if (region.shapes().empty()) return;
  std::vector<CFeature> fs = ShapeFeatures(region, 0);
  if (fs.empty()) return;
  const int32_t q = IdOd(record);
  const int32_t axis = IdOdAxis(q);

  CPath closed;
  if (!closed.open(2, -1)) return;
  {
    CFeature qFeat;
    const bool shortIn = ShortApproach(fs, q, direction, qFeat);
    const TPt3d pEnd = shortIn ? qFeat.start() : fs.front().start();
    TPt3d pStart = pEnd;
    // The closing starts at the stock limit, straight out along the ID/OD axis from the contour's
    // start or from the sidestep before it.
    SetAxisCoord(pStart, axis, StockLimit(q));
    closed.append(Closing(kFeatLine, pStart, pEnd));
    if (shortIn) closed.append(qFeat);
    for (const CFeature& f : fs) closed.append(f);

    // The departure: the same test on the shape reversed, the other way round.
    std::vector<CFeature> rev(fs.rbegin(), fs.rend());
    for (CFeature& f : rev) f.reverse();
    CFeature outFeat;
    // The reversed shape runs the other way round, so 0 and 1 change places while 2 stays.
    if (ShortApproach(rev, q, direction == 2 ? 2 : 1 - direction, outFeat)) {
      // The feature was built to arrive at the contour's end; reversed, it leaves from there and
      // can follow the contour.
      outFeat.reverse();
      closed.append(outFeat);
    }
    // The way back is a rapid only for kind 1 with contour mode 2 or 3, and only when the link
    // flags allow rapids.
    const bool rapid = Kind(record) == 1 &&
                       (record.get(kContourMode) == 2 || record.get(kContourMode) == 3) &&
                       !record.get(kOwnAllowanceFlag) && record.get(kRapidLink);
    const int32_t type = rapid ? kFeatRapid : kFeatLine;
    TPt3d first, last;
    closed.first_point(&first, nullptr);
    closed.last_point(&last, nullptr);
    TPt3d mid = last;
    // Out to the level of the first point, then across to it. In ID/OD and cross coordinates, a
    // first point (50040, 0) and a last point (10, -30) give the corner (50040, -30).
    SetAxisCoord(mid, axis, AxisCoord(first, axis));
    closed.append(Closing(type, last, mid));
    closed.append(Closing(type, mid, first));
  }

  CPath result;
  if (!result.open(2, -1)) return;
  if (direction == 2) {
    closed.copy_to(result);
  } else {
    OverlapOptions opt;
    opt.merge = axis;
    // The side to keep depends on where the tool approaches from. If that fails the opposite
    // choice is tried, after clearing what the first attempt may have left.
    opt.keep_outer = IdOdSide(q) > 0 ? 1 : 0;
    bool ok = ResolvePathOverlaps(closed, result, 0, region.direction(), 0.0001, opt);
    if (!ok) {
      result.clear();
      opt.keep_outer = 1 - opt.keep_outer;
      ok = ResolvePathOverlaps(closed, result, 0, region.direction(), 0.0001, opt);
    }
    // A resolved path without motion is as useless as a failure; plain loop removal on the
    // unresolved path is the last resort.
    if (!ok || !HasMotion(result)) {
      result.clear();
      RemovePathLoops(closed, result, true, false, false);
    } else {
      // Start the shape at its first closing feature after the first element.
      CFeature f;
      int32_t k = -1;
      for (int32_t i = 1; i < result.count() && k < 0; ++i)
        if (result.get(i, f) && IsClosingFeature(f)) k = i;
      if (k > 0) {
        CPath turned;
        if (turned.open(2, -1)) {
          // Turns the order without changing the loop: with six elements and k = 4 it becomes 4,
          // 5, 0, 1, 2, 3. A contour run that wrapped past the end is joined up, as
          // BuildFinishRegion reads its lead path in one stretch.
          result.copy_to(turned, k, -1);
          result.copy_to(turned, 0, k - 1);
          result = turned;
        }
      }
    }
  }
  SetRegionShape(out, result);
}

// Replaces the region by the area its first shape sweeps along the vector. If a work path cannot
// be opened the region stays as it was; if nothing is left after loop removal it ends up empty.
void ShiftRgn(CPathRgn& region, const TPt3d& vector, int32_t direction, const trOpInfo&) {
  if (region.shapes().empty()) return;
  CPath src, swept, clean;
  if (!src.open(2, -1) || !swept.open(2, -1) || !clean.open(2, -1)) return;
  for (const CFeature& f : ShapeFeatures(region, 0)) src.append(f);
  // The sweep covers both sides of the moving outline: the area the shape passes over.
  SweepPathAlongVector(src, vector, direction, swept);
  RemovePathLoops(swept, clean, true, false, false);
  const int32_t d = region.direction();
  region.reset(d, 0);
  if (clean.count() > 0) SetRegionShape(region, clean);
}

bool CheckFinishDirection(CPathRgn& region, int32_t opNumber) {
  if (region.shapes().empty()) return true;
  CPathShapeReader reader(region, 0);
  // Starts as the region's own direction, so a reader that leaves the value alone counts as
  // agreement.
  int dir = region.direction();
  reader.find_direction(dir);
  if (dir == region.direction()) return true;
  char before[256], after[256], number[24];
  getlocalresstr(before, 911, 35);
  getlocalresstr(after, 911, 36);
  std::snprintf(number, sizeof number, "%d", int(opNumber));
  // The user is told the operation number between two resource texts; BuildFinishRegion then
  // empties the region.
  OK_Alert(before, number, after);
  return false;
}

void BuildFinishRegion(CPathRgn& out, CPath& contour, CPath* leadPath, int32_t opNumber,
                       int32_t tool, int32_t direction, const trOpInfo& record) {
  const int32_t q = IdOd(record);
  const bool xPlus = IsOpCutXPlusAgreed(record, tool);
  const bool cutting = !IsNonCuttingTool(tool);
  const bool holderOff = record.get(kHolderSwitch) != 0;
  // The region's direction is the opposite of the cut direction: 0 gives 1, while 1 and 2 give 0.
  // G below has to follow the same rule.
  out.reset(direction == 0 ? 1 : 0, 0);

  CPath L;
  if (!L.open(2, -1)) return;
  // The rounding and the extensions work on this copy, so the caller's contour stays unchanged.
  contour.copy_to(L);
  // Outside corners of the contour rounded as the record asks (never with the tool on it).
  if (direction != 2 && HasMotion(L)) RoundOpPathCorners(record, direction, L);

  // The region is closed from the run-out ends along the ID/OD axis towards the approach side
  // (CloseFinishShape): the run-outs must leave the closing on the tool's side of the contour.
  TPt3d closing{0, 0, 0};
  SetAxisCoord(closing, IdOdAxis(q), IdOdSide(q));

  // Tool directions: the contour's ends run out along the tip edges. No run-out crosses the
  // spindle axis: the stock, and roughing, which shares the region, end there.
  TPt3d D{0, 0, 0};
  bool haveD = false;
  if (direction != 2 && !holderOff && HasHolderTip(tool))
    haveD = GetLTlDirection(tool, false, xPlus, D);
  if (cutting && direction != 2) {
    TipEdge t1, t2;
    if (GetLTlTipEdgeRecords(tool, true, xPlus, true, t1, t2)) {
      if (!haveD) {
        // Without a holder direction each tip edge is turned by its own value, the two in opposite
        // senses.
        if (t1.value > 0) t1.dir = RotateVectorXY(t1.dir, -t1.value, !t1.limited);
        if (t2.value > 0) t2.dir = RotateVectorXY(t2.dir, t2.value, !t2.limited);
      }
      // Edges with a positive cross product are replaced by one straight line through the tip,
      // keeping the first edge's length: (1, 0) and (0, 1) become about (0.71, -0.71) and (-0.71,
      // 0.71).
      if (t1.dir.x * t2.dir.y - t1.dir.y * t2.dir.x > xAccuracy) {
        const double len = std::hypot(t1.dir.x, t1.dir.y);
        TPt3d d{t1.dir.x - t2.dir.x, t1.dir.y - t2.dir.y, t1.dir.z - t2.dir.z};
        const double dl = std::hypot(d.x, d.y);
        if (dl > 0) d = TPt3d{d.x * len / dl, d.y * len / dl, d.z};
        t1.dir = d;
        t2.dir = TPt3d{-d.x, -d.y, -d.z};
      }
      // The holder switch turns off just this extension; the four switches below still act.
      if (!holderOff) {
        CPath ext;
        if (ext.open(2, -1)) {
          ExtendPathEnds(t1.dir, t2.dir, haveD ? &D : nullptr, direction, L, ext, true, &closing);
          L = ext;
        }
      }
    }
  }

  // Extension switches: a clear switch extends the contour across its direction.
  static const TPt3d kSwitchDir[4] = {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}};
  for (int k = 0; k < 4; ++k) {
    if (record.get(kExtendSwitch[k])) continue;
    const TPt3d& v = kSwitchDir[k];
    // The run-out is square to the switch direction, and its sense depends on the cut direction:
    // (0, 1) gives (-1, 0) for direction 0 and (1, 0) for direction 1. Each pass extends the
    // result of the one before.
    const TPt3d n = direction != 1 ? TPt3d{-v.y, v.x, 0} : TPt3d{v.y, -v.x, 0};
    CPath ext;
    if (!ext.open(2, -1)) break;
    ExtendPathEnds(n, TPt3d{-n.x, -n.y, 0}, nullptr, direction, L, ext, true, &closing);
    L = ext;
  }

  CPathRgn G;
  G.reset(direction == 0 ? 1 : 0, 0);
  if (!HasMotion(L)) return;
  // An open contour stays an open shape: taken as closed, the offsetter would close it by the
  // chord between its ends and offset that too. The region is closed through the stock later.
  SetRegionShape(G, L, EndsMeet(L));

  const double allowance = record.get(kToolAllowance);
  {
    CPathRgn off;
    if (cutting) {
      // Moves the outline from the contour to the tip centre plus allowance: radius 0.4 and
      // allowance 0.1 give 0.5. On the contour neither applies.
      const double dist = direction == 2 ? 0.0 : GetLTlTipRad(tool) + allowance;
      OffsetRgnByTool(G, off, tool, xPlus, direction, true, record.get(kAllowanceKeepSign) != 0,
                      dist);
    } else if (direction == 2) {
      OffsetRgnByTool(G, off, tool, xPlus, direction, true, record.get(kAllowanceKeepSign) != 0,
                      0.0);
    } else {
      LatheOpCutInfo info;
      SetLatheOpCutInfo(tool, record, info);
      // A non-cutting tool has no tip radius to offset by, so its whole form is swept along the
      // outline.
      SweepRgnWithFormTool(G, off, true, info, allowance);
    }
    G.swap(off);
  }
  if (G.shapes().empty()) return;

  // Face allowance of roughing records: the first point steps back across the face.
  if (Kind(record) == 1 && record.get(kFaceAllowance) > xAccuracy) {
    std::vector<CFeature> fs = ShapeFeatures(G, 0);
    if (!fs.empty()) {
      const int32_t c = 1 - IdOdAxis(q);
      const TPt3d first = fs.front().start(), last = fs.back().end();
      TPt3d s = first;
      const double a = record.get(kFaceAllowance);
      // The step goes away from the last point: with cross coordinates 10 at the start, 2 at the
      // end and an allowance of 0.5, the new start is at 10.5.
      SetAxisCoord(s, c, AxisCoord(first, c) + (AxisCoord(first, c) >= AxisCoord(last, c) ? a : -a));
      CFeature face = MakeLatheMove(kFeatLine, s, first);
      // Class 0 makes the added face count as contour, so it is not taken for a boundary.
      face.set_nibble(0, 0, false);
      const int32_t d = G.direction();
      G.reset(d, 0);
      G.begin_shape(true, true);
      G.add(face);
      for (const CFeature& f : fs) G.add(f);
      G.end_shape();
    }
  }

  // The lead path: the contour run of the closed shape.
  if (leadPath && leadPath->is_open()) {
    CPathRgn closed;
    // Closed here only to read the contour run. This happens before the axis shifts and the lead
    // extensions, so the lead path contains neither.
    CloseFinishShape(G, closed, record, direction);
    if (!closed.shapes().empty()) {
      std::vector<CFeature> fs = ShapeFeatures(closed, 0);
      size_t i = 0;
      while (i < fs.size() && (fs[i].nibble(0) < 0 ? false : (fs[i].nibble(0) & 0xD) != 0)) ++i;
      TPt3d lastPt;
      bool any = false;
      for (; i < fs.size(); ++i) {
        const int n = fs[i].nibble(0);
        // The mask lets classes 0 and 2 through, and negative values pass as well; the first
        // feature of another class ends the run.
        if (n >= 0 && (n & 0xD) != 0) break;
        leadPath->append(fs[i]);
        lastPt = fs[i].end();
        any = true;
      }
      if (any && record.get(kLimitMode) == 0) {
        TPt3d to = lastPt;
        // The lead path is drawn out to the limit plus the tip radius on the approach side: limit
        // 20, radius 0.4 and side 1 give 20.4.
        SetAxisCoord(to, IdOdAxis(q), IdOdSide(q) * GetLTlTipRad(tool) + record.get(kIdOdLimit));
        leadPath->append(MakeLatheMove(kFeatLine, lastPt, to));
      }
    }
  }

  // Axis shifts.
  const auto shiftDir = [&](double v) {
    if (v > 0 || direction == 2) return direction;
    // A shift the other way swaps cut directions 0 and 1 for the sweep; direction 2 stays.
    return 1 - direction;
  };
  const double ys = record.get(kYShift), xs = record.get(kXShift);
  if (std::fabs(ys) > xAccuracy) ShiftRgn(G, TPt3d{0, ys, 0}, shiftDir(ys), record);
  // A positive X shift moves the shape towards -X, unlike the Y shift, which keeps its sign.
  if (std::fabs(xs) > xAccuracy) ShiftRgn(G, TPt3d{-xs, 0, 0}, shiftDir(xs), record);

  if (Kind(record) == 0 && !record.get(kNoAllowanceLeads) && direction != 2)
    AddLeadExtensions(G, record);

  CloseFinishShape(G, out, record, direction);
  // A region that turned out the wrong way round is emptied, so the caller stops instead of
  // cutting with it.
  if (direction != 2 && !CheckFinishDirection(out, opNumber)) out.reset(out.direction(), 0);
}

void PrepareFinishRegion(CPath& contour, int32_t opNumber, int32_t tool, int32_t direction,
                         const trOpInfo& record, CPathRgn& finish, CPathRgn* allowance,
                         CPath* leadPath) {
  // The outputs are emptied first, so each early return below leaves empty regions and no old
  // result.
  finish.reset(1, 0);
  if (allowance) allowance->reset(1, 0);
  const bool s = IsOpCutXPlusAgreed(record, tool);
  const bool onContour = direction == 2;
  const bool fromStock = StockFromInProcess(record);

  CPathRgn S;
  if (fromStock) {
    // The in-process stock is used as it comes: the offset and sweeps below apply just to the box.
    S = GetLatheToolBoundaryRgn(tool, s);
  } else {
    StockBoxRegion(S, direction, record);
    const bool holderSweep = !record.get(kHolderSwitch) && HasHolderTip(tool);
    if (!IsNonCuttingTool(tool)) {
      if (!onContour) {
        CPathRgn off;
        // The box moves by the tip radius because the finish region is described by the tip centre
        // as well.
        OffsetRgn(S, off, direction, GetLTlTipRad(tool));
        S.swap(off);
      }
      if (holderSweep) {
        CPathRgn swept;
        SweepRgnByTipDirection(S, swept, tool, s, direction == 1, true);
        S.swap(swept);
      }
    } else if (onContour) {
      CPathRgn swept;
      SweepRgnByTipDirection(S, swept, tool, s, direction == 1, true);
      S.swap(swept);
    } else {
      LatheOpCutInfo info;
      SetLatheOpCutInfo(tool, record, info);
      CPathRgn swept;
      SweepRgnWithFormTool(S, swept, true, info, 0);
      // An empty sweep leaves no stock to intersect with, so both outputs stay empty.
      if (swept.shapes().empty()) return;
      S.swap(swept);
    }
  }

  CPathRgn F;
  BuildFinishRegion(F, contour, leadPath, opNumber, tool, direction, record);
  if (IsOpCreationAborted() || F.shapes().empty()) return;
  // On the contour the region is handed out without the stock intersection, and the allowance
  // region stays empty.
  if (onContour) {
    finish = F;
    return;
  }
  CPathRgn Q;
  // The intersection writes into its first argument; F is kept whole because the allowance step
  // needs it again.
  Q = F;
  if (!RgnIntersectRetry(Q, S)) return;
  if (IsOpCreationAborted()) return;
  if (allowance) {
    const double own = record.get(kOwnAllowance);
    // With box stock, or an own allowance of practically zero, there is nothing to offset and the
    // allowance region equals the finish region.
    if (!fromStock || std::fabs(own) < xAccuracy) {
      *allowance = Q;
    } else {
      // The second, slightly larger distance gives the offset another chance when the first one
      // yields nothing or cannot be intersected. If both fail the allowance stays empty, but the
      // finish region is still returned.
      for (double d : {own, own + 2 * xAccuracy}) {
        CPathRgn off;
        OffsetRgn(Q, off, direction, -d);
        if (off.shapes().empty()) continue;
        // Marked before the intersection, so the pieces that come from F keep their own classes
        // and remain contour.
        MarkAllAsBoundary(off);
        CPathRgn Fc;
        Fc = F;
        if (!RgnIntersectRetry(off, Fc)) continue;
        DropRgnIslands(off);
        *allowance = off;
        break;
      }
    }
  }
  finish = Q;
}
