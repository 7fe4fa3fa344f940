#include "solids/selection/machining_checks.h"

#include <cinttypes>
#include <cstdio>
#include <memory>

#include "geometry/coord_systems.h"
#include "geometry/entity_creation.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/modeller_units.h"
#include "services/alerts.h"
#include "services/progress.h"
#include "services/qa_log.h"
#include "services/run_mode.h"
#include "services/surface_progress.h"
#include "services/user_abort.h"
#include "solids/bi/body_interface.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"

namespace {

// The texts and the face text are built in 256-character buffers, the statistics text of the
// range check in one of 512: each is cut to its buffer less the terminating zero.
constexpr size_t kText = 255;
constexpr size_t kStatsText = 511;

void Cut(std::string& s, size_t n) {
  if (s.size() > n) s.resize(n);
}

std::string Text(int16_t index) {
  char buf[256] = {};
  getlocalresstr(buf, kMachCheckTexts, index);
  return buf;
}

std::string FaceText(int32_t solid, const CBiFace& face) {
  char num[32];
  std::string s = Text(13);
  std::snprintf(num, sizeof num, "%ld", long(solid));
  s += num;
  s += Text(14);
  std::snprintf(num, sizeof num, "%" PRIu64, uint64_t(face.id()));
  s += num;
  s += Text(15);
  std::snprintf(num, sizeof num, "%ld", long(face.node_id()));
  s += num;
  Cut(s, kText);
  return s;
}

enum class Check { kMachining, kLoops, kRange };

// The face's class towards the tool axis: (0, 0, -1) of the current operation CS in the
// solid's CS.
int ToolAxisClass(int32_t solid, const CBiFace& face) {
  TPt3d d{0, 0, -1};
  TransformVecCS(d, int16_t(GetCurOpCS()), GetSolidCS(solid));
  return face.classify(CBiUnitVector(d.x, d.y, d.z));
}

void MarkFailingFace(int32_t solid, const CBiFace& face) {
  CBox3d box = BiBBoxToBox3d(face.precise_bbox());
  if (box.IsEmpty()) return;
  BoxFromModeller(box);
  TransformBoxCS(box, GetSolidCS(solid), int16_t(GetCurOpCS()));
  CreateMarkerPoint(box.min, false);
  CreateMarkerPoint(box.max, false);
}

int32_t RunCheck(Check check, bool quiet) {
  CSolidList& selection = GetSolidSelectList();
  const int n = selection.Count(kSolidListFace);
  if (n <= 0) return 0;
  CSolidList working(selection);
  int32_t failing = 0;
  {
    ProgressScope progress(CUtString(GetSurfaceProgressTitle(0)), 1);
    selection.ResetIterator(kSolidListFace);
    int32_t solid = 0;
    SolidListItem item;
    int ticks = 0, checked = 0;
    while (selection.NextEntity(&solid, &item)) {
      if (++ticks % 20 == 0 && CheckUserAbort(0)) break;
      const CBiFace face{CBiEntity(UBiEntity(item.tag))};
      if (!face.is()) continue;
      std::string text = FaceText(solid, face);
      const int left = check == Check::kMachining ? n - checked : n;
      progress->push(left > 0 ? 1.0 / left : 1.0);
      const int silent = BiErrorSilent(1);
      std::unique_ptr<SBiSplineFace> form = face.spline_face();
      BiErrorSilent(silent);
      progress->pop();
      ++checked;
      bool pass = form != nullptr;
      std::string note;
      if (pass && check == Check::kLoops) pass = TrimLoopsPass(*form, &note);
      if (pass && check == Check::kRange) pass = TrimRangePass(*form, &note);
      if (!note.empty()) {
        text += note;
        Cut(text, check == Check::kRange ? kStatsText : kText);
      }
      if (pass) {
        if (n == 1 && !quiet) {
          const int cls = ToolAxisClass(solid, face);
          if (cls >= 1 && cls <= 3) text += Text(int16_t(cls));
          Cut(text, kText);
          OK_Alert(Text(4).c_str(), text.c_str());
        }
        continue;
      }
      ++failing;
      const std::string title = Text(5);
      if (!quiet) OK_Alert(title.c_str(), text.c_str());
      if (IsScript()) {
        std::string line = title + text;
        Cut(line, kStatsText);
        WriteToScriptErrFile((line + "\n").c_str());
      }
      std::string comment = Text(6) + text;
      Cut(comment, kText - 1);
      comment += ";";
      AppendSolidComment(solid, comment.c_str());
      if (check == Check::kMachining) MarkFailingFace(solid, face);
      working.RemoveEntity(solid, UBiEntity(item.tag), true);
    }
  }
  SwapSolidSelectList(working);
  working.ClearQuiet();
  if (check == Check::kMachining && n > 1 && !quiet) {
    char num[32];
    std::snprintf(num, sizeof num, "%ld", long(n));
    std::string text = Text(17) + num;
    Cut(text, kText);
    OK_Alert(text.c_str());
  }
  return failing;
}

}  // namespace

bool TrimLoopsPass(const SBiSplineFace& form, std::string* note) {
  for (const auto& loop : form.loops)
    for (const auto& run : loop)
      if (run.size() < 2) {
        if (note) *note = Text(16);
        return false;
      }
  return true;
}

bool TrimRangePass(const SBiSplineFace& form, std::string* note) {
  if (form.uKnots.empty() || form.vKnots.empty()) {
    if (note) note->clear();
    return true;
  }
  auto range = [](const std::vector<double>& k, double& lo, double& hi) {
    lo = hi = k.front();
    for (double v : k) lo = std::min(lo, v), hi = std::max(hi, v);
  };
  double umin, umax, vmin, vmax;
  range(form.uKnots, umin, umax);
  range(form.vKnots, vmin, vmax);
  const double du = umax - umin, dv = vmax - vmin;
  long out = 0, total = 0;
  double worst[4] = {-3.5e38, -3.5e38, -3.5e38, -3.5e38};  // below u, above u, below v, above v
  auto excess = [](double by, double span) { return span > 0 ? by * 100 / span : 0.0; };
  for (const auto& loop : form.loops)
    for (const auto& run : loop)
      for (size_t i = 0; i + 1 < run.size(); i += 2) {
        const double u = run[i], v = run[i + 1];
        ++total;
        if (u < umin) ++out, worst[0] = std::max(worst[0], excess(umin - u, du));
        if (u > umax) ++out, worst[1] = std::max(worst[1], excess(u - umax, du));
        if (v < vmin) ++out, worst[2] = std::max(worst[2], excess(vmin - v, dv));
        if (v > vmax) ++out, worst[3] = std::max(worst[3], excess(v - vmax, dv));
      }
  if (out == 0) return true;
  char num[64];
  std::string stats = Text(7);
  std::snprintf(num, sizeof num, "%ld", out);
  stats += num;
  stats += Text(8);
  std::snprintf(num, sizeof num, "%ld", total);
  stats += num;
  bool exceeds = false;
  for (int side = 0; side < 4; ++side) {
    if (!(worst[side] > 0.01)) continue;
    exceeds = true;
    std::snprintf(num, sizeof num, "%lf %%", worst[side]);
    stats += Text(int16_t(9 + side));
    stats += num;
  }
  if (!exceeds) return true;
  Cut(stats, kStatsText);
  if (note) *note = stats;
  return false;
}

void CreateMarkerPoint(const TPt3d& p, bool redraw) {
  const int16_t wg = GetCurWG();
  if (wg <= 0) return;
  trPoint rec{};
  rec.x = p.x;
  rec.y = p.y;
  rec.z = p.z;
  InitPointRec(rec, 0, 0, kNoGeoRef, kNoGeoRef);
  rec.cs = int16_t(GetCurOpCS());
  CreatePoint(wg, rec, false, true);
  (void)redraw;  // the point is drawn as it is made; the window has no other redraw to ask
}

int32_t CheckFacesForMachining(bool quiet) { return RunCheck(Check::kMachining, quiet); }
void CheckFaceTrimLoops() { RunCheck(Check::kLoops, false); }
void CheckFaceTrimRange() { RunCheck(Check::kRange, false); }

bool RunMachiningCheckMenuItem(int32_t menuChoice) {
  if ((menuChoice >> 16) != kSolidCheckMenu) return false;
  switch (menuChoice & 0xFFFF) {
    case 3:
      CheckFacesForMachining(false);
      return true;
    case 8:
      CheckFaceTrimRange();
      return true;
    case 9:
      CheckFaceTrimLoops();
      return true;
    default:
      return false;
  }
}
