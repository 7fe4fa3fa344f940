/*
 * Looks for places where a ball end mill's path cuts into solid faces, and marks the first one
 * found. Face boxes are collected once, then the path of each selected operation is walked,
 * testing the ball at the end of its line elements. The boxes discard distant faces cheaply before
 * the modeller is asked for a point on the surface. A gouge or a user stop ends the whole probe.
 */
#include "exchange/listings/gouge_probe.h"

#include <cmath>

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "document/undo_registry.h"
#include "exchange/listings/toolpath_geometry.h"
#include "geometry/coord_systems.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "platform/toolbox_util.h"
#include "services/user_abort.h"
#include "solids/bi/body_interface.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_records.h"
#include "solids/table/solid_table.h"
#include "tools/keys/tool_info.h"

namespace {

constexpr int16_t kLastOp = 16000;
constexpr int32_t kProbeUndo = 10;
constexpr int32_t kBallEndMill = 2;
constexpr double kBallTol = 0.000001;

// The comparisons include equality, so boxes that merely touch overlap. A flat face, whose box may
// have no thickness, is therefore still found.
bool Overlaps(const SolidFaceBox& f, const CBox3d& b) {
  return f.min[0] <= b.max.x && f.max[0] >= b.min.x && f.min[1] <= b.max.y && f.max[1] >= b.min.y &&
         f.min[2] <= b.max.z && f.max[2] >= b.min.z;
}

// The modeller's reports stay silent for the whole probe, whatever happens.
struct SilentModeller {
  SilentModeller() : saved(BiErrorSilent(1)) {}
  ~SilentModeller() { BiErrorSilent(saved); }
  int saved;
};

// The probe of one operation's path; true when it found a gouge (and marked it).
bool ProbeOp(int16_t op, const std::vector<SolidFaceBox>& faces, bool& stopped) {
  const int32_t tool = GetOpTool(op);
  const double r = GetMTlRad(tool);
  // A ball has a corner radius equal to its tool radius. Other tools get a beep and false, and the
  // caller goes on to the next operation.
  if (GetMTlType(tool) != kBallEndMill || std::fabs(GetMTlCornerRad(tool) - r) > kBallTol) {
    SysBeep(8);
    return false;
  }
  trOpInfo info;
  GetOpInfo(&info, op);
  const double t = info.get(OpInfoCommon::kTolerance);
  // The face must come nearer to the ball's centre than the radius less 1.5 tolerances, so contact
  // within the path's own tolerance is not reported. With r = 5 and t = 0.1 the limit is 4.85, and
  // 23.5225 is compared with squared distances.
  const double limit = r - 1.5 * t;
  const double limit2 = limit * limit;
  const int16_t slot = GetOpDataIndex(op);
  CPath path;
  if (slot < 0 || !StoredPathExists(0, slot) || !path.open(0, slot)) return false;
  CFeature f;
  for (int32_t i = 0, n = path.count(); i < n; ++i) {
    // A stop also returns false, like a clean path; only the stopped flag tells the caller to
    // leave its loop.
    if (AbortPollDue() && CheckUserAbort(0)) {
      stopped = true;
      return false;
    }
    if (!path.get_raw(i, f) || (f.type != kFeatLine && f.type != kFeatLineIJK)) continue;
    const TPt3d e = f.end();
    const TPt3d c{e.x, e.y, e.z + r};
    // CBox3d takes its maximum corner first. The box covers the ball's lower half, from tip to
    // centre height: r = 5 with the tip at the origin gives x and y from -5 to 5 and z from 0 to
    // 5.
    const CBox3d probe{{e.x + r, e.y + r, e.z + r}, {e.x - r, e.y - r, e.z}};
    TPt3d nearest;
    if (!NearFaceWithin(c, limit2, probe, faces, &nearest)) continue;
    // The ball's centre above the tip, then the way from it to the face.
    CFeature mark = f;
    mark.set_start(c);
    FeatureToGeo(mark);
    mark.set_end(nearest);
    FeatureToGeo(mark);
    SysBeep(8);
    return true;
  }
  return false;
}

}  // namespace

void CollectSolidFaceBoxes(std::vector<SolidFaceBox>& out) {
  out.clear();
  const CSolidList& list = GetSolidSelectList();
  const int16_t opCS = int16_t(GetCurOpCS());
  for (int32_t s = 1; s <= SolidCount(); ++s) {
    SolidRec rec;
    if (!GetSolidRec(rec, s) || IsDeletedStatus(rec.status) || rec.type != 0 || !rec.stashed) continue;
    const CBiBody body(GetSolidBiId(s));
    for (CBiTopology top = body.first_topology(); top.is(); top = top.next()) {
      for (CBiFace face = top.first_face(); face.is(); face = face.next()) {
        SolidListPos pos;
        // A face takes part only if the selection list holds it under this solid with the value 0.
        if (!list.Find(s, face.entity(), &pos) || list.ValueAt(pos) != 0) continue;
        const CBiBBox mb = face.precise_bbox();
        if (mb.empty()) continue;
        TPt3d lo{mb.minpnt.x, mb.minpnt.y, mb.minpnt.z}, hi{mb.maxpnt.x, mb.maxpnt.y, mb.maxpnt.z};
        VectorFromModeller(lo);
        VectorFromModeller(hi);
        CBox3d box{hi, lo};
        TransformBoxCS(box, rec.cs, opCS);
        out.push_back({{box.max.x, box.max.y, box.max.z}, {box.min.x, box.min.y, box.min.z}, face.entity()});
      }
    }
  }
}

// Answers with the first face in list order that is near enough, which need not be the closest of
// them all. nearest may be null and is written only when the answer is true.
bool NearFaceWithin(const TPt3d& c, double limit2, const CBox3d& probe, const std::vector<SolidFaceBox>& faces,
                    TPt3d* nearest) {
  for (const SolidFaceBox& fb : faces) {
    if (!Overlaps(fb, probe)) continue;
    const CBiFace face(fb.face);
    TPt3d m = c;
    Pt3dToModeller(&m.x);
    // The centre is projected to surface parameters and evaluated back to a point; a face where
    // either step fails is passed over.
    double u = 0, v = 0;
    // Both answer 1 when they could.
    if (face.params(CBiPoint(m.x, m.y, m.z), &u, &v) == 0) continue;
    CBiPoint on;
    if (face.eval(u, v, &on) == 0) continue;
    TPt3d p{on.x, on.y, on.z};
    VectorFromModeller(p);
    const TPt3d d = p - c;
    // Strictly less: a face exactly at the limit is no gouge.
    if (d.x * d.x + d.y * d.y + d.z * d.z < limit2) {
      if (nearest) *nearest = p;
      return true;
    }
  }
  return false;
}

void ProbeBallToolGouge() {
  SilentModeller silent;
  // The undo state is pushed before the search, ahead of any marking elements ProbeOp may add.
  PushUndoState(kProbeUndo);
  std::vector<SolidFaceBox> faces;
  CollectSolidFaceBoxes(faces);
  if (faces.empty()) return;
  bool stopped = false;
  // Numbers are tried in ascending order, so the mark belongs to the lowest-numbered selected
  // operation in which a gouge is found.
  for (int16_t op = 1; op <= kLastOp && !stopped; ++op) {
    if (GetOpStatus(op) != 2 || !IsOpTileSelected(op)) continue;
    if (ProbeOp(op, faces, stopped)) return;
  }
}
