/*
 * Chooses the database row that best fits a process by narrowing an alloy's rows in stages. A
 * query is first built from the current process, its tool and, for some operations, an earlier
 * process; the selector then reads the rows and narrows them, taking a substitute where a stage
 * finds no match. The first three stages walk runs of equal rows and so rely on rows sorted by
 * kind, then hardness, then tool material. The buffer carries the wanted hardness in and the
 * chosen row out. Without a current process, the lookup by name goes by hardness alone.
 */
#include "tools/material/cutting_data_select.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "services/alerts.h"
#include "tools/keys/tool_info.h"
#include "tools/material/material_db.h"

namespace {

constexpr double kBand = 1e-6;
constexpr int16_t kTextsID = 8;
constexpr int16_t kUnsuitableItem = 20;

void (*gAlertHook)() = nullptr;

int32_t KindOf(const CuttingDataRow& r) { return std::atoi(FieldText(r.kind, sizeof r.kind).c_str()); }
int32_t MaterialOf(const CuttingDataRow& r) {
  return std::atoi(FieldText(r.toolMaterial, sizeof r.toolMaterial).c_str());
}
double DepthOf(const CuttingDataRow& r) { return FixedNumberValue(r.depth, sizeof r.depth); }
double DiameterOf(const CuttingDataRow& r) { return FixedNumberValue(r.diameter, sizeof r.diameter); }
int32_t Sign(double v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Walks forward from *start over count rows: smaller rows are passed, the first equal row starts
// a run whose length is answered; a greater row or the end stops with 0.
template <class Cmp>
int32_t FindRowRun(const std::vector<CuttingDataRow>& rows, int32_t* start, int32_t count, Cmp cmp) {
  // The rows have to be sorted in the order cmp tests. *start moves even when nothing matches: for
  // kinds 2, 2, 5, 5 and a wanted 3 it ends at index 2, and for a wanted 9 at index 4, one past
  // the end.
  const int32_t end = *start + count;
  int32_t i = *start;
  while (i < end && cmp(rows[size_t(i)]) < 0) ++i;
  *start = i;
  if (i >= end || cmp(rows[size_t(i)]) > 0) return 0;
  int32_t n = 0;
  while (i + n < end && cmp(rows[size_t(i + n)]) == 0) ++n;
  return n;
}

int32_t HardnessCompare(const CuttingDataRow& a, const CuttingDataRow& b) {
  return CompareMaterialNames(a.hardness, sizeof a.hardness, b.hardness, sizeof b.hardness);
}

void AlertUnsuitableTool() {
  if (gAlertHook) {
    gAlertHook();
    return;
  }
  OK_Alert(kTextsID, kUnsuitableItem);
}

bool InRange(int32_t v, std::initializer_list<int32_t> set) {
  for (int32_t s : set)
    if (v == s) return true;
  return false;
}

}  // namespace

void SetCuttingDataAlertHook(void (*alert)()) { gAlertHook = alert; }

bool WantedRowKind(bool lathe, int32_t pk, int32_t t, int32_t* kind, bool* quiet) {
  *kind = CuttingDataQuery::kNoKind;
  *quiet = false;
  // Used by lathe process 3 and mill process 0; only the latter also accepts tool kinds 18 and 19.
  // A tool kind in none of the lists returns false with *kind still at kNoKind.
  auto drill = [&](int32_t maxKind, bool withFormKinds) {
    if (InRange(t, {0, 1, 2, 6, 7, 8, 11}) || (withFormKinds && InRange(t, {18, 19}))) *kind = 2;
    else if (t == 9 || t == 16) *kind = 0;
    else if (t == 10 || t == 17) *kind = 8;
    else if (t == 12) *kind = 6;
    else if (t == 13) *kind = 7;
    else return false;
    (void)maxKind;
    return true;
  };
  if (lathe) {
    switch (pk) {
      case 0:
        if (t == 11) *kind = 10;
        else if (t >= 0 && t <= 14) *kind = 9;
        else return false;
        return true;
      case 1:
        if (t == 10 || t == 11) *kind = 10;
        else if (t >= 0 && t <= 14) *kind = 9;
        else {
          *quiet = true;
          return false;
        }
        return true;
      case 2:
        if (t >= 0 && t <= 14) {
          *kind = 11;
          return true;
        }
        return false;
      case 3:
        return drill(17, false);
      default:
        // Success with kNoKind raises no alert; rows with kinds below 255 all compare smaller, so
        // the selection then ends on the last row.
        return true;  // no row kind: 255
    }
  }
  switch (pk) {
    case 0:
      return drill(19, true);
    case 1:
    case 3:
    case 2: {
      const int32_t side = pk == 2 ? 4 : 3;
      if (InRange(t, {0, 1, 2, 5, 13, 15, 18, 19})) *kind = side;
      else if (InRange(t, {3, 4, 14})) *kind = 5;
      else return false;
      return true;
    }
    case 4:
      *kind = 3;
      return true;
    default:
      return true;
  }
}

int32_t RowKindForProcess(const CuttingDataQuery& q, const CuttingDataRow& row) {
  // Either flag makes each row compare greater, so the kind walk stops at once and the selector
  // answers row 0.
  if (q.toolUnsuitable || q.anyKindGreater) return 1;
  return Sign(double(KindOf(row) - q.wantedKind));
}

double RowDiameterScore(const CuttingDataQuery& q, const CuttingDataRow* other, const CuttingDataRow& row) {
  // A zero score counts as a full match, so for the other kinds the diameter round keeps all
  // candidates.
  if (!InRange(KindOf(row), {1, 2, 3, 4, 6, 7})) return 0;
  const double against = other ? q.unit * DiameterOf(*other) : q.toolDiameter;
  return q.unit * DiameterOf(row) - against;
}

double RowDepthScore(const CuttingDataQuery& q, const CuttingDataRow* other, const CuttingDataRow& row) {
  // Against another row the process no longer matters, only whether the two depths are equal; this
  // is how the depth round gathers the rows that tie with the closest one.
  if (other) return (DepthOf(row) - DepthOf(*other)) * q.unit;
  if (q.depthKindA >= 0 || q.depthKindB >= 0) {
    const int32_t k = KindOf(row);
    if (k != q.depthKindA && k != q.depthKindB) return 0;
  }
  switch (q.depth) {
    case CuttingDataQuery::Depth::kNone:
      return 0;
    case CuttingDataQuery::Depth::kAgainst:
      return q.unit * DepthOf(row) - q.compareDepth;
    case CuttingDataQuery::Depth::kAgainstRowDiameter:
      return q.unit * DepthOf(row) - DiameterOf(row);
    case CuttingDataQuery::Depth::kThreadBound: {
      const std::string text = FieldText(row.depth, sizeof row.depth);
      // The bound is one inch in the part's units: a 20 mm thread is under 25.4 and wants a text
      // starting with <, while a thread of exactly one inch wants >.
      const char want = q.unit > q.threadDiameter ? '<' : '>';
      return !text.empty() && text[0] == want ? 0 : -1;
    }
  }
  return 0;
}

int16_t SelectBestCuttingDataRow(const CuttingDataQuery& q, int16_t family, int16_t alloy,
                                 CuttingDataRow* buffer) {
  // The rows are read and compared over several calls (and an alert): no purge in between.
  MaterialDBBusyScope busy;
  const int16_t n = CountRows(family, alloy);
  if (n <= 0 || !buffer) return -1;
  std::vector<CuttingDataRow> rows(static_cast<size_t>(n));
  for (int16_t i = 0; i < n; ++i)
    if (!GetCuttingDataRow(family, alloy, i, &rows[size_t(i)])) return -1;
  if (q.toolUnsuitable) AlertUnsuitableTool();  // once per selection

  auto finish = [&](int32_t at) {
    if (at >= n) at = n - 1;
    *buffer = rows[size_t(at)];
    return int16_t(at);
  };

  // 1. Kind.
  int32_t start = 0;
  const int32_t kindCount = FindRowRun(rows, &start, n, [&](const CuttingDataRow& r) { return RowKindForProcess(q, r); });
  // The kind is missing, so the answer is the first row of the next greater kind, or the last row
  // when there is none; the later stages are skipped.
  if (kindCount == 0) return finish(start);

  // 2. Hardness: the wanted one, else the next greater present, else the greatest.
  const CuttingDataRow wanted = *buffer;
  int32_t hs = start;
  int32_t hc = FindRowRun(rows, &hs, kindCount, [&](const CuttingDataRow& r) { return HardnessCompare(r, wanted); });
  if (hc == 0) {
    const int32_t kindEnd = start + kindCount;
    const CuttingDataRow& pick = hs < kindEnd ? rows[size_t(hs)] : rows[size_t(kindEnd - 1)];
    // The run is searched again from the start of the kind because pick may be the last row of its
    // hardness. With rows 150, 200, 200 and a wanted 300, pick is the third row and the run found
    // is the second and third.
    int32_t s = start;
    hc = FindRowRun(rows, &s, kindCount, [&](const CuttingDataRow& r) { return HardnessCompare(r, pick); });
    hs = s;
  }

  // 3. Tool material: the tool's own, else its group, else every hardness row.
  std::vector<int32_t> candidates;
  int32_t ms = hs;
  const int32_t m = q.toolMaterial;
  const int32_t mc = FindRowRun(rows, &ms, hc, [&](const CuttingDataRow& r) { return Sign(double(MaterialOf(r) - m)); });
  if (mc > 0) {
    for (int32_t i = ms; i < ms + mc; ++i) candidates.push_back(i);
  } else {
    auto group = [&](int32_t lo, int32_t hi) {
      for (int32_t i = hs; i < hs + hc; ++i)
        if (MaterialOf(rows[size_t(i)]) >= lo && MaterialOf(rows[size_t(i)]) <= hi) candidates.push_back(i);
      return !candidates.empty();
    };
    // Tool material 4 with rows of only 1, 3 and 5 takes the rows of 3 and 5; the row of 1 would
    // count only if no row of 3 to 5 were there. A material outside 1 to 6 goes straight to all
    // rows of this hardness.
    if (m >= 3 && m <= 6) {
      if (!group(3, 5)) group(1, 2);
    } else if (m == 1 || m == 2) {
      if (!group(1, 2)) group(3, 5);
    }
    if (candidates.empty())
      for (int32_t i = hs; i < hs + hc; ++i) candidates.push_back(i);
  }

  // 4 and 5. Diameter, then depth: the rows within the band, else those matching the closest.
  using Score = double (*)(const CuttingDataQuery&, const CuttingDataRow*, const CuttingDataRow&);
  // Needs a non-empty list. For a tool of 0.5 and row diameters 0.25, 0.75 and 0.25, nothing
  // matches exactly and each distance is 0.25; the strict < below keeps the earliest row, and the
  // last pass then keeps both rows of 0.25 and drops 0.75.
  auto round = [&](const std::vector<int32_t>& in, Score score) {
    std::vector<int32_t> kept;
    for (int32_t i : in)
      if (std::fabs(score(q, nullptr, rows[size_t(i)])) < kBand) kept.push_back(i);
    if (!kept.empty()) return kept;
    double best = 3.4e38;
    int32_t bestAt = in.front();
    for (int32_t i : in) {
      const double s = std::fabs(score(q, nullptr, rows[size_t(i)]));
      if (s < best) {
        best = s;
        bestAt = i;
      }
    }
    for (int32_t i : in)
      if (std::fabs(score(q, &rows[size_t(bestAt)], rows[size_t(i)])) < kBand) kept.push_back(i);
    return kept;
  };
  const std::vector<int32_t> byDiameter = round(candidates, RowDiameterScore);
  if (byDiameter.empty()) return finish(candidates.front());
  const std::vector<int32_t> byDepth = round(byDiameter, RowDepthScore);
  if (byDepth.empty()) return finish(byDiameter.front());
  return finish(byDepth.front());
}

int16_t FindRowByHardness(int16_t family, int16_t alloy, const std::string& hardness) {
  const int16_t n = CountRows(family, alloy);
  if (n <= 0) return -1;
  CuttingDataRow probe{};
  SetFieldText(probe.hardness, sizeof probe.hardness, hardness);
  for (int16_t i = 0; i < n; ++i) {
    CuttingDataRow r;
    if (!GetCuttingDataRow(family, alloy, i, &r)) return -1;
    const int32_t c = HardnessCompare(r, probe);
    if (c == 0) return i;
    // With rows 150, 200 and 250, a wanted 220 stops at 250 and answers the row of 200: this
    // lookup falls back downward, while the selector above takes the next greater hardness.
    if (c > 0) return i == 0 ? 0 : int16_t(i - 1);
  }
  return int16_t(n - 1);
}

namespace {

// The nearest process before n, in use, that passes the test.
template <class Test>
int16_t PreviousProcess(int16_t n, Test test) {
  for (int16_t p = int16_t(n - 1); p >= 1; --p)
    if (GetProcessStatus(p) != 0 && test(p)) return p;
  return 0;
}

double InfoDouble(const trOpInfo& info, int32_t at) { return info.get(OpInfoField<double>{at}); }
int32_t InfoInt(const trOpInfo& info, int32_t at) { return info.get(OpInfoField<int32_t>{at}); }

}  // namespace

bool CuttingDataQueryForCurrentProcess(CuttingDataQuery* q) {
  const int16_t p = GetCurrentProcess();
  if (p <= 0 || GetProcessStatus(p) == 0 || !q) return false;
  *q = CuttingDataQuery{};
  const bool lathe = GetProcessMachineType(p) == 1;
  const int32_t pk = lathe ? GetLProcessType(p) : GetMProcessType(p);
  const int16_t tool = GetProcessTool(p);
  // Lathe process 3 has its tool looked up among the mill kinds, which matches the drill lists
  // that WantedRowKind uses for it.
  const bool latheTool = lathe && pk != 3;
  const int32_t toolKind = latheTool ? GetLTlType(tool) : GetMTlType(tool);
  bool quiet = false;
  const bool suits = WantedRowKind(lathe, pk, toolKind, &q->wantedKind, &quiet);
  q->toolUnsuitable = !suits && !quiet;
  q->anyKindGreater = !suits && quiet;
  q->toolMaterial = GetToolMaterial(tool);
  q->toolDiameter = GetToolType(tool) == 0 ? 2.0 * GetMTlRad(tool) : 0.0;
  // The scores multiply row lengths by this before comparing, so the lengths put into the query
  // have to be in the part's units.
  q->unit = PartUnitsInches() ? 1.0 : 25.4;

  trOpInfo cur{};
  GetProcessOpInfo(&cur, p);
  auto millKind = [](int16_t n) { return GetProcessMachineType(n) == 0 ? GetMProcessType(n) : -1; };
  auto latheKind = [](int16_t n) { return GetProcessMachineType(n) == 1 ? GetLProcessType(n) : -1; };
  if (lathe && (pk == 0 || pk == 1)) {
    // Tool kinds such as 10 to 13 leave the depth at kNone, which scores 0 for each row, so the
    // depth round drops nothing.
    if (toolKind >= 10 && toolKind != 14) return true;
    q->depth = CuttingDataQuery::Depth::kAgainst;
    if (pk == 0) {
      // The depth is the drop in field 451 since the earlier process, 2.0 down to 1.9 giving 0.1.
      // With no earlier process it stays 0 and the rows of depth nearest zero win.
      const int16_t prev = PreviousProcess(p, [&](int16_t n) { const int32_t k = latheKind(n); return k >= 0 && k <= 2; });
      if (prev) {
        trOpInfo before{};
        GetProcessOpInfo(&before, prev);
        q->compareDepth = InfoDouble(before, 451) - InfoDouble(cur, 451);
      }
    } else {
      const int32_t mode = InfoInt(cur, 483);
      q->compareDepth = mode == 0 ? InfoDouble(cur, 767) : mode == 1 ? InfoDouble(cur, 782)
                        : mode == 2 ? InfoDouble(cur, 785) : 0.0;
    }
  } else if (lathe && pk == 2) {
    if (toolKind == 12 || toolKind == 13) {
      q->depth = CuttingDataQuery::Depth::kThreadBound;
      q->threadDiameter = InfoDouble(cur, 487) * 2.0;
    }
  } else if (!lathe && (pk == 1 || pk == 2)) {
    const int16_t prev = PreviousProcess(p, [&](int16_t n) { const int32_t k = millKind(n); return k == 1 || k == 2; });
    trOpInfo before{};
    if (prev) GetProcessOpInfo(&before, prev);
    if (pk == 1) {
      q->depthKindA = 3;
      q->depthKindB = 3;
      if (prev) {
        q->depth = CuttingDataQuery::Depth::kAgainst;
        q->compareDepth = InfoDouble(before, 3119) - InfoDouble(cur, 3119);
      } else {
        q->depth = CuttingDataQuery::Depth::kAgainstRowDiameter;
      }
    } else {
      q->depthKindA = 4;
      q->depthKindB = 5;
      q->depth = CuttingDataQuery::Depth::kAgainst;
      const double limit = InfoDouble(cur, 3177);
      // The depth is capped by field 3177: a drop from 0.5 to 0.1 is 0.4, and with a limit of 0.25
      // the query asks for 0.25. With no earlier process the limit itself is used.
      q->compareDepth = prev ? std::min(InfoDouble(before, 402) - InfoDouble(cur, 402), limit) : limit;
    }
  } else if (!lathe && pk == 4) {
    const int32_t mode = InfoInt(cur, 425);
    if (mode == 0 || mode == 1 || mode == 3) {
      const int32_t by = InfoInt(cur, 461);
      q->depth = CuttingDataQuery::Depth::kAgainst;
      q->compareDepth = by == 0 ? InfoDouble(cur, 465) : by == 1 ? InfoDouble(cur, 473) : 0.0;
    }
  }
  return true;
}

int16_t SelectBestCuttingDataRow(int16_t family, int16_t alloy, CuttingDataRow* buffer) {
  CuttingDataQuery q;
  if (!CuttingDataQueryForCurrentProcess(&q)) return -1;
  return SelectBestCuttingDataRow(q, family, alloy, buffer);
}

bool FindMaterialRow(int16_t* family, int16_t* alloy, int16_t* row, const std::string& familyName,
                     const std::string& alloyName, CuttingDataRow* buffer) {
  MaterialDBBusyScope busy;
  *family = *alloy = *row = -1;
  *family = FindFamily(familyName);
  if (*family >= 0) *alloy = FindAlloy(*family, alloyName);
  if (*family < 0 || *alloy < 0) return false;
  CuttingDataQuery q;
  // The best fit needs a buffer both for the wanted hardness and for the result. The fallback sets
  // only the index and leaves the buffer as it was.
  if (buffer && CuttingDataQueryForCurrentProcess(&q))
    *row = SelectBestCuttingDataRow(q, *family, *alloy, buffer);
  else
    *row = FindRowByHardness(*family, *alloy, buffer ? FieldText(buffer->hardness, sizeof buffer->hardness) : "");
  return *row >= 0;
}
