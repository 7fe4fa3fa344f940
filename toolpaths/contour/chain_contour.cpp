#include "toolpaths/contour/chain_contour.h"
#include "toolpaths/solidsupport/op_projection.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "document/opcreate/creation_state.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/opcreate/process_geometry.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/offsets/offset_calls.h"
#include "pathdata/offsets/offset_loops.h"
#include "pathdata/offsets/path_offset.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/regions/selected_shapes.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "services/alerts.h"
#include "services/surface_warning.h"
#include "toolpaths/solidsupport/surface_services.h"
#include "toolpaths/contour/contour_fields.h"
#include "toolpaths/contour/contour_passes.h"
#include "toolpaths/contour/contour_profile.h"
#include "toolpaths/contour/contour_utils.h"
#include "toolpaths/facemill/face_sources.h"
#include "toolpaths/links/depth_passes.h"
#include "toolpaths/links/retract_links.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/links/tool_bracket.h"
#include "tools/keys/tool_info.h"

namespace OC = OpInfoContour;

namespace {

constexpr double kAngleTolerance = 2.6e-7;
constexpr double kDegreesPerRadian = 57.29577951308232;

struct TempPath {
  CPath p;
  TempPath() { p.open(2, -1); }
  ~TempPath() { p.close(); }
};

bool SamePoint(const TPt3d& a, const TPt3d& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

// The first and last motion features of a path; false when it has none. Read from both ends,
// so that a long chain is not read whole.
bool EndFeatures(CPath& path, CFeature& first, CFeature& last) {
  CFeature f;
  const int32_t n = path.count();
  int32_t i = 0;
  for (; i < n; ++i)
    if (path.get(i, f) && IsReaderMotion(f)) break;
  if (i >= n) return false;
  first = f;
  for (int32_t k = n - 1; k >= i; --k)
    if (path.get(k, f) && IsReaderMotion(f)) {
      last = f;
      return true;
    }
  return false;
}

// The cutter radius at height h: the tool's own shape when the part holds the tool object, else
// the cutting radius the operation services give.
double CutterRadiusAt(int32_t tool, double h) {
  return GetMTlType(tool) >= 0 ? GetMTlRadAtVal(tool, h) : GetMTlRad(tool);
}
double RadiusAtTip(int32_t tool) {
  return GetMTlType(tool) >= 0 ? GetMTlRadAtVal(tool, 0.0) : GetMTlRadAtZero(tool);
}

void MarkEmpty(int16_t op) {
  const int16_t slot = GetOpDataIndex(op);
  if (slot >= 0) {
    DeleteStoredPath(kOpPathToolpath, slot);
    DeleteStoredPath(kOpPathAlternate, slot);
  }
  SetOpStatus(op, 1);
}

// The clearance and retract rules of the links written for a record.
void SetLinkHeights(const trOpInfo& s, bool recordClearance) {
  const double clearance = s.get(OC::kClearanceHeight);
  SetClearanceZ(recordClearance ? clearance
                                : s.get(OC::kZTop) + clearance - s.get(OC::kZBottom) - s.get(OC::kCutDepth));
  SetRetractHeights(s.get(OC::kRetractHeight), 0);
  SetRetractMode(IsOpInfoRapidIn(s) ? 1 : 0);
}

// The (0, 0, -corner radius) of the operation CS carried into the path CS when they differ.
TPt3d TranslationVector(int32_t tool) {
  const int16_t opCS = int16_t(GetCurOpCS()), pathCS = int16_t(GetCurPathCS());
  if (opCS == pathCS) return TPt3d{0, 0, 0};
  TPt3d v{0, 0, -GetMTlCornerRad(tool)};
  return TransformVecCS(v, opCS, pathCS);
}

// Deletes op's toolpaths of kinds 0 and 6 and opens a new kind-0 path for writing.
bool OpenNewToolpath(int16_t op, CPath& out) {
  const int16_t slot = GetOpDataIndex(op);
  if (slot < 0) return false;
  DeleteStoredPath(kOpPathToolpath, slot);
  DeleteStoredPath(kOpPathAlternate, slot);
  return out.open_ex(kOpPathToolpath, slot, false, 1, 0);
}

// The end of every chain-route operation: no moves, status 1; otherwise the path stays the
// operation's toolpath and, unless the solids decide it later, its stored path, its region
// table by Z and (for linked depth cuts) its depth passes are made.
void FinishChainOp(int16_t op, CPath& path, bool solidBound, bool cutsLinked) {
  if (path.has_no_moves(false)) {
    path.close();
    MarkEmpty(op);
    return;
  }
  path.close();
  if (solidBound) return;
  RebuildOpPath(op);
  BuildOpZRegions(op);
  if (cutsLinked) ApplyDepthPasses(op);
}

void SetSide(trOpInfo& s, int32_t side) {
  s.set(OC::kSide, uint8_t(side));
  s.set(OC::kSideCode, int32_t(side == 0 ? 0 : side == 1 ? 1 : 2));
}

OffsetSettings ChainOffsetSettings(double distance, int32_t side, bool closed, const trOpInfo& s) {
  OffsetSettings o;
  o.distance = distance;
  o.side = side;
  // The corner byte asks for rounded outside corners: without it the offset sides are extended
  // to meet.
  o.sharpCorners = s.get(OC::kCorner) == 0 ? 1 : 0;
  o.closed = closed ? 1 : 0;
  o.defaultCornerClass = 1;
  o.filletRadius = 0;
  o.cornerThreshold = 0;
  o.smallFactor = 0.0002;
  o.useSourceTangents = 0;
  o.dropNonMotion = 1;
  return o;
}

// The chain's offset into out (empty) without the loops it makes where it crosses itself: a slot
// or a notch narrower than the cutter, a short edge or an inside corner sharper than the distance
// leaves a loop that runs nearer the chain than the distance, and a tool that followed it would
// cut into the wall. A cut that fails keeps the offset as it came and is logged.
void OffsetChain(CPath& chain, double distance, int32_t side, bool closed, const trOpInfo& s, CPath& out) {
  CPathReader reader(&chain);
  const OffsetLoopResult cut =
      OffsetPathRemovingLoopsWith(reader, out, ChainOffsetSettings(distance, side, closed, s), CIndexStamper());
  // A cut closed offset starts where the chain does when that part of it is kept, not at a
  // crossing the cut left, where the entry would come in against the neighbouring wall.
  if (cut == OffsetLoopResult::LoopsRemoved && closed) RotateToLowestSource(out);
}

// The depth passes of a pass path as the record asks: ramped with the ramp byte, else zig-zag.
bool BuildDepthPasses(int16_t op, trOpInfo& s, int32_t tool, int32_t& side, CPath& P, bool& reversed,
                      bool closed, int32_t n, bool depthLink, double d, double overlap) {
  const int32_t before = side;
  if (s.get(OC::kRamp) != 0)
    BuildRampedDepthPasses(op, s, tool, side, P, reversed, closed, n, s.get(OC::kOneDirection) != 0,
                           depthLink, d, overlap);
  else
    BuildZigZagDepthPasses(op, s, tool, side, P, reversed, closed, n, depthLink, d, overlap);
  return side != before;
}

}  // namespace

// ---- Neighbouring services -----------------------------------------------------------------------

int16_t CheckContourFaces(trOpInfo& info, int16_t op, int32_t tool) { return ProjectOpOnSolids(info, op, tool); }
int16_t CheckOpPaths(const std::vector<int16_t>&) { return 0; }
void DrawPathImmediately(CPath&, int16_t) {}
void OrientByRecord(const trOpInfo&, int32_t, CPath&) {}
void SideCutConvert(const TiltVectors&, bool, int32_t, CPath&) {}
void ApplyRotaryStep(trOpInfo&, const TPt3d&) {}
bool IsContourProfileDefined(const trOpInfo&) {
  GeoRef marker;
  return GetProfileMarkerGeo(marker);
}

// ---- Runs of a chain -----------------------------------------------------------------------------

void CollectUnmarkedRuns(CPath& chain, CPath& out, ChainRunTable& runs) {
  runs.clear();
  const int32_t n = chain.count();
  CFeature f;
  int32_t i = 0;
  while (i < n) {
    while (i < n && chain.get(i, f) && FeatureIsMarked(f)) ++i;
    if (i >= n) break;
    ChainRun run{out.count(), -1, i, -1};
    while (i < n && chain.get(i, f) && !FeatureIsMarked(f)) {
      out.append(f);
      ++i;
    }
    run.runLast = out.count() - 1;
    run.srcLast = i - 1;
    runs.push_back(run);
  }
}

int32_t SplitChainAtMarks(CPath& chain, CPath& out, ChainRunTable& runs) {
  const int32_t n = chain.count();
  CFeature f;
  int32_t marked = -1;
  for (int32_t i = 0; i < n; ++i)
    if (chain.get(i, f) && FeatureIsMarked(f)) {
      marked = i;
      break;
    }
  if (marked < 0) return 0;
  if (marked == n - 1) return 0;  // the last feature, with nothing after it
  CollectUnmarkedRuns(chain, out, runs);
  return 1;
}

// ---- Chain tests and rewrites --------------------------------------------------------------------

bool IsSmoothlyClosed(CPath& path) {
  CFeature first, last;
  if (!EndFeatures(path, first, last)) return false;
  if (!SamePoint(first.start(), last.end(), xAccuracy)) return false;
  const GeoRef a = first.u.std_feat.ref, b = last.u.std_feat.ref;
  if (a.slot >= 0 && a == b) return true;
  TPt3d t0, t1;
  if (!first.deriv_at(0.0, t0) || !last.deriv_at(1.0, t1)) return false;
  return IsSameDirection2D(t1, t0, kAngleTolerance);
}

bool IsSmoothlyClosed(CLoopReader& reader) {
  TempPath copy;
  CFeature f;
  for (; !reader.at_end(); reader.next()) copy.p.append(reader.current(f));
  return IsSmoothlyClosed(copy.p);
}

void TrimUnmarkedEnds(CPath& path) {
  const int32_t n = path.count();
  CFeature f;
  int32_t first = 0, last = n - 1;
  while (first < n && path.get(first, f) && f.u.std_feat.state == 2) ++first;
  while (last >= first && path.get(last, f) && f.u.std_feat.state == 2) --last;
  if (first == 0 && last == n - 1) return;
  TempPath kept;
  if (first <= last) path.copy_to(kept.p, first, last);
  path.clear();
  kept.p.copy_to(path);
}

void RewriteThroughShapeWriter(CPath& path, CPath& out) {
  TempPath shaped;
  OffsetSettings zero;
  zero.distance = 0;
  zero.sharpCorners = 1;
  zero.closed = 0;
  CPathReader reader(&path);
  StampPathCopy(reader, shaped.p, zero, true);
  PathBuffer buffer(&out, 1, xAccuracy, kAngleTolerance * kDegreesPerRadian);
  CFeature f;
  for (int32_t i = 0; i < shaped.p.count(); ++i)
    if (shaped.p.get(i, f)) buffer.add(f);
}

TiltVectors ComputeTiltVectors(int32_t tool) {
  TiltVectors t;
  TPt3d axis{0, 0, 1};
  TransformVecCS(axis, int16_t(GetCurOpCS()), int16_t(GetCurPathCS()));
  const double len = std::hypot(axis.x, axis.y);
  const TPt3d u = len < 1e-15 ? TPt3d{1, 0, 0} : TPt3d{axis.x / len, axis.y / len, 0};
  t.minus = TPt3d{-u.x, -u.y, 0};
  t.plus = u;
  const double draft = GetMTlDraftAngle(tool);
  if (draft > 5e-5) {
    const double a = draft / kDegreesPerRadian;
    auto turn = [](const TPt3d& v, double ang) {
      return TPt3d{v.x * std::cos(ang) - v.y * std::sin(ang), v.x * std::sin(ang) + v.y * std::cos(ang), 0};
    };
    t.minus = turn(t.minus, -a);
    t.plus = turn(t.plus, a);
  }
  const double r = RadiusAtTip(tool);
  if (r >= xAccuracy) {
    t.width = TPt3d{-u.y * 2 * r, u.x * 2 * r, 0};
    t.hasWidth = true;
  }
  return t;
}

void ReportTiltedToolError(int16_t op) {
  char first[256] = {}, last[256] = {}, number[16];
  getlocalresstr(first, 911, 35);
  getlocalresstr(last, 911, 39);
  std::snprintf(number, sizeof number, "%d", int(op));
  OK_Alert(first, number, last);
}

// ---- Profile levels ------------------------------------------------------------------------------

namespace {

// The levels of a profile-mode contour: the chain cut once per level, each level offset by the
// profile's offset at its height, joined onto R. False when there is no profile to follow.
bool BuildProfileLevels(int16_t op, trOpInfo& S, int32_t tool, CPath& chain, double chainZ,
                        int32_t side, bool drawAtOnce, CPath& R) {
  const int32_t mode = S.get(OC::kMode);
  const bool sameCS = GetCurOpCS() == GetCurPathCS();
  const bool fromProfile = S.get(OC::kLevelsFromProfile) != 0;
  TempPath Q;
  if (mode == 1) {
    // The profile curve is measured from the chain's own height; it sets Z top and Z bottom.
    if (!BuildContourProfilePath(tool, S, chainZ, Q.p)) return false;
  } else if (!BuildTaperProfilePath(tool, S, S.get(OC::kZTop), true, Q.p)) {
    return false;
  }
  if (Q.p.has_no_moves(false)) return false;

  const bool topDown = S.get(OC::kTopDown) != 0;
  const bool oneDirection = S.get(OC::kOneDirection) != 0;
  S.set(OC::kXYOffset, 0.0);
  SetClearanceZ(S.get(OC::kClearanceHeight));
  double retract = S.get(OC::kRetractHeight);
  if (!topDown) retract -= S.get(OC::kZTop) - S.get(OC::kZBottom);
  SetRetractHeights(retract, 0);
  SetRetractMode(IsOpInfoRapidIn(S) ? 1 : 0);

  // Levels taken from the profile end when it has none left; the count only bounds them.
  int32_t n = 32000;
  if (!fromProfile) {
    S.set(OC::kDepthStep, S.get(OC::kProfileStep));
    n = CalcNumCuts(S, 0);
    if (mode == 1) {
      // The profile curve's top is a level of its own.
      S.set(OC::kZTop, S.get(OC::kZTop) + S.get(OC::kCutDepth));
      ++n;
    }
  }
  S.set(OC::kDepthCuts, uint16_t(1));
  SetOpInfo(op, S);

  const double tipRadius = RadiusAtTip(tool);
  const bool depthLink = S.get(OC::kDepthLink) != 0;
  double prevShift = 0, prevE = 0;
  // The height the walk starts from: the distance to it is the first level's step.
  double prevT = topDown ? S.get(OC::kZTop) : S.get(OC::kZBottom);
  int32_t levelSide = side;
  for (int32_t i = 0; i < n; ++i) {
    double t, E, u;
    if (fromProfile) {
      if (!NextProfileLevel(tool, Q.p, i == 0, topDown, S, E)) break;
      t = S.get(OC::kZBottom);
      S.set(OC::kCutDepth, S.get(OC::kZTop) - t);
      u = std::fabs(t - prevT);
    } else {
      const double d = S.get(OC::kCutDepth);
      if (topDown) {
        if (i == 0) S.set(OC::kZTop, S.get(OC::kZTop) - S.get(OC::kTopShift));
        t = S.get(OC::kZTop) - d;
        S.set(OC::kZBottom, t);
      } else {
        t = S.get(OC::kZBottom);
        S.set(OC::kZTop, t + d);
      }
      E = ProfileValueAtZ(0, t, Q.p);
      u = d;
    }
    prevT = t;
    E += tipRadius;
    const double d = S.get(OC::kCutDepth);
    const double zShift = t - chainZ;
    const bool same = i > 0 && std::fabs(zShift - prevShift) <= 1e-8 && std::fabs(E - prevE) <= 1e-8;
    if (!(same && oneDirection)) {
      TempPath P;
      chain.copy_translated_to(P.p, TPt3d{0, 0, zShift});
      levelSide = side;
      if (!oneDirection && (i % 2) == 1) {
        P.p.reverse();
        levelSide = SwapSide(side);
      }
      if (side != 2) {
        const bool closed = IsSmoothlyClosed(P.p);
        TempPath offset, level;
        OffsetChain(P.p, E, levelSide, closed, S, offset.p);
        if (!closed) TrimUnmarkedEnds(offset.p);
        WriteContourEntry(op, S, tool, levelSide, offset.p, level.p, nullptr, false);
        TempPath rewritten;
        RewriteThroughShapeWriter(offset.p, rewritten.p);
        rewritten.p.copy_to(level.p);
        WriteContourExit(S, levelSide, rewritten.p, level.p, nullptr);
        P.p.clear();
        level.p.copy_to(P.p);
      }
      if (drawAtOnce) DrawPathImmediately(P.p, GetOpCS(op));
      if (i == 0) {
        if (side == 2) AppendCToolMarker(R, EndEntryCT);
        P.p.copy_to(R);
      } else {
        JumpToPath(R, P.p, ProfileLinkMode(depthLink, fromProfile, E - prevE, d), false);
      }
      prevShift = zShift;
      prevE = E;
    }
    if (topDown) {
      S.set(OC::kZTop, S.get(OC::kZBottom));
      if (sameCS) {
        retract -= d;
        SetRetractHeights(retract, 0);
      }
    } else {
      S.set(OC::kZBottom, S.get(OC::kZTop));
      if (sameCS) {
        retract += i == 0 ? 2 * u : u;
        SetRetractHeights(retract, 0);
      }
    }
  }
  return true;
}

}  // namespace

// ---- One chain -----------------------------------------------------------------------------------

int16_t BuildChainContourOp(int16_t p, CPath& chain, int32_t side, bool solidBound,
                            bool drawAtOnce, bool splitRun, const trShapeRec* selected) {
  const int16_t opCS = int16_t(GetCurOpCS()), pathCS = int16_t(GetCurPathCS());
  const bool sameCS = opCS == pathCS;
  const int32_t tool = GetProcessTool(p);
  CProcGeoID ref;
  if (selected) {
    ref.kind = 1;
    ref.geo = selected->firstGeo;
  }
  const int16_t op = NewOpFromProcess(p, ref);
  if (op == 0) return 0;
  RefreshOpDisplay(op);
  if (chain.has_no_moves(false)) {
    MarkEmpty(op);
    return op;
  }

  bool closed = IsSmoothlyClosed(chain);
  if (!splitRun && selected) {
    const TPt3d a{selected->startPt[0], selected->startPt[1], selected->startPt[2]};
    const TPt3d b{selected->endPt[0], selected->endPt[1], selected->endPt[2]};
    closed = selected->firstGeo == selected->lastGeo && SamePoint(a, b, xAccuracy);
  }

  TPt3d start;
  chain.first_point(&start, nullptr);
  const double chainZ = start.z;
  TransformPosCS(start, pathCS, opCS, true);

  CPath R;
  if (!OpenNewToolpath(op, R)) {
    SetOpStatus(op, 1);
    return op;
  }
  trOpInfo S;
  GetOpInfo(&S, op);
  SetSide(S, side);
  SetOpInfo(op, S);

  RetractSettingsSaver keep;
  const TPt3d shift = TranslationVector(tool);
  const int32_t mode = S.get(OC::kMode);
  const bool oneDirection = S.get(OC::kOneDirection) != 0;
  const bool ramp = S.get(OC::kRamp) != 0;
  // The depth cuts in effect (the stored count while the several-depths byte is set): the depth
  // repeat step reads the record the same way.
  const int32_t n = S.GetNumCuts(nullptr);
  const double d = S.get(OC::kCutDepth);
  const bool cutsLinked = n >= 2 && !solidBound;

  if (mode == 0 || (mode == 1 && !IsContourProfileDefined(S))) {
    bool sideCut = false;
    TiltVectors tilt;
    if (!sameCS) {
      tilt = ComputeTiltVectors(tool);
      TPt3d axis{0, 0, 1};
      TransformVecCS(axis, opCS, pathCS);
      sideCut = std::fabs(axis.z) < 5e-5;
      if (tilt.hasWidth && !sideCut) {
        R.close();
        ReportTiltedToolError(op);
        MarkEmpty(op);
        return op;
      }
    }
    SetLinkHeights(S, sideCut || cutsLinked);

    TempPath P;
    const double zShift = S.get(OC::kZTop) - d - S.get(OC::kTopShift) - chainZ;
    chain.copy_translated_to(P.p, TPt3d{shift.x, shift.y, zShift});
    bool reversed = false;
    if (side == 2) {
      AppendCToolMarker(R, EndEntryCT);
      if (ramp || !oneDirection) {
        int32_t s2 = 2;
        BuildDepthPasses(op, S, tool, s2, P.p, reversed, IsSmoothlyClosed(P.p), n,
                         S.get(OC::kDepthLink) != 0, d, S.get(OC::kOverlap));
        S.set(OC::kDepthCuts, uint16_t(1));
        S.set(OC::kOverlap, 0.0);
        S.set(OC::kSpringPasses, int16_t(0));
        SetOpInfo(op, S);
      }
      P.p.copy_to(R);
      if (IsProcessRotaryPositioned(S)) {
        ApplyRotaryStep(S, start);
        SetOpInfo(op, S);
      }
    } else {
      const double radius = sameCS ? CutterRadiusAt(tool, n * d) : GetMTlCornerRad(tool);
      const double distance = S.get(OC::kXYOffset) + radius;
      TempPath offset;
      OffsetChain(P.p, distance, side, closed, S, offset.p);
      if (!closed) TrimUnmarkedEnds(offset.p);
      P.p.clear();
      RewriteThroughShapeWriter(offset.p, P.p);
      if (sideCut) SideCutConvert(tilt, tilt.hasWidth, side, P.p);
      int32_t passSide = side;
      if (ramp || !oneDirection) {
        BuildDepthPasses(op, S, tool, passSide, P.p, reversed, closed, n, S.get(OC::kDepthLink) != 0,
                         d, S.get(OC::kOverlap));
        // The levels are in the path now: the depth repeat must not add them again.
        S.set(OC::kDepthCuts, uint16_t(1));
        SetOpInfo(op, S);
      }
      WriteContourEntry(op, S, tool, side, P.p, R, nullptr, false);
      P.p.copy_to(R);
      if (IsProcessRotaryPositioned(S)) {
        ApplyRotaryStep(S, start);
        SetOpInfo(op, S);
      }
      WriteContourExit(S, passSide, P.p, R, nullptr);
    }
    if (drawAtOnce) DrawPathImmediately(R, GetOpCS(op));
  } else {
    if (!sameCS && side != 2 && RadiusAtTip(tool) > xAccuracy) {
      R.close();
      ReportTiltedToolError(op);
      MarkEmpty(op);
      return op;
    }
    if (!BuildProfileLevels(op, S, tool, chain, chainZ, side, drawAtOnce, R)) {
      R.close();
      MarkEmpty(op);
      return op;
    }
  }
  FinishChainOp(op, R, solidBound, cutsLinked);
  return op;
}

// ---- Several chains ------------------------------------------------------------------------------

namespace {

// The chains of the process geometry, each as its runs (the whole chain when it has no marks).
std::vector<std::unique_ptr<TempPath>> ChainRuns(CProcGeo& geo, int32_t chain) {
  std::vector<std::unique_ptr<TempPath>> out;
  TempPath whole, runs;
  geo.GetPath(chain, whole.p);
  ChainRunTable table;
  if (SplitChainAtMarks(whole.p, runs.p, table)) {
    for (const ChainRun& r : table) {
      out.push_back(std::make_unique<TempPath>());
      runs.p.copy_to(out.back()->p, r.runFirst, r.runLast);
    }
  } else {
    out.push_back(std::make_unique<TempPath>());
    whole.p.copy_to(out.back()->p);
  }
  return out;
}

// The run copied to its depth: its own first point's Z is the chain Z.
void PlaceRun(CPath& run, CPath& out, const trOpInfo& s, const TPt3d& shift, double extraDown) {
  TPt3d first;
  const double chainZ = run.first_point(&first, nullptr) ? first.z : 0.0;
  const double zShift =
      s.get(OC::kZTop) - s.get(OC::kCutDepth) - s.get(OC::kTopShift) - chainZ - extraDown;
  out.clear();
  run.copy_translated_to(out, TPt3d{shift.x, shift.y, zShift});
}

// A new operation of process p, shown, with a new empty toolpath open as S. False when none was
// made (op 0) or its path cannot be opened (op kept with status 1).
bool NewOpWithToolpath(int16_t p, int16_t& op, CPath& S) {
  op = NewOpFromProcess(p, CProcGeoID{});
  if (op == 0) return false;
  RefreshOpDisplay(op);
  if (OpenNewToolpath(op, S)) return true;
  SetOpStatus(op, 1);
  return false;
}

// The first piece of an operation's path follows EndEntryCT; later ones are jumped to.
void AddPiece(CPath& S, CPath& piece) {
  if (S.count() == 0) {
    AppendCToolMarker(S, EndEntryCT);
    piece.copy_to(S);
  } else {
    JumpToPath(S, piece, 0, true);
  }
}

}  // namespace

void BuildMultiChainContourOps(int16_t p, bool solidBound, bool drawAtOnce,
                               std::vector<int16_t>& out) {
  std::shared_ptr<CProcGeo> geo, secondary;
  MakeProcessProcGeo(p, geo, secondary);
  const int32_t chains = geo->GetCount();
  const int32_t tool = GetProcessTool(p);
  const bool sameCS = GetCurOpCS() == GetCurPathCS();
  const TPt3d shift = TranslationVector(tool);
  RetractSettingsSaver keep;
  trOpInfo process;
  GetProcessOpInfo(&process, p);

  if (process.get(OC::kOpPerChain) != 0) {
    for (int32_t j = 0; j < chains; ++j) {
      int16_t op = 0;
      CPath S;
      if (!NewOpWithToolpath(p, op, S)) {
        if (op == 0) return;
        out.push_back(op);
        continue;
      }
      trOpInfo s;
      GetOpInfo(&s, op);
      SetSide(s, 2);
      const int32_t n = s.GetNumCuts(nullptr);
      const bool oneDirection = s.get(OC::kOneDirection) != 0;
      const bool depthLink = s.get(OC::kDepthLink) != 0;
      const double d = s.get(OC::kCutDepth), overlap = s.get(OC::kOverlap);
      const bool passes = s.get(OC::kRamp) != 0 || !oneDirection;
      if (passes) {
        s.set(OC::kDepthCuts, uint16_t(1));
        s.set(OC::kOverlap, 0.0);
        s.set(OC::kSpringPasses, int16_t(0));
      }
      SetOpInfo(op, s);
      const bool depthLinked = s.GetNumCuts(nullptr) >= 2 && !solidBound;
      SetLinkHeights(s, !sameCS || depthLinked);
      for (auto& run : ChainRuns(*geo, j)) {
        TempPath C;
        PlaceRun(run->p, C.p, s, shift, 0.0);
        if (passes) {
          int32_t side = 2;
          bool reversed = false;
          BuildDepthPasses(op, s, tool, side, C.p, reversed, IsSmoothlyClosed(C.p), n, depthLink, d,
                           overlap);
        }
        AddPiece(S, C.p);
        if (drawAtOnce) DrawPathImmediately(S, GetOpCS(op));
      }
      FinishChainOp(op, S, solidBound, depthLinked);
      out.push_back(op);
    }
    return;
  }

  int16_t op = 0;
  CPath S;
  if (!NewOpWithToolpath(p, op, S)) {
    if (op != 0) out.push_back(op);
    return;
  }
  trOpInfo s;
  GetOpInfo(&s, op);
  s.set(OC::kDepthLink, uint8_t(0));
  s.set(OC::kProfileFlag, uint8_t(0));
  SetSide(s, 2);
  int32_t n = s.GetNumCuts(nullptr);
  const double d = s.get(OC::kCutDepth);
  const bool ramp = s.get(OC::kRamp) != 0;
  const bool oneDirection = s.get(OC::kOneDirection) != 0;
  if (ramp || !oneDirection) s.set(OC::kDepthCuts, uint16_t(1));
  else n = 1;  // the depth repeat step cuts the levels
  SetOpInfo(op, s);
  const bool depthLinked = s.GetNumCuts(nullptr) >= 2 && !solidBound;
  SetLinkHeights(s, !sameCS || depthLinked);
  std::vector<std::vector<std::unique_ptr<TempPath>>> runs;
  for (int32_t j = 0; j < chains; ++j) runs.push_back(ChainRuns(*geo, j));
  const int32_t levels = n + (ramp ? 1 : 0);
  for (int32_t i = 0; i < levels; ++i) {
    const double down = (i - (i == n ? 1 : 0)) * d;
    for (auto& chain : runs) {
      for (auto& run : chain) {
        TempPath C;
        PlaceRun(run->p, C.p, s, shift, down);
        if (!oneDirection && i % 2 == 1) C.p.reverse();
        if (ramp && i < n) {
          TPt3d first;
          if (C.p.first_point(&first, nullptr)) RampPathZ(C.p, first.z + d, d);
        }
        AddPiece(S, C.p);
        if (drawAtOnce) DrawPathImmediately(S, GetOpCS(op));
      }
    }
  }
  FinishChainOp(op, S, solidBound, depthLinked);
  out.push_back(op);
}

// ---- The chain route -----------------------------------------------------------------------------

void CreateChainContourOps(int16_t p, std::vector<int16_t>& slots) {
  trOpInfo W, B;
  GetProcessOpInfo(&W, p);
  B = W;
  std::shared_ptr<CProcGeo> geo, secondary;
  MakeProcessProcGeo(p, geo, secondary);
  const int32_t shapes = geo->GetCount();
  const bool solidBound = W.get(OC::kCheckSolids) != 0 && HasSolidSelection() && shapes > 0;
  const bool sameCS = GetCurOpCS() == GetCurPathCS();
  // Every process takes its geometry from the current selection until stored selection sets
  // exist, so with equal systems the paths are drawn when the operations are listed.
  const bool fromCurrentSelection = true;
  const bool drawAtOnce = sameCS ? !(solidBound || fromCurrentSelection) : !solidBound;

  slots.clear();
  W.set(OC::kSpringExpanded, uint8_t(0));
  if (W.get(OC::kMode) != 0 && W.get(OC::kOneDirection) == 0) W.set(OC::kProfileFlag, uint8_t(0));
  SetProcessOpInfo(p, W);

  if (shapes >= 2) {
    std::vector<int16_t> ops;
    BuildMultiChainContourOps(p, solidBound, drawAtOnce, ops);
    for (int16_t op : ops) AddOpSlotToList(op, slots);
  } else {
    auto* holder = dynamic_cast<CSelShapesProcGeo*>(geo.get());
    const int32_t side = shapes > 0 && holder ? holder->GetSide(0) : 2;
    trShapeRec selectedRec;
    const trShapeRec* selected = shapes == 1 && holder && holder->record(0, selectedRec) ? &selectedRec : nullptr;
    TempPath chain, runPath;
    if (shapes > 0) geo->GetPath(0, chain.p);
    ChainRunTable table;
    const bool split = SplitChainAtMarks(chain.p, runPath.p, table) != 0;
    if (!split) table.assign(1, ChainRun{0, chain.p.count() - 1, 0, chain.p.count() - 1});
    CPath& source = split ? runPath.p : chain.p;
    for (const ChainRun& r : table) {
      TempPath run;
      if (r.runLast >= r.runFirst) source.copy_to(run.p, r.runFirst, r.runLast);
      OrientByRecord(W, side, run.p);
      const int16_t k = W.get(OC::kXYPasses);
      for (int32_t j = 0; j <= k; ++j) {
        trOpInfo P = W;
        P.set(OC::kXYOffset, (k - j) * W.get(OC::kXYPassStep) + W.get(OC::kXYOffset));
        if (j < k) P.set(OC::kSpringPasses, int16_t(0));
        SetProcessOpInfo(p, P);
        const int16_t op = BuildChainContourOp(p, run.p, side, solidBound, drawAtOnce, split,
                                               split ? nullptr : selected);
        SetProcessOpInfo(p, W);
        if (op != 0) AddOpSlotToList(op, slots);
      }
    }
  }

  std::vector<int16_t> ops;
  OpSlotsToOpList(slots, ops);
  // The process record comes back as it was, with the tool side of the first operation made.
  if (!ops.empty()) {
    const uint8_t toolSide = GetOpToolSide(ops.front());
    W.set(OC::kSide, toolSide);
    B.set(OC::kSide, toolSide);
  }
  SetProcessOpInfo(p, B);

  if (!ops.empty() && solidBound && !IsOpCreationAborted()) {
    RebuildOpPath(ops);
    if (IsToolpathCoreLoaded()) {
      for (int16_t op : ops) {
        if (IsOpCreationAborted()) break;
        if (GetOpStoredStatus(op) == 0) continue;
        const int16_t code = CheckContourFaces(W, op, GetProcessTool(p));
        if (code != 0 && !IsOpCreationAborted()) {
          ReportSurfaceMachiningError(code);
          SetOpCreationAborted(true);
        }
      }
    }
  }
  if (!ops.empty()) {
    if (IsOpCreationAborted()) {
      for (int16_t op : ops) MarkEmpty(op);
    } else if (const int16_t code = CheckOpPaths(ops)) {
      ReportSurfaceMachiningError(code);
      SetOpCreationAborted(true);
    }
  }
}
