/*
 * Sorts solids into part, fixture and stock from two sources. The body entries of the current
 * selection are walked first and judged by their mark counts. For fixture and stock, a walk that
 * finds nothing gives way to a scan of the solid table for the current operation's work piece;
 * part queries have no such second source.
 */
#include "solids/profiles/solid_roles.h"

#include "document/opcreate/proc_geo_sources.h"
#include "geometry/coord_systems.h"
#include "geometry/solid_marks.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"

namespace {

enum : int32_t { kPartMark = 0, kFixtureMark = 1, kStockMark = 2 };
enum : int32_t { kStockType = 1, kFixtureType = 2 };

struct Marks {
  bool part, fixture, stock;
};
Marks MarksOf(const CSolidListBody& e) {
  return {e.CountValue(kPartMark) > 0, e.CountValue(kFixtureMark) > 0, e.CountValue(kStockMark) > 0};
}

// An entry marked both fixture and stock counts as stock only, and one that also holds part marks
// counts as neither.
bool FixtureEntry(const Marks& m) { return m.fixture && !m.part && !m.stock; }
bool StockEntry(const Marks& m) { return m.stock && !m.part; }

// Visits the body entries of the current selection in order until visit answers true.
template <class F>
bool AnyEntry(F visit) {
  // The position of the walk lives in the shared list itself, so a visit must not start another
  // walk over it.
  CSolidList& l = GetSolidSelectList();
  l.ResetIterator(kSolidListAny);
  int32_t solid = 0;
  CSolidListBody* e = nullptr;
  while (l.NextBody(&solid, &e))
    if (e && visit(solid, MarksOf(*e))) return true;
  return false;
}

bool WpSolidOfType(int32_t n, int32_t type, int32_t wp, bool allowFaceted) {
  return IsWpSolidOfType(n, type, wp) && (allowFaceted || !IsFacetSolid(n));
}

}  // namespace

int32_t CurrentOpWorkpiece() { return GetCSWorkpiece(int16_t(GetCurOpCS())); }

int32_t FindWPStockSolid(int32_t wp, bool allowFaceted) {
  // Solid numbers start at 1, which leaves 0 free to mean none.
  for (int32_t n = 1; n <= SolidCount(); ++n)
    if (WpSolidOfType(n, kStockType, wp, allowFaceted)) return n;
  return 0;
}

void GetWPFixtureSolids(int32_t wp, std::vector<int32_t>& out) {
  out.clear();
  for (int32_t n = 1; n <= SolidCount(); ++n)
    if (WpSolidOfType(n, kFixtureType, wp, false)) out.push_back(n);
}

bool WPHasFixtureSolid(int32_t wp) {
  for (int32_t n = 1; n <= SolidCount(); ++n)
    if (WpSolidOfType(n, kFixtureType, wp, false)) return true;
  return false;
}

bool SelectionHasPartSolids() {
  return AnyEntry([](int32_t, const Marks& m) { return m.part; });
}

bool HasFixtureSelection() {
  if (AnyEntry([](int32_t, const Marks& m) { return FixtureEntry(m); })) return true;
  return WPHasFixtureSolid(CurrentOpWorkpiece());
}

bool HasStockSelection(bool allowFaceted) {
  // The faceted test applies only to the work piece's solid; a picked stock entry counts whether
  // faceted or not.
  if (AnyEntry([](int32_t, const Marks& m) { return StockEntry(m); })) return true;
  return FindWPStockSolid(CurrentOpWorkpiece(), allowFaceted) != 0;
}

void GetPartSolids(std::vector<int32_t>& out) {
  out.clear();
  // Answering false keeps the walk going, so the entries after a match are collected too.
  AnyEntry([&](int32_t solid, const Marks& m) {
    if (m.part) out.push_back(solid);
    return false;
  });
}

void GetFixtureSolids(std::vector<int32_t>& out) {
  out.clear();
  AnyEntry([&](int32_t solid, const Marks& m) {
    if (FixtureEntry(m)) out.push_back(solid);
    return false;
  });
  // A single picked fixture is enough to keep the work piece's own fixtures out of the list.
  if (out.empty()) GetWPFixtureSolids(CurrentOpWorkpiece(), out);
}

void GetStockSolids(std::vector<int32_t>& out, bool allowFaceted) {
  out.clear();
  AnyEntry([&](int32_t solid, const Marks& m) {
    if (StockEntry(m)) out.push_back(solid);
    return false;
  });
  if (out.empty())
    if (const int32_t s = FindWPStockSolid(CurrentOpWorkpiece(), allowFaceted)) out.push_back(s);
}

void InstallSolidRoles() {
  // Starts from the installed hooks so that setting this one keeps the others.
  ProcGeoSourceHooks p = GetProcGeoSourceHooks();
  p.hasSolidSelection = SelectionHasPartSolids;
  SetProcGeoSourceHooks(p);
  SetHasMarkedSolidProc(HasFixtureSelection);
}
