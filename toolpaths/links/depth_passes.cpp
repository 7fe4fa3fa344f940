/*
 * Rewrites stored toolpaths in Z: one pass repeated at several depths, a path lowered evenly along
 * its length, or a path lifted by a stock allowance. Each rewrite reads the source element by
 * element, appends to a scratch path and swaps the two at the end, so the source stays readable
 * throughout. Retract blocks, the elements between a start and an end marker, are not copied;
 * links are built anew from the shifted points around them. Those links take their heights from
 * shared retract settings, which a saver puts back on return.
 */
#include "toolpaths/links/depth_passes.h"

#include <algorithm>
#include <cmath>

#include "document/op_info.h"
#include "document/op_pass_queries.h"
#include "document/op_queries.h"
#include "document/operations.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/links/retract_links.h"
#include "toolpaths/links/retract_settings.h"

namespace {

constexpr double kNoHeight = -3.4e38;

// The type is tested first, so u.ctool is read only for an element that is a control.
bool IsControl(const CFeature& f, int32_t code) { return f.type == kFeatCTool && f.u.ctool.code == code; }

// A scratch path for the rewritten copy; its contents replace the source's at the end.
bool OpenScratch(CPath& p) { return p.open(2, -1); }

int16_t FirstCS(const std::vector<int16_t>& list) { return list.empty() ? int16_t(0) : list.front(); }

}  // namespace

void RampPathZ(CPath& path, double z0, double drop) {
  double length = 0.0;
  {
    CPathReader r(&path);
    ForEachFeature(r, [&](CFeature& f) { length += f.length(); });
  }
  CPath out;
  // If no scratch path can be opened, the source is left as it was.
  if (!OpenScratch(out)) return;
  // Without length there is nothing to spread the drop over: everything stays at z0.
  const bool spread = length > 0.0 && std::isfinite(length);
  double z = z0;
  CFeature f;
  const int32_t n = path.count();
  for (int32_t i = 0; i < n; ++i) {
    if (!path.get(i, f)) break;
    // Each motion is laid level at the current z, then its end is lowered by its share. With z0 5,
    // drop 2 and level moves of length 100 and 300, the first ends at 4.5 and the second at 3.
    // Other elements are copied unchanged.
    if (IsReaderMotion(f)) {
      f.set_coord(2, z);
      const double d = spread ? f.length() * drop / length : 0.0;
      TPt3d e = f.end();
      e.z -= d;
      f.trFeature::set_end(e);
      z -= d;
    }
    out.append(f);
  }
  // After the swap, out holds the old elements, and closing it lets them go.
  path.swap(out);
  out.close();
}

void DepthPasses(CPath& path, const trOpInfo& info) {
  if (path.has_no_moves(false)) return;
  // Must stand before the first setter, so that the caller's settings are the ones restored.
  RetractSettingsSaver saved;
  SetClearanceZ(info.get(OpInfoCommon::kClearance0));
  SetRetractHeights(info.get(OpInfoCommon::kClearance1), 0.0);
  SetRetractMode(IsOpInfoRapidIn(info) ? 0 : 1);

  const double step = GetInfoDepthStep(info);
  bool fromRecord = false;
  // A record that counts no cuts still keeps its one pass: the toolpath is never emptied.
  const int32_t passes = std::max<int32_t>(info.GetNumCuts(&fromRecord), 1);
  // The retract height is lowered by step after each pass only when both coordinate systems agree;
  // otherwise it stays put for every pass.
  const bool sameCS = GetCurOpCS() == GetCurPathCS();
  const bool drillSpecial = IsOpInfoDrillSpecial(info);

  CPath out;
  if (!OpenScratch(out)) return;
  const int32_t n = path.count();
  CFeature f;
  for (int32_t pass = 0; pass < passes; ++pass) {
    // Depth is counted from the source, not from the previous pass: with step 0.1, pass 2 is
    // shifted by -0.2.
    const double s = -pass * step;
    bool inBlock = false;
    bool linkNewPass = pass > 0;  // the first element of a later pass joins the last pass
    bool linkBlock = false;       // the first element after a retract block replaces it
    for (int32_t i = 0; i < n; ++i) {
      if (!path.get(i, f)) break;
      if (inBlock) {
        if (IsControl(f, RetractEndCT)) {
          inBlock = false;
          linkBlock = true;
        }
        continue;
      }
      if (IsControl(f, RetractStartCT)) {
        inBlock = true;
        continue;
      }
      if (linkNewPass || linkBlock) {
        TPt3d last, next;
        // The source still has its original level, so next needs the shift, while last comes from
        // out and already has it. When a later pass opens with a retract block both flags are set,
        // yet one link is made. Without a point on either side no link is made, and the flags are
        // cleared all the same.
        if (out.last_point(&last, nullptr) && path.first_point_from(i, &next, nullptr)) {
          next.z += s;
          ApproachMove(drillSpecial && linkNewPass ? 1 : 0, out, last, next, false);
        }
        linkNewPass = linkBlock = false;
      }
      if (pass > 0 && IsPathMotionType(f.type)) f.offset_coord(2, s);
      out.append(f);
    }
    // The links of the next pass come down to its own level.
    if (sameCS) SetRetractHeights(GetMinRetract() - step, GetRetractIncrement());
  }
  path.swap(out);
  out.close();
}

void ApplyDepthPasses(int16_t op) {
  // The stored path is rewritten in place and nothing here records that, so another call would
  // repeat the passes already laid down.
  if (GetOpStatus(op) != 2) return;
  trOpInfo info;
  GetOpInfo(&info, op);
  if (!OpWantsDepthPasses(info)) return;
  const int16_t slot = GetOpDataIndex(op);
  if (slot < 0 || !StoredPathExists(0, slot)) return;
  CPath path;
  if (!path.open_ex(0, slot, false, 1, 0)) return;
  DepthPasses(path, info);
  path.close();
}

void ApplyDepthPasses(const std::vector<int16_t>& ops) {
  for (int16_t op : ops) ApplyDepthPasses(op);
}

void ShiftPathByZStock(CPath& path, double z, int16_t a, int16_t b, const trOpInfo& info) {
  // Each retract block sets the settings for its own link; the caller's come back afterwards.
  RetractSettingsSaver saved;
  // The stock is measured along Z of a, while the path's points are in b, so the shift is turned
  // into b before it is added to them.
  TPt3d v{0, 0, z};
  TransformVecCS(v, a, b);
  const trMatrix* toA = GetMatrixCSToCS(b, a, true);
  const trMatrix bToA = toA ? *toA : trMatrix{};
  const bool rapidIn = IsOpInfoRapidIn(info);

  CPath out;
  if (!OpenScratch(out)) return;
  const int32_t n = path.count();
  CFeature f;
  int32_t i = 0;
  while (i < n) {
    for (; i < n; ++i) {
      if (!path.get(i, f)) {
        i = n;
        break;
      }
      if (IsControl(f, RetractStartCT)) break;
      f.translate(v);
      out.append(f);
    }
    if (i >= n) break;
    // From here the block is only measured, in a and before the shift: the highest rapid and the
    // highest feed move give the heights for the new link.
    ++i;  // the block's start marker
    double rapidTop = kNoHeight, feedTop = kNoHeight;
    bool sawRapid = false, sawFeed = false;
    for (; i < n; ++i) {
      if (!path.get(i, f)) {
        i = n;
        break;
      }
      if (IsControl(f, RetractEndCT)) {
        // Stepping past the end marker makes i the first element after the block, where both the
        // search for next and the outer loop go on.
        ++i;
        break;
      }
      if (!IsPathMotionType(f.type)) continue;
      if (toA) f.transform(bToA);
      double top = kNoHeight;
      // If the element cannot give its maximum, the higher of its two ends stands in.
      if (!f.max_coord(2, top)) top = std::max(f.start().z, f.end().z);
      if (IsRapidKind(f.type)) {
        sawRapid = true;
        rapidTop = std::max(rapidTop, top);
      } else {
        sawFeed = true;
        feedTop = std::max(feedTop, top);
      }
    }
    TPt3d last, next;
    // A block without a rapid, or without a point before or after it, is dropped with no link in
    // its place.
    if (sawRapid && out.last_point(&last, nullptr) && path.first_point_from(i, &next, nullptr)) {
      next = next + v;
      SetClearanceZ(rapidTop);
      SetRetractMode(0);
      if (sawFeed && !rapidIn) {
        TPt3d inA = next;
        TransformPosCS(inA, b, a, true);
        SetRetractMode(1);
        // The feed height must not lie below the shifted entry point: with feedTop 2 and an entry
        // lifted from 0 to 5 in a, the height becomes 5.
        SetRetractHeights(std::max(feedTop, inA.z), 0.0);
      }
      MakeRetractRapid(out, last, next, a, b, false, &info);
    }
  }
  path.swap(out);
  out.close();
}

void ApplyZStock(int16_t op) {
  if (GetOpStatus(op) != 2) return;
  trOpInfo info;
  GetOpInfo(&info, op);
  const double stock = GetProcZStock(info);
  // Written as a negated >= so that a NaN stock also returns here.
  if (!(std::fabs(stock) >= xAccuracy)) return;
  const int16_t slot = GetOpDataIndex(op);
  if (slot < 0) return;
  if (StoredPathExists(0, slot)) {
    CPath path;
    if (path.open_ex(0, slot, false, 1, 0)) {
      ShiftPathByZStock(path, stock, FirstCS(StepSvc::GetOpBaseCSList(op)),
                        FirstCS(StepSvc::GetOpCSList(op)), info);
      path.close();
    }
  }
  // The regions are handled independently of the toolpath and move straight along their own Z,
  // with no turn between coordinate systems.
  if (StoredPathExists(4, slot)) {
    CRgnContainer* regions = nullptr;
    OpenRgnPath(&regions, 4, slot, 2, false);  // the stored regions, written back on close
    trMatrix up;
    TranslationMatrix(up, TPt3d{0, 0, stock});
    RgnContainerTransform(regions, up);
    CloseRgnPath(&regions);
  }
}

void ApplyZStock(const std::vector<int16_t>& ops) {
  for (int16_t op : ops) ApplyZStock(op);
}
