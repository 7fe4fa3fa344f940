/*
 * Answers questions about lathe holders from database records, which are in inches, and gives
 * lengths and outlines in the part's units. Lookups by id go through a cache, and the functions
 * taking a tool number reach it by the holder id the tool carries. The outline is scaled, shifted
 * by the reference offset of the insert and cut to the rendered holder length before it becomes a
 * path. The last functions work on the loaded list of matching holders and its current index
 * instead of the cache, so that list has to be loaded first.
 */
#include "tools/holders/lathe_holder_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "geometry/arc_measures.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "platform/vecmat_scale.h"
#include "services/alerts.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/tool_services.h"
#include "tools/classes/tool_store.h"
#include "tools/classes/tool_types.h"
#include "tools/holders/holder_database.h"
#include "tools/holders/tool_holders.h"
#include "tools/keys/tool_info.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/shapes/tool_shape_paths.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kNear = 5e-05;

struct Kept {
  tLTHolder record;
  tLTHolderPoly poly;
};

// Keyed by the exact id. Map entries stay where they are when others are added, so pointers from
// Find hold until ClearLatheHolderCache.
std::map<double, Kept>& Cache() {
  static std::map<double, Kept> cache;
  return cache;
}
int32_t gAsked = 0;

const Kept* Find(double id) {
  auto& cache = Cache();
  auto it = cache.find(id);
  if (it != cache.end()) return &it->second;
  Kept k;
  // Counts the questions put to the database, failed ones included; a cache hit adds nothing. A
  // missing id is therefore asked for and counted on each call.
  ++gAsked;
  // The database has alerted when it is not available; a failure is not kept.
  if (GetDBLatheHolder(id, &k.record, &k.poly) == 0) return nullptr;
  return &cache.emplace(id, k).first->second;
}

bool PartInches() { return QVTools::GetPartUnits() == QVTools::kToolInch; }

// Null also for a lathe tool of holder type 2 or 3, so what is built on this treats such a tool as
// having no database holder.
const QVTools::QV_LatheTool* DBLatheTool(int32_t tool) {
  const QVTools::QV_LatheTool* lathe = QVTools::GetLatheTool(tool);
  if (!lathe) return nullptr;
  const int32_t type = lathe->GetHolderType();
  return type == 2 || type == 3 ? nullptr : lathe;
}

double Sin(double deg) { return std::sin(deg * kPi / 180); }
double Cos(double deg) { return std::cos(deg * kPi / 180); }

bool GrooveOrCutOff(int32_t tool) {
  const int32_t type = GetLTlTypeChecked(tool);
  return type == 210 || type == 211;
}

// The angle of the tip's second edge folded into 0 to 90 degrees, less the tip half-angle.
double ToolEdgeAngle(int32_t tool) {
  const QVTools::QV_LatheTool* lathe = QVTools::GetLatheTool(tool);
  if (!lathe) return 0;
  CPath profile;
  TPt3d e1, e2;
  const bool ok = GetToolProfileInFrame(profile, lathe, 4, 0) &&
                  GetLTlTipEdges(profile, lathe, 4, 0, true, e1, e2);
  // Closed before the result is tested, so neither way out leaves it open.
  profile.close();
  if (!ok) return 0;
  // The direction of the edge does not matter: -260 becomes 260, then 80, and 120 folds to 60.
  // With a half-angle of 35 these give 45 and 25.
  double a = std::fmod(std::fabs(VecAngleDeg(e2)), 180.0);
  if (a > 90) a = 180 - a;
  return a - lathe->GetTipHalfAngle();
}

// The angle the profile's trailing edge makes with the holder; false for thread tools and
// without one.
bool ToolProfileAngle(int32_t tool, double* angle) {
  return LTlTrailingEdgeAngle(QVTools::GetLatheTool(tool), *angle);
}

// Appends value and label (list 18) and a carriage return, never past 255 characters.
void AddLine(std::string& text, const char* value, int16_t label) {
  char l[256] = {};
  getlocalresstr(l, 18, label);
  text += value;
  text += l;
  text += '\r';
}

}  // namespace

// Returns 1 when the record is found and 0 otherwise, leaving the outputs untouched on 0. Either
// pointer may be null.
int32_t LookupLatheHolderRecord(double id, tLTHolder* out, tLTHolderPoly* poly) {
  const Kept* k = Find(id);
  if (!k) return 0;
  if (out) *out = k->record;
  if (poly) *poly = k->poly;
  return 1;
}

int32_t LookupLatheHolder(double id, LatheHolderData* out, LatheHolderOutline* outline) {
  const Kept* k = Find(id);
  if (!k) return 0;
  const tLTHolder& r = k->record;
  if (out) {
    out->code = static_cast<int16_t>(double(r.id));
    out->flagA = r.moduleValue3 != 0;
    out->flagB = r.moduleValue5 != 0;
    out->shankSize = r.shankSize;
    out->fDim = r.fDim;
    out->firstLength = r.moduleValue1;
    out->secondLength = r.moduleValue2;
    out->refAngle = r.moduleValue4;
    out->thirdLength = r.length;
    out->gageTipRad = r.gageTipRad;
    // The length is bounded by the field, so a text that fills it without a NUL is still read
    // correctly.
    out->name.assign(r.text, strnlen(r.text, sizeof r.text));
  }
  if (outline) {
    // The bridge has taken an outline of more than twelve points as none.
    const int32_t count = k->poly.count;
    const int32_t n = std::clamp<int32_t>(count, 0, 12);
    outline->count = static_cast<int16_t>(n);
    // Only x and y are handed on; GetHolderOutline puts the points at z 0.
    for (int32_t i = 0; i < n; ++i) {
      outline->points[i][0] = k->poly.points[i][0];
      outline->points[i][1] = k->poly.points[i][1];
    }
  }
  return 1;
}

void ClearLatheHolderCache() {
  Cache().clear();
  gAsked = 0;
}

int32_t LatheHolderLookupCount() { return gAsked; }

int32_t GetToolHolderData(int32_t tool, LatheHolderData* out, LatheHolderOutline* outline) {
  const QVTools::QV_LatheTool* lathe = DBLatheTool(tool);
  if (!lathe) return 0;
  return LookupLatheHolder(lathe->GetHolderID(), out, outline);
}

double ToPartUnits(double inches) { return PartInches() ? inches : inches * 25.4; }

namespace {
// Fetches the record and converts the one length that f picks; 0 when the tool has no database
// holder or its record is not found. For lengths only, since the value goes through ToPartUnits:
// an angle has to be read directly, as GetToolHolderRefAngle does.
template <typename F>
double Field(int32_t tool, F f) {
  LatheHolderData d;
  return GetToolHolderData(tool, &d, nullptr) ? ToPartUnits(f(d)) : 0;
}
}  // namespace

double GetToolHolderShankSize(int32_t tool) {
  return Field(tool, [](const LatheHolderData& d) { return d.shankSize; });
}
double GetToolHolderFDim(int32_t tool) {
  return Field(tool, [](const LatheHolderData& d) { return d.fDim; });
}
double GetToolHolderFirstLength(int32_t tool) {
  return Field(tool, [](const LatheHolderData& d) { return d.firstLength; });
}
double GetToolHolderSecondLength(int32_t tool) {
  return Field(tool, [](const LatheHolderData& d) { return d.secondLength; });
}
double GetToolHolderThirdLength(int32_t tool) {
  return Field(tool, [](const LatheHolderData& d) { return d.thirdLength; });
}
double GetToolHolderGageTipRad(int32_t tool) {
  return Field(tool, [](const LatheHolderData& d) { return d.gageTipRad; });
}

// Falls back on the tool's own insert angle when there is no holder record, so GetToolRefOffset
// has a direction for such tools too.
double GetToolHolderRefAngle(int32_t tool) {
  LatheHolderData d;
  if (GetToolHolderData(tool, &d, nullptr)) return d.refAngle;
  const QVTools::QV_LatheTool* lathe = QVTools::GetLatheTool(tool);
  return lathe ? lathe->GetInsertAngle() : 0;
}

// The record decides when there is one; without it only tool types 210 and 211 count as flagged.
bool ToolHasHolderFlag(int32_t tool) {
  LatheHolderData d;
  if (GetToolHolderData(tool, &d, nullptr)) return d.flagB != 0;
  return GrooveOrCutOff(tool);
}

double InsertStartAngle(int32_t tool) {
  return LTlInsertEdgeAngle(QVTools::GetLatheTool(tool));
}
double InsertEndAngle(int32_t tool) {
  return LTlInsertEdgeComplement(QVTools::GetLatheTool(tool));
}

// Finds a point (c, b) from the insert's shape and returns it with both signs turned, ready for
// GetHolderMatrix to translate by. Threading kinds take it from the thread's width or edge, kinds
// that amount to a full radius from the tip radius, and the remaining kinds from the edge angles,
// the holder's reference angle and its gauge tip radius.
TPt3d GetToolRefOffset(int32_t tool) {
  const QVTools::QV_LatheTool* lathe = QVTools::GetLatheTool(tool);
  if (!lathe) return {};
  const int32_t k = LatheKindIndex(tool);
  double c = 0, b = 0;
  const double r = GetLTlTipRad(tool);
  if (k == 12) {
    const auto* thread = dynamic_cast<const QVTools::QV_ThreadNLT*>(lathe);
    if (thread) b = thread->GetWidth(true) - thread->GetTipOffset(true);
  } else if (k == 13) {
    double edge[2] = {};
    if (const auto* thread = dynamic_cast<const QVTools::QV_ThreadLLT*>(lathe)) {
      thread->GetThreadEdge(edge, true);
    }
    TPt3d p{edge[0], edge[1], 0};
    // The two steps run at 60 and -30 degrees, a right angle apart, so the edge is laid off in
    // turned axes, starting from its negated position.
    if (lathe->GetHolderType() == 1) {
      const TPt3d from{-edge[0], -edge[1], 0};
      p = PointOnCircleAt(PointOnCircleAt(from, 60, edge[0]), -30, edge[1]);
    }
    c = p.x;
    b = p.y;
  } else if (k == 3 || k == 10) {
    c = b = r;
  } else if (k == 15 || k == 16) {
    c = b = 0;
  } else if (k == 14 && std::fabs(2 * r - lathe->GetSize(true)) <= kNear) {
    c = b = r;
  } else {
    // The signs of these two angles choose the start point below. A is the end angle and B the
    // start angle.
    const double A = InsertEndAngle(tool);
    const double B = InsertStartAngle(tool);
    const double t = GetToolHolderGageTipRad(tool);
    double h = GetToolHolderRefAngle(tool);
    const double s = Sin(lathe->GetTipHalfAngle());
    // A tip without a half-angle would lay the offset off at infinity: none along h, and the
    // start points that divide by s take the gauge radius itself.
    const bool flat = std::fabs(s) < kNear;
    // The distance to move along h when the tool's tip radius differs from the gauge radius. With
    // r 0.05, t 0.03 and a half-angle of 30 degrees it is 0.02 / 0.5 = 0.04; with equal radii it
    // is 0 and the start point stands.
    double u = flat ? 0 : (r - t) / s;
    TPt3d start{t, t, 0};
    bool done = false;
    TPt3d result;
    if (A >= 0 && B >= 0) {
      start = {t, t, 0};
    } else if (A >= 0 && B < 0) {
      // Zero when the angles are 90 degrees apart, as with A 50 and B -40. The start then lies on
      // y 0 at the gauge radius instead of at a distance worked out from h.
      const double v = std::fabs(A - B - 90);
      if (k == 5 && v <= kNear && h <= 180) {
        result = PointOnCircleAt(TPt3d{t, 0, 0}, h, u);
        done = true;
      } else if (v <= kNear) {
        start = {t, 0, 0};
      } else {
        start = {t, flat ? t : Sin(h) * t / s, 0};
      }
    } else if (A < 0 && B >= 0) {
      // The turned h serves both the start point and the final step. A reference angle of 120
      // becomes 30, and the start's x is then sin 60 * t / s.
      if (k != 4) h -= 90;
      start = {flat ? t : Sin(90 - h) * t / s, t, 0};
    } else {
      // With both angles negative everything is mirrored: the start goes to the opposite quadrant
      // and the step runs backwards along h.
      start = {-t, -t, 0};
      u = -u;
    }
    if (!done) result = PointOnCircleAt(start, h, u);
    c = result.x;
    b = result.y;
  }
  return {-c, -b, 0};
}

// The matrix that takes a holder outline from the database's inches to its place in the part's
// units. It fills the caller's matrix and returns the same one.
trMatrix& GetHolderMatrix(int32_t tool, trMatrix& out) {
  if (PartInches()) {
    GetIdentityMatrix(out);
  } else {
    ScalingMatrix(out, TPt3d{25.4, 25.4, 25.4});
  }
  // The offset is already in part units, and the translation goes onto a matrix that must have
  // been set by then.
  TranslateMatrix(out, GetToolRefOffset(tool));
  return out;
}

// The holder's points in part units, cut off in x at the rendered length; empty without a database
// holder or an outline. The first point is not repeated at the end, so callers that need a closed
// shape close it themselves.
std::vector<TPt3d> GetHolderOutline(int32_t tool) {
  std::vector<TPt3d> pts;
  LatheHolderOutline outline;
  if (!GetToolHolderData(tool, nullptr, &outline) || outline.count == 0) return pts;
  trMatrix m;
  GetHolderMatrix(tool, m);
  for (int32_t i = 0; i < outline.count; ++i) {
    TPt3d p{outline.points[i][0], outline.points[i][1], 0};
    pts.push_back(TransformPos(p, m));
  }
  const QVTools::QV_LatheTool* lathe = QVTools::GetLatheTool(tool);
  const double L = lathe->GetRenderedHolderLen(true);
  const double tol = ToolGeoTolerance();
  // The ends of edges parallel to y, else to x: the holder's steps, which the cut keeps.
  std::vector<double> xs;
  // An edge between neighbours at x 3 records 3 once, by its end point. The edge from the last
  // point back to the first is not looked at.
  for (size_t i = 1; i < pts.size(); ++i) {
    if (std::fabs(pts[i].x - pts[i - 1].x) < tol) xs.push_back(pts[i].x);
  }
  if (xs.size() < 2) {
    xs.clear();
    for (size_t i = 1; i < pts.size(); ++i) {
      if (std::fabs(pts[i].y - pts[i - 1].y) < tol) xs.push_back(pts[i].x);
    }
  }
  double limit = L;
  // The second largest x is the last step before the far end. With xs of 1, 3 and 6 and L 2, the
  // limit is 3 plus ten tolerances: the step at 3 survives and the points at 6 are pulled in to
  // just beyond it. Fewer than two values leave L as the limit.
  if (xs.size() >= 2) {
    std::sort(xs.begin(), xs.end());
    limit = std::max(xs[xs.size() - 2] + 10 * tol, L);
  }
  for (TPt3d& p : pts) {
    if (p.x > limit) p.x = limit;
  }
  return pts;
}

bool GetHolderOutlinePath(int32_t tool, const trMatrix* orientation, CPath& path) {
  std::vector<TPt3d> pts = GetHolderOutline(tool);
  // Fewer than two points make no line, and the path is then neither opened nor changed.
  if (pts.size() < 2) return false;
  if (orientation) {
    for (TPt3d& p : pts) TransformPos(p, *orientation);
  }
  if (!path.is_open() && !path.open(2, -1)) return false;
  const TPt3d first = pts.front();
  const TPt3d last = pts.back();
  // The outline may come closed or open from the database. The first point is added only when the
  // ends differ, so no line of zero length is drawn.
  if (std::fabs(first.x - last.x) > kNear || std::fabs(first.y - last.y) > kNear ||
      std::fabs(first.z - last.z) > kNear) {
    pts.push_back(first);
  }
  for (size_t i = 1; i < pts.size(); ++i) path.append(MakeLineFeature(pts[i - 1], pts[i]));
  return true;
}

double GetHolderOutlineMaxX(int32_t tool) {
  const std::vector<TPt3d> pts = GetHolderOutline(tool);
  if (pts.empty()) return 0;
  // Starting from the first point and not from 0 keeps the answer right for an outline lying
  // wholly at negative x.
  double x = pts.front().x;
  for (const TPt3d& p : pts) x = std::max(x, p.x);
  return x;
}

// Writes one line per value, each ended by a carriage return. The caller's buffer must have room
// for 256 characters, as up to 255 and a NUL are written. Without a lathe tool the text is empty.
void DescribeLatheTool(int32_t tool, char* text) {
  if (!text) return;
  text[0] = 0;
  const QVTools::QV_LatheTool* lathe = QVTools::GetLatheTool(tool);
  if (!lathe) return;
  std::string out;
  char lengthFormat[16];
  // Builds the format itself: "%.3f" for an inch part, "%.1f" for a millimetre one.
  std::snprintf(lengthFormat, sizeof lengthFormat, "%%.%df", PartInches() ? 3 : 1);
  char value[64];
  // Both helpers write into the same buffer, so a result has to be used before the next call;
  // AddLine copies it at once.
  auto length = [&](double v) {
    std::snprintf(value, sizeof value, lengthFormat, v);
    return value;
  };
  auto angle = [&](double v) {
    std::snprintf(value, sizeof value, "%3.1f", v);
    return value;
  };
  const int32_t type = lathe->GetHolderType();
  if (type == 0 || type == 1 || lathe->GetHolderDataAllowToolBlock()) {
    AddLine(out, length(lathe->GetHolderDataShankSize(true)), 1);
    AddLine(out, length(lathe->GetHolderDataFDim(true)), 2);
  }
  if (type == 1) {
    // Both stay 0 when the tool has no holder id or the record is not found, and the two lines are
    // written all the same.
    double first = 0, second = 0;
    LatheHolderData d;
    if (lathe->GetHolderID() > -1 && LookupLatheHolder(lathe->GetHolderID(), &d, nullptr)) {
      first = ToPartUnits(d.firstLength);
      second = ToPartUnits(d.secondLength);
    }
    AddLine(out, length(first), 3);
    AddLine(out, length(second), 4);
  }
  const double edge = ToolEdgeAngle(tool);
  const double half = lathe->GetTipHalfAngle();
  // Outside holder type 4 this is what the edge angle and the full tip angle leave of 90 degrees:
  // an edge of 5 and a half-angle of 40 give 90 - 5 - 80 = 5.
  AddLine(out, angle(type == 4 ? InsertEndAngle(tool) : 90 - edge - 2 * half), 5);
  AddLine(out, angle(edge), 6);
  if (LatheKindIndex(tool) == 3) {
    if (const auto* round = dynamic_cast<const QVTools::QV_RoundRLT*>(lathe)) {
      AddLine(out, angle(round->GetIncludeAngle()), 8);
    }
  }
  double profile = 0;
  if (ToolProfileAngle(tool, &profile)) {
    AddLine(out, angle(profile - lathe->GetHolderDataMaxPlungeAngle()), 9);
  }
  const size_t n = std::min<size_t>(out.size(), 255);
  std::memcpy(text, out.data(), n);
  text[n] = 0;
}

// Loads the holders that suit the tool into the list and returns how many there are. The choice
// goes to index 0 even when nothing matched; FindToolHolderIndex can then move it to the tool's
// own holder.
int32_t LoadMatchingLatheHolders(int32_t tool) {
  const QVTools::QV_LatheTool* lathe = QVTools::GetLatheTool(tool);
  if (!lathe || lathe->GetHolderType() == 2) return 0;
  const int32_t type = lathe->GetHolderType();
  // Turret group 1's shank size is kept in metres; the database takes inches.
  const double shank = GetTG1ShankSize() * 1000 / 25.4;
  // Insert kinds in the database are the lathe type less 200, so type 210 asks for kind 10.
  const int32_t count = LoadDBLatheHolders(type, int32_t(lathe->GetType()) - 200,
                                           int32_t(lathe->GetSizeEnum()), shank,
                                           type == 0 ? 1 : -1, ToolGeoTolerance());
  // The lathe list's choice; the mill dialog's reaction to a choice does not apply.
  SetCurHolderIndex(0, true);
  return count;
}

// Asks only whether a holder would fit and does not touch the current choice. The mode comes from
// the caller, so it can be asked for a holder type the tool does not have yet.
bool LookUpLatheHolder(int32_t mode, int32_t tool, int32_t flag) {
  const QVTools::QV_LatheTool* lathe = QVTools::GetLatheTool(tool);
  if (!lathe) return false;
  // Turret group 1's shank size is kept in metres; the database takes inches.
  const double shank = GetTG1ShankSize() * 1000 / 25.4;
  return CountDBLatheHolders(mode, int32_t(lathe->GetType()) - 200, int32_t(lathe->GetSizeEnum()), shank, flag,
                             ToolGeoTolerance()) > 0;
}

bool FindToolHolderIndex(int32_t tool) {
  const QVTools::QV_LatheTool* lathe = DBLatheTool(tool);
  const CTlHolder& registry = CTlHolder::instance();
  if (!lathe || registry.num_lholders() == 0) return false;
  tLTHolder rec;
  tLTHolderPoly poly;
  const int32_t index = registry.find_lholder_match(lathe->GetHolderID(), &rec, &poly);
  // A miss is passed on as well: the negative index becomes the current choice. The early return
  // above leaves the choice as it was.
  SetCurHolderIndex(index, true);
  return index >= 0;
}

bool GetCurrentHolderData(int32_t tool, tLTHolder* out) {
  const QVTools::QV_LatheTool* lathe = DBLatheTool(tool);
  const CTlHolder& registry = CTlHolder::instance();
  if (!lathe || !out || registry.num_lholders() == 0) return false;
  tLTHolder at;
  tLTHolderPoly poly;
  if (registry.retrieve_lholder(GetCurHolderIndex(), &at, &poly) != 0) return false;
  const double id = lathe->GetHolderID();
  // The tool's own id only has to be somewhere in the list; the row handed out is the one at the
  // current index.
  if (double(at.id) != id) {
    tLTHolder any;
    if (registry.find_lholder_match(id, &any, &poly) < 0) return false;
  }
  *out = at;
  return true;
}

// The index of the first listed holder with exactly this id, or -1. A number without a lathe tool
// still searches; only a tool of holder type 2 is turned away.
int32_t FindLatheHolderIndex(int32_t tool, double id) {
  const QVTools::QV_LatheTool* lathe = QVTools::GetLatheTool(tool);
  if (lathe && lathe->GetHolderType() == 2) return -1;
  const CTlHolder& registry = CTlHolder::instance();
  for (int32_t i = 0; i < registry.num_lholders(); ++i) {
    if (registry.get_lholder_id(i) == id) return i;
  }
  return -1;
}

double GetLatheHolderId(int32_t index) { return CTlHolder::instance().get_lholder_id(index); }
