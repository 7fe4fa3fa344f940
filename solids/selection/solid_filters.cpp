#include "solids/selection/solid_filters.h"

#include <cctype>
#include <string>

#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "geometry/selection_filters.h"
#include "platform/vecmat.h"
#include "services/alerts.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"

namespace {

constexpr int16_t kAlertList = 911, kNoneMatched = 76;

std::string Upper(const char* s) {
  std::string out(s ? s : "");
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool ByComment(const char* pattern, bool exact, bool matchCase, bool select) {
  CSolidList& list = GetSolidSelectList();
  bool any = false;
  for (int32_t s = 1; s <= SolidCount(); ++s) {
    if (!IsSolidLive(s)) continue;
    char comment[kSolidTextMax + 1];
    GetSolidComment(s, comment);
    if (!SolidCommentMatches(comment, pattern, exact, matchCase)) continue;
    any = true;
    if (select) {
      if (!list.HasBody(s)) list.AddBody(s, true);
    } else {
      list.RemoveBody(s, true);
    }
  }
  if (!any) {
    OK_Alert(kAlertList, kNoneMatched);
    return false;
  }
  if (GetSelectionFilterHooks().refreshPaletteButtons) GetSelectionFilterHooks().refreshPaletteButtons();
  return true;
}

}  // namespace

bool SolidCommentMatches(const char* comment, const char* pattern, bool exact, bool matchCase) {
  const std::string c = matchCase ? std::string(comment ? comment : "") : Upper(comment);
  const std::string p = matchCase ? std::string(pattern ? pattern : "") : Upper(pattern);
  return exact ? c == p : c.find(p) != std::string::npos;
}

bool SelectSolidsByComment(const char* pattern, bool exact, bool matchCase) {
  return ByComment(pattern, exact, matchCase, true);
}
bool DeselectSolidsByComment(const char* pattern, bool exact, bool matchCase) {
  return ByComment(pattern, exact, matchCase, false);
}

void SelectSolidsByDepth(double lo, double hi, bool select) {
  CSolidList& list = GetSolidSelectList();
  const double tol = UnitTolerance();
  const int16_t cs = GetCurCS();
  for (int32_t s = 1; s <= SolidCount(); ++s) {
    if (!IsSolidLive(s)) continue;
    CBox3d box;
    GetSolidBox(s, cs, box);
    if (box.IsEmpty() || box.min.z < lo - tol || box.max.z > hi + tol) continue;
    if (select) {
      if (!list.HasBody(s)) list.AddBody(s, true);
    } else {
      list.RemoveBody(s, true);
    }
  }
}

void InstallSolidFilters() {
  SelectionFilterHooks h = GetSelectionFilterHooks();
  h.solidsByDepth = SelectSolidsByDepth;
  SetSelectionFilterHooks(h);
}
