/*
 * Turns a lathe finish contour into a pass whose strokes run one way in the tool's frame. The
 * contour is walked from its end backwards and cut into chains at gaps, and SplitChain sorts each
 * chain into rising and falling pieces; the falling ones are turned round and joined to the rising
 * list. That list is then read backwards, with each feature reversed and taken back into the part,
 * and handed to the stroke or groove writer. Features carry their contour index from the walk on,
 * because leads are looked up by it.
 */
#include "toolpaths/lathefinish/one_way_pass.h"

#include <cmath>
#include <vector>

#include "document/op_info.h"
#include "document/op_setters.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/xform/path_xform.h"
#include "tools/shapes/tool_shape_paths.h"
#include "toolpaths/lathefinish/finish_buffer.h"
#include "toolpaths/lathefinish/groove_finish.h"
#include "toolpaths/lathefinish/one_way_strokes.h"
#include "toolpaths/lathestock/lathe_stock.h"

namespace {

bool SameXY(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy;
}

bool IsArc(const CFeature& f) { return f.type == kFeatCircle; }

// The y of the tangent at t (0 start, 1 end); false when it cannot be evaluated.
bool TangentY(const CFeature& f, double t, double& y) {
  TPt3d tan;
  if (!f.tangent_at(t, tan)) return false;
  y = tan.y;
  return true;
}

// The pieces of one chain, collected while the direction changes.
struct Splitter {
  std::vector<CFeature> up, down;
  bool downOpen = false;
  bool cur = false;

  void AppendDownReversed() {
    // Falling pieces are taken last first and each is reversed, so they join the list as one
    // rising run. For a walk of U1, D1, D2, U2 the list becomes U1, D2, D1, U2 with D1 and D2
    // reversed.
    for (auto it = down.rbegin(); it != down.rend(); ++it) {
      CFeature f = *it;
      f.reverse();
      up.push_back(f);
    }
    down.clear();
    downOpen = false;
  }
  void Turn(bool o) {
    if (o == cur) return;
    if (cur && !o) {
      down.clear();
      downOpen = true;
    } else {
      AppendDownReversed();
    }
    cur = o;
  }
  void Put(const CFeature& f) { (cur ? up : down).push_back(f); }
};

// The first feature of the chain whose tangent leaves up or down decides where the chain starts.
bool ChainStartsUp(const std::vector<CFeature>& chain) {
  for (const CFeature& f : chain) {
    double y = 0;
    if (TangentY(f, 0, y) && std::fabs(y) > xAccuracy) return y > 0;
    // An arc can leave level, at its lowest or highest point, so its end tangent is asked as well.
    if (IsArc(f) && TangentY(f, 1, y) && std::fabs(y) > xAccuracy) return y > 0;
  }
  return false;
}

void SplitChain(const std::vector<CFeature>& chain, Splitter& s) {
  const bool up = ChainStartsUp(chain);
  s.cur = up;
  if (!up) {
    s.down.clear();
    s.downOpen = true;
  }
  for (const CFeature& in : chain) {
    CFeature f = in;
    bool o = s.cur;
    if (IsArc(f)) {
      const trCircleGeo c = FeatureCircleGeo(f);
      // e is the point where the arc would turn: the top while rising, the bottom while falling.
      // With centre y 5 and radius 2 that is y 7 or y 3.
      const TPt3d e{c.centre.x, s.cur ? c.centre.y + c.radius : c.centre.y - c.radius, c.centre.z};
      const int where = LocateOnArc(c, e, true);
      if (where == kLocInside) {
        CFeature rest;
        if (f.split_at(f.param(e), &e, rest)) {
          s.Put(f);
          f = rest;
          o = !s.cur;
        }
      } else if (where == kLocAtStart) {
        o = !s.cur;
      }
      double y = 0;
      // A clear slope at the start overrides the direction found so far; after a split the rest
      // starts level, so the flipped direction stands.
      if (TangentY(f, 0, y) && std::fabs(y) > xAccuracy) o = y > xAccuracy;
    } else {
      const double dy = f.end().y - f.start().y;
      // A line that is level within xAccuracy keeps the current direction and so does not break
      // the stroke.
      if (dy > xAccuracy) o = true;
      else if (dy < -xAccuracy) o = false;
    }
    s.Turn(o);
    s.Put(f);
  }
  if (s.downOpen) s.AppendDownReversed();
}

}  // namespace

void BuildOneWayFinishPass(const trOpInfo& record, int32_t tool, CPath& contour, CPath& output,
                           CPathRgn& region, bool grooveLeads) {
  const int32_t n = contour.count();
  if (n <= 0) return;
  LatheFinish().idod = record.get(OpInfoCommon::kInsideOutside);
  const bool xPlus = IsOpCutXPlusAgreed(record, tool);

  // M places the tool's frame (its direction up) in the part; W takes the part into that frame.
  trMatrix M;
  ToolShapePlacementMatrix(tool, GetCSWorkpiece(int16_t(GetCurOpCS())), xPlus, M);
  trMatrix rot;
  RotationMatrix(rot, -1.0, 0.0);
  ConcatMatrices(M, rot);
  trMatrix Wm = M;
  InvertMatrix(Wm);
  PathXform toPart, toTool;
  InitPathXform(toPart, M, true, false);
  InitPathXform(toTool, Wm, true, false);

  TPt3d first{}, last{};
  contour.first_point(&first, nullptr);
  contour.last_point(&last, nullptr);

  // The contour from its end backwards, in the tool's frame, each feature tagged with its index.
  std::vector<CFeature> walk;
  CFeature f;
  for (int32_t i = n - 1; i >= 0; --i) {
    if (!contour.get(i, f) || !IsPathMotionType(f.type)) continue;
    f.u.std_feat.ref.slot = i;
    PathXformFeature(toTool, f);
    f.reverse();
    walk.push_back(f);
  }

  Splitter s;
  size_t k = 0;
  while (k < walk.size()) {
    std::vector<CFeature> chain{walk[k]};
    size_t j = k + 1;
    while (j < walk.size() && SameXY(walk[j].start(), walk[j - 1].end())) chain.push_back(walk[j++]);
    SplitChain(chain, s);
    k = j;
  }

  CPath pass;
  if (!pass.open(2, -1)) return;
  for (auto it = s.up.rbegin(); it != s.up.rend(); ++it) {
    CFeature g = *it;
    g.reverse();
    PathXformFeature(toPart, g);
    pass.append(g);
  }
  // The pass starts with the piece that the walk collected last. If that was rising, the two
  // reversals cancel and it runs with the contour (0); if falling, it was reversed once more and
  // runs against it (1).
  const int32_t b = s.cur ? 0 : 1;
  if (UseGrooveFinish(tool, record))
    WriteGrooveFinishStrokes(tool, b, xPlus, record, first, last, pass, contour, output, region,
                             grooveLeads);
  else
    WriteFinishStrokes(tool, b, xPlus, record, first, last, pass, contour, output, region);
  GetRemainingStock(tool, xPlus, 0);
}
