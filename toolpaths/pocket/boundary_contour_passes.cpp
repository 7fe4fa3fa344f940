#include "toolpaths/pocket/boundary_contour_passes.h"

#include <cmath>
#include <optional>
#include <vector>

#include "document/op_info.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/lead_moves.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/pocket/control_features.h"
#include "toolpaths/pocket/link_routing.h"
#include "toolpaths/pocket/pocket_buffer.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/pocket_lookups.h"
#include "toolpaths/pocket/region_chains.h"
#include "toolpaths/pocket/wall_passes.h"

using namespace OpInfoPocket;

namespace {

constexpr double kLeadSineLimit = 0.052336;  // about 3 degrees

struct Candidate {
  int32_t k = -1;  // the feature of the set's path
  bool mid = false;
  TPt3d point;
  CFeature start;   // the start feature: the whole feature k or its second half
  CFeature before;  // the piece before the point: the first half of k, or the feature before k
};

Candidate MakeCandidate(CPath& path, const trShape& X, int32_t k, bool mid) {
  Candidate c;
  c.k = k;
  c.mid = mid;
  CFeature f;
  path.get(k, f);
  if (mid) {
    CFeature second;
    CFeature first = f;
    first.split_at(0.5, nullptr, second);
    c.start = second;
    c.before = first;
  } else {
    c.start = f;
    path.get(k == X.first ? X.last : k - 1, c.before);
  }
  c.point = c.start.start();
  return c;
}

bool IsCircleBelow(const CFeature& f, double radius) {
  return f.type == kFeatCircle && f.u.std_feat.feat_type.acircle.radius < radius;
}

// The start of the contour round X and its entry leads (slots 0, 2, 4 of leads).
Candidate ChooseStart(trPockShapes& set, int32_t x, const trOpInfo& W, int32_t tool, int32_t setting,
                      CFeature* leads) {
  trShape& X = set.shape(x);
  const double tol = xAccuracy;
  const bool lead_values = W.GetStockA() > tol || W.GetStockB() > tol || W.GetAltStockA() > tol ||
                           W.GetAltStockB() > tol;
  const int32_t direction_flag = W.get(kDirectionFlag);
  LeadMoveContext context{&set, tool, &set, &X};
  Candidate last;
  for (int round = 0; round < 2; ++round) {
    for (int32_t k = X.first; k <= X.last; ++k) {
      if (!IsPathMotionType(set.path.type_at(k))) continue;
      for (const bool mid : {false, true}) {
        Candidate c = MakeCandidate(set.path, X, k, mid);
        last = c;
        for (int s = 0; s < 6; ++s) leads[s].clear();
        if (lead_values) {
          const int32_t join = FeatureJoinKind(c.before, c.start, direction_flag, kLeadSineLimit);
          if (join == 0) continue;
          if (join == 2 && (IsCircleBelow(c.start, W.GetStockB()) || IsCircleBelow(c.before, W.GetAltStockB())))
            continue;
        }
        bool clear = false, built = false;
        BuildLeadMoves(k, c.point, set, setting, W, kLeadEntry, context, clear, built, leads);
        if (built && (round == 1 || clear)) return c;
        for (int s = 0; s < 6; ++s) leads[s].clear();
      }
    }
  }
  return last;
}

// The closed walk round X from the candidate, through the pocket buffer.
void WriteContour(trPockShapes& set, const trShape& X, const Candidate& c, CPath& out) {
  CPath C;
  if (!C.open(2, -1)) return;
  {
    CPocketBuffer buffer(&C);
    buffer.add(c.start);
    CFeature f;
    for (int32_t i = c.k + 1; i <= X.last; ++i) buffer.add(set.path.get(i, f) ? f : f);
    if (c.k != X.first || c.mid) {
      for (int32_t i = X.first; i < c.k; ++i) buffer.add(set.path.get(i, f) ? f : f);
      if (c.mid) buffer.add(c.before);
    }
    buffer.sync();
  }
  C.copy_to(out);
  C.close();
}

bool LastMotion(CPath& p, TPt3d& at, int32_t& index) { return p.last_point(&at, &index); }

void ContourPassOfShape(trPockShapes& set, int32_t x, trOpInfo& W, int32_t tool, trPassList& passes,
                        int32_t setting) {
  trShape& X = set.shape(x);
  trEntryHole R;
  R.index = int32_t(passes.size());
  R.region = x;
  R.group = GetRegionGroup(x, set.shapes);
  CFeature first;
  set.path.get(X.first, first);
  R.start = first.start();
  if (!R.path.open(2, -1)) return;
  X.pass_record = R.index;

  CFeature leads[6];
  const Candidate c = ChooseStart(set, x, W, tool, setting, leads);
  CPath& P = R.path;
  const CFeature entry[3] = {leads[2], leads[4], leads[0]};  // extension, lead line, lead
  WriteEntryPieces(W, tool, setting, c.start, entry, P, CRCOnCT);
  WriteContour(set, X, c, P);

  const bool class_two = ShapeHasClassTwoFeature(set, x);
  if (W.get(kSpringPasses) >= 1 && !class_two) AddSpringPasses(c.point, c.k, W, set, P);

  CFeature exits[6];
  TPt3d end = c.point;
  int32_t end_feature = c.k;
  if (W.get(kOverlapLength) > xAccuracy && !class_two) {
    TPt3d over_end;
    int32_t over_feature = c.k;
    if (AddOverlapMove(c.point, c.k, set, W.get(kOverlapLength), P, over_end, over_feature)) {
      end = over_end;
      end_feature = over_feature;
    }
  }
  bool clear = false, built = false;
  LeadMoveContext context{&set, tool, &set, &X};
  BuildLeadMoves(end_feature, end, set, setting, W, kLeadExit, context, clear, built, exits);
  const CFeature pieces[3] = {exits[1], exits[5], exits[3]};  // lead, lead line, extension
  WriteExitPieces(pieces, P);
  AttachPassRecordRegions(R, W, tool, R.index, set, nullptr);
  passes.push_back(std::move(R));
}

}  // namespace

int32_t FeatureJoinKind(const CFeature& a, const CFeature& b, int32_t direction_flag, double sine_limit) {
  TPt3d ta, tb;
  if (!a.tangent_at(1.0, ta) || !b.tangent_at(0.0, tb)) return 2;
  const double la = std::hypot(ta.x, ta.y), lb = std::hypot(tb.x, tb.y);
  if (la <= 0 || lb <= 0) return 2;
  const double sine = (ta.x * tb.y - ta.y * tb.x) / (la * lb);
  const double cosine = (ta.x * tb.x + ta.y * tb.y) / (la * lb);
  if (std::fabs(sine) <= sine_limit && cosine > 0) return 2;
  const bool left_turn = sine > 0 || (std::fabs(sine) <= sine_limit && cosine <= 0);
  return left_turn == (direction_flag == 0) ? 0 : 1;
}

void BuildContourPasses(trPockShapes& set, trOpInfo& W, int32_t tool, trPassList& passes, int32_t setting) {
  if (set.levels.empty()) return;
  const trLevShapes level0 = set.levels[0];
  const int32_t wall_mode = W.get(OpInfoCut::kWallMode);
  const bool explicit_route = wall_mode != 0 || (W.get(kRampBetweenDepths) == 0 && W.get(kOneDirection) != 0);
  bool wall_route_used = false;
  for (int32_t x = level0.first; x <= level0.last; ++x) {
    if (!set.valid_shape(x) || !set.shape(x).has_features()) continue;
    const int32_t wall_class = set.shape(x).wall_class;
    if (wall_class == 1) continue;
    if (!explicit_route) {
      wall_route_used = true;
      if (wall_class == 3) BuildSegmentWallPasses(x, set, x, x, passes, W, tool, setting, 0);
      else
        BuildRegionWallPass(x, set, set.shape(x).first, set.shape(x).last, nullptr, 0, -1, passes, W, tool, setting);
      continue;
    }
    if (wall_class == 3) {
      BuildSegmentWallPasses(x, set, x, x, passes, W, tool, setting, 0);
      continue;
    }
    ContourPassOfShape(set, x, W, tool, passes, setting);
  }
  if (wall_mode == 0 && wall_route_used) {
    // The wall passes already cut the depths, their springs and their overlap.
    W.set(kNumCuts, uint16_t(1));
    W.set(kOverlapLength, 0.0);
    W.set(kSpringPasses, int16_t(0));
  }
}
