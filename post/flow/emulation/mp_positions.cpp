#include "post/flow/emulation/mp_positions.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/flow/emulation/plugin_post_services.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/run/post_exception.h"

namespace Korvanex::MultiPart {

namespace {
int32_t AtLeast1(int32_t v) { return std::max(1, v); }

bool PerSide(const MultiPartData& rec) { return rec.I(Off::kPerSideGrids) != 0; }

// Sides the list walks: the record's, one with the single-position setting, at most the side
// records there are.
int32_t SideCount(const MultiPartData& rec) {
  if (rec.I(Off::kSinglePos) == 1) return 1;
  return std::clamp(rec.I(Off::kSides), 0, kMaxSides);
}

int32_t SideColumns(const MultiPartData& rec, int32_t s) {
  return PerSide(rec) ? rec.SideI(s, Off::kSideColumns) : rec.I(Off::kColumns);
}
int32_t SideRows(const MultiPartData& rec, int32_t s) {
  return PerSide(rec) ? rec.SideI(s, Off::kSideRows) : rec.I(Off::kRows);
}

// The sort key of a position (axis -1: its Z).
double Key(const std::array<double, 6>& pos, const std::array<double, 6>& off, int32_t axis) {
  if (axis < 0) return std::fmod(pos[2] + off[2], 360.0);
  return std::fmod(pos[size_t(3 + axis)] + off[size_t(3 + axis)], 360.0);
}

template <class T, class KeyFn, class SameRun>
void SortRuns(std::vector<T>& v, int32_t mode, KeyFn key, SameRun sameRun) {
  if (mode == 0 || v.size() < 2) return;
  auto less = [&](const T& a, const T& b) { return key(a) < key(b); };
  if (mode != 1 && mode != 2) {
    std::stable_sort(v.begin(), v.end(), less);
    return;
  }
  size_t start = 0;
  while (start < v.size()) {
    size_t end = start + 1;
    while (end < v.size() && sameRun(v[start], v[end], mode)) ++end;
    std::stable_sort(v.begin() + std::ptrdiff_t(start), v.begin() + std::ptrdiff_t(end), less);
    start = end;
  }
}

bool SameRun(const ParPos& a, const ParPos& b, int32_t mode) {
  return mode == 1 ? a.group == b.group : a.tool == b.tool;
}
}  // namespace

int32_t GetRotaryAxisIndex() {
  int32_t axes = 0;
  double d[3] = {0, 0, 0};
  if (EmulationPartInfoI(18, &axes) != 0 || axes < 4) return -1;
  if (EmulationPartInfoD(21, d) != 0) return -1;
  if (std::fabs(d[0]) > 0.9999) return 0;
  if (std::fabs(d[1]) > 0.9999) return 1;
  if (std::fabs(d[2]) > 0.9999) return 2;
  return -1;
}

int32_t LoopRotaryAxisIndex() {
  int32_t axes = 0;
  double d[3] = {0, 0, 0};
  if (EmulationPartInfoI(18, &axes) != 0 || axes < 4) return 1;
  if (EmulationPartInfoD(21, d) != 0) return 1;
  if (std::fabs(d[2]) > 0.9999) return 2;
  if (std::fabs(d[1]) > 0.9999) return 1;
  if (std::fabs(d[0]) > 0.9999) return 0;
  return 1;
}

int32_t CountCsSlots() {
  const std::vector<int16_t> ops = EmulationOpIndexList();
  if (ops.size() < 2) return 0;
  std::vector<int32_t> distinct;
  for (int16_t op : ops) {
    if (op == 1 || op >= kMaxOpNumber) continue;
    int32_t cs = 0;
    EmulationOpInfoI(op, 6, &cs);
    auto it = std::find(distinct.begin(), distinct.end(), cs);
    if (it == distinct.end()) it = distinct.insert(distinct.end(), cs);
    OpRecords()[size_t(op)].csSlot = int32_t(it - distinct.begin());
  }
  return int32_t(distinct.size());
}

int32_t AddGridPositions(const MultiPartData& rec, int32_t g, int32_t s, const std::vector<int32_t>& ops,
                         std::vector<ParPos>& list) {
  const bool perSide = PerSide(rec);
  const bool single = rec.I(Off::kSinglePos) == 1;
  int32_t cols = perSide ? rec.SideI(s, Off::kSideColumns) : rec.I(Off::kColumns);
  int32_t rows = perSide ? rec.SideI(s, Off::kSideRows) : rec.I(Off::kRows);
  const double firstX = perSide ? rec.SideD(s, Off::kSideFirstX) : rec.D(Off::kFirstX);
  const double firstY = perSide ? rec.SideD(s, Off::kSideFirstY) : rec.D(Off::kFirstY);
  const double stepX = perSide ? rec.SideD(s, Off::kSideStepX) : rec.D(Off::kStepX);
  const double stepY = perSide ? rec.SideD(s, Off::kSideStepY) : rec.D(Off::kStepY);
  const bool colMajor = (perSide ? rec.SideI(s, Off::kSideColumnMajor) : rec.I(Off::kColumnMajor)) != 0;
  const int32_t serp = perSide ? rec.SideI(s, Off::kSideSerpentine) : rec.I(Off::kSerpentine);
  if (single) cols = rows = 1;
  cols = AtLeast1(cols);
  rows = AtLeast1(rows);

  std::vector<double> xs, ys;
  bool explicitCoords = false;
  if (!perSide && rec.I(Off::kExplicitCoords) != 0) {
    explicitCoords = true;
    if (rec.lists[3].size() > 0) xs = ParseNumberList(rec.lists[3][0]);
    if (rec.lists[3].size() > 1) ys = ParseNumberList(rec.lists[3][1]);
  } else if (rec.I(Off::kPerSideGrids) == 1 && rec.sideValues[size_t(s)] == 1 && rec.sideLists[s].size() == 2) {
    explicitCoords = true;
    xs = ParseNumberList(rec.sideLists[s][0]);
    ys = ParseNumberList(rec.sideLists[s][1]);
  }
  auto at = [](const std::vector<double>& v, int32_t i) { return i >= 0 && size_t(i) < v.size() ? v[size_t(i)] : 0.0; };

  const auto& records = OpRecords();
  const int32_t outerN = colMajor ? cols : rows;
  const int32_t innerN = colMajor ? rows : cols;
  const bool outerDown = serp == 2 && (g + s) % 2 != 0;
  int32_t added = 0;
  for (int32_t oi = 0; oi < outerN; ++oi) {
    const int32_t o = outerDown ? outerN - 1 - oi : oi;
    const bool innerDown = (serp == 1 && o % 2 != 0) || (serp == 2 && (g + s + o) % 2 != 0);
    for (int32_t ii = 0; ii < innerN; ++ii) {
      const int32_t in = innerDown ? innerN - 1 - ii : ii;
      const int32_t column = colMajor ? o : in;
      const int32_t row = colMajor ? in : o;
      for (int32_t op : ops) {
        const MpOpRecord& r = records[size_t(op)];
        if ((r.sidesMask & 1) && !(s + 1 <= 12 && (r.sidesMask & (1 << (s + 1))))) continue;
        auto filtered = [](int32_t filter, int32_t index) {
          return (filter == 1 && index != 0) || (filter == 2 && index % 2 != 0) || (filter == 3 && index % 2 == 0);
        };
        if (filtered(r.filterX, column) || filtered(r.filterY, row) || filtered(r.filterB, s)) continue;
        ParPos e;
        e.op = op;
        e.cs = r.cs;
        e.column = column;
        e.row = row;
        e.gridX = explicitCoords ? at(xs, column) : column * stepX + firstX;
        e.gridY = explicitCoords ? at(ys, row) : row * stepY + firstY;
        e.wfoIndex = r.csSlot + 1;
        list.push_back(e);
        ++added;
      }
    }
  }
  return added;
}

void SortParPoses(const MultiPartData& rec, int32_t axis, std::vector<ParPos>& list) {
  SortRuns(
      list, rec.I(Off::kSortMode), [axis](const ParPos& e) { return Key(e.position, e.offsets, axis); }, SameRun);
}

void SetRetractHeights(const MultiPartData& rec, int32_t axis, std::vector<ParPos>& list) {
  for (size_t j = 0; j < list.size(); ++j) {
    if (j == 0) {
      list[j].retract = rec.D(Off::kRetRotChange);
      continue;
    }
    const double d = std::fmod(Key(list[j].position, list[j].offsets, axis) -
                                   Key(list[j - 1].position, list[j - 1].offsets, axis),
                               360.0);
    if (std::fabs(d) > 0.01)
      list[j].retract = rec.D(Off::kRetRotChange);
    else if (list[j].cs == list[j - 1].cs)
      list[j].retract = rec.D(Off::kRetSameCs);
    else
      list[j].retract = rec.D(Off::kRetCsChange);
  }
}

int32_t BuildParPoses(MultiPartData& rec, int32_t axis, std::vector<ParPos>& list) {
  SetOpGroupInfo(rec);
  const int32_t nCs = CountCsSlots();
  if (rec.I(Off::kSinglePos) == 1) {
    rec.SetI(Off::kColumns, 1);
    rec.SetI(Off::kRows, 1);
  }
  const int32_t sides = SideCount(rec);
  std::vector<int32_t> prefix(size_t(sides) + 1, 0);
  for (int32_t s = 0; s < sides; ++s)
    prefix[size_t(s) + 1] = prefix[size_t(s)] + AtLeast1(SideColumns(rec, s)) * AtLeast1(SideRows(rec, s));
  const bool perSide = PerSide(rec);
  const bool explicitB = !perSide && rec.I(Off::kExplicitCoords) != 0;
  std::vector<double> bs;
  if (explicitB && rec.lists[3].size() > 2) bs = ParseNumberList(rec.lists[3][2]);
  const bool noPrefix = rec.I(Off::kWfoNoSidePrefix) != 0;

  list.clear();
  const auto& groups = rec.lists[0];
  for (int32_t g = 0; g < int32_t(groups.size()); ++g) {
    const std::vector<int32_t> ops = ParseOpList(groups[size_t(g)]);
    if (ops.empty()) continue;
    for (int32_t k = 0; k < sides; ++k) {
      const int32_t s = g % 2 == 0 ? k : sides - 1 - k;
      double angle = perSide ? rec.SideD(s, Off::kSideB) : s * rec.D(Off::kStepB) + rec.D(Off::kFirstB);
      if (explicitB) angle = size_t(s) < bs.size() ? bs[size_t(s)] : 0.0;
      const size_t before = list.size();
      if (rec.I(Off::kOpMajor) != 0) {
        for (int32_t op : ops) AddGridPositions(rec, g, s, {op}, list);
      } else {
        AddGridPositions(rec, g, s, ops, list);
      }
      const int32_t cols = AtLeast1(SideColumns(rec, s));
      for (size_t i = before; i < list.size(); ++i) {
        ParPos& e = list[i];
        e.group = g;
        e.side = s;
        e.offsets = GetOpOffsets(rec, e.op);
        e.position = {e.gridX, e.gridY, 0, 0, 0, 0};
        if (axis >= 0) e.position[size_t(3 + axis)] = std::fmod(angle, 360.0);
        int32_t tool = 0;
        EmulationOpInfoI(int16_t(e.op), 1, &tool);
        e.tool = tool;
        e.wfoIndex += (e.row * cols + e.column + (noPrefix ? 0 : prefix[size_t(s)])) * nCs;
      }
    }
  }
  if (list.empty()) ThrowPostException("Something is wrong, there aren't any parPoses.");
  SortParPoses(rec, axis, list);
  SetRetractHeights(rec, axis, list);
  return 0;
}

// ---- The loop ----

PositionLoop& Loop() {
  static PositionLoop loop;
  return loop;
}

void ResetLoopState() { Loop() = PositionLoop{}; }

int32_t LoadParPoses() {
  PositionLoop& L = Loop();
  L.list.clear();
  L.cursor = -1;
  MultiPartData working;
  const int32_t read = ReadMultiPartData(working);
  ReadMultiPartData(L.rec);
  if (read != 0) return -1;
  try {
    BuildParPoses(working, GetRotaryAxisIndex(), L.list);
  } catch (...) {
    L.list.clear();
    throw;
  }
  std::vector<int32_t> seen(kMaxOpNumber, 0);
  for (ParPos& e : L.list) e.instance = ++seen[size_t(e.op)];
  L.cursor = 0;
  return 0;
}

void ResetPositionLoop() {
  PositionLoop& L = Loop();
  ReadMultiPartIni();
  L.prevB = -9999.99;
  L.done = false;
  L.curX = L.curY = L.curB = L.curGroup = 0;
  L.opIndexInGroup = 0;
  L.prevOp = -1;
  L.loopAxis = LoopRotaryAxisIndex();
  if (LoadParPoses() != 0) return;
  L.nCs = CountCsSlots();
  const MultiPartData& rec = L.rec;
  L.stepX = rec.D(Off::kStepX);
  L.stepY = rec.D(Off::kStepY);
  L.stepB = rec.D(Off::kStepB);
  const bool single = rec.I(Off::kSinglePos) == 1;
  L.numB = single ? 1 : SideCount(rec);
  L.numX = single ? 1 : rec.I(Off::kColumns);
  L.numY = single ? 1 : rec.I(Off::kRows);
  if (rec.I(Off::kPerSideGrids) == 1) {
    L.numPositions = 0;
    for (int32_t s = 0; s < L.numB; ++s)
      L.numPositions += AtLeast1(rec.SideI(s, Off::kSideColumns)) * AtLeast1(rec.SideI(s, Off::kSideRows));
  } else {
    L.numPositions = L.numX * L.numY * L.numB;
  }
  L.curGroup = -1;
  L.numGroups = int32_t(rec.lists[0].size());
  std::fill(L.instances.begin(), L.instances.end(), 0);
}

void BuildCompactWfoNumbers() {
  PositionLoop& L = Loop();
  std::vector<int32_t> table(size_t(std::max(0, L.numPositions * L.nCs)) + 1, 0);
  for (const ParPos& e : L.list)
    if (e.wfoIndex >= 0 && size_t(e.wfoIndex) < table.size()) table[size_t(e.wfoIndex)] = 1;
  int32_t next = 0;
  for (int32_t& t : table)
    if (t) t = ++next;
  ResetPositionLoop();
  L.compact = std::move(table);
}

int32_t TakeParPos(ParPos& out) {
  PositionLoop& L = Loop();
  if (L.cursor < 0 || size_t(L.cursor) >= L.list.size()) return 1;
  out = L.list[size_t(L.cursor++)];
  return 0;
}

// The operation loop's two steps are the post's own loop built-ins (EachOp and NextOp): the loop
// starts where the command that begins it stands, and each advance goes back there.
void BeginOpLoop() {
  if (const BuiltinCommandFn each = CommandBuiltin(143)) each();
}
void AdvanceOpLoop() {
  if (const BuiltinCommandFn next = CommandBuiltin(144)) next();
}

int32_t EffectiveSubMode(bool forceLonghand) { return forceLonghand ? 3 : Loop().rec.I(Off::kSubMode); }

bool StepParPos(bool forceLonghand, ParPos& out) {
  PositionLoop& L = Loop();
  const auto& records = OpRecords();
  for (;;) {
    ParPos e;
    if (TakeParPos(e) != 0 || PostOpDone) {
      L.done = true;
      return false;
    }
    const PostOpInstance& cur = BuiltinState().iGlobalOp.first;
    if (e.op != cur.op || e.instance != cur.inst) AdvanceOpLoop();
    const int32_t m = EffectiveSubMode(forceLonghand);
    bool skip = false;
    if (m == 0 || m == 2) {
      skip = L.prevOp > 0 && e.group == L.curGroup && e.op != L.prevOp;
      if (m == 2 && skip) skip = !records[size_t(e.op)].drilling && !records[size_t(L.prevOp)].drilling;
    }
    if (skip) continue;
    L.curGroup = e.group;
    L.groupOps = size_t(e.group) < L.rec.lists[0].size() ? ParseOpList(L.rec.lists[0][size_t(e.group)])
                                                          : std::vector<int32_t>{};
    const auto it = std::find(L.groupOps.begin(), L.groupOps.end(), e.op);
    L.opIndexInGroup = int32_t(it - L.groupOps.begin());
    L.curX = e.column;
    L.curY = e.row;
    L.curB = e.side;
    if (L.rec.I(Off::kPerSideGrids) == 1) {
      L.numX = AtLeast1(L.rec.SideI(e.side, Off::kSideColumns));
      L.numY = AtLeast1(L.rec.SideI(e.side, Off::kSideRows));
      L.firstX = L.rec.SideD(e.side, Off::kSideFirstX);
      L.firstY = L.rec.SideD(e.side, Off::kSideFirstY);
      L.stepX = L.rec.SideD(e.side, Off::kSideStepX);
      L.stepY = L.rec.SideD(e.side, Off::kSideStepY);
    } else {
      L.firstX = L.rec.D(Off::kFirstX);
      L.firstY = L.rec.D(Off::kFirstY);
      L.stepX = L.rec.D(Off::kStepX);
      L.stepY = L.rec.D(Off::kStepY);
    }
    out = e;
    return true;
  }
}

int32_t WfoNumberOf(const ParPos& e) {
  const auto& t = Loop().compact;
  if (!t.empty() && e.wfoIndex >= 0 && size_t(e.wfoIndex) < t.size()) return t[size_t(e.wfoIndex)];
  return e.wfoIndex;
}

double StepRetractHeight(const ParPos& e, int32_t prevOp) {
  double r = e.retract;
  if (prevOp <= 0 || prevOp >= kMaxOpNumber) return r;
  const auto& records = OpRecords();
  if (records[size_t(prevOp)].cs != records[size_t(e.op)].cs) r = std::max(r, records[size_t(prevOp)].value13);
  const MultiPartIni& ini = Ini();
  if (ini.smartRetract == 0) return r;
  int32_t csPrev = 1, csCur = 1;
  if (EmulationOpInfoI(int16_t(prevOp), 6, &csPrev) != 0) csPrev = 1;
  if (EmulationOpInfoI(int16_t(e.op), 6, &csCur) != 0) csCur = 1;
  if (csPrev == csCur) return r;
  double pPrev[3] = {0, 0, 0}, pCur[3] = {0, 0, 0};
  qv_CSTransformPos(1, int16_t(csPrev), pPrev);
  qv_CSTransformPos(1, int16_t(csCur), pCur);
  if (-pCur[2] > -pPrev[2]) {
    double d = -pCur[2] - -pPrev[2];
    if (ini.smartResol > 0) d = std::ceil(d / ini.smartResol) * ini.smartResol;
    r += d;
  }
  return r;
}

bool CsOrigin(int32_t op, std::array<double, 3>& p) {
  p = {0, 0, 0};
  int32_t cs = 0;
  if (EmulationOpInfoI(int16_t(op), 6, &cs) != 0) return false;
  double q[3] = {0, 0, 0};
  if (qv_CSTransformPos(1, int16_t(cs), q) == 0) p = {q[0], q[1], q[2]};
  return true;
}

std::vector<WfoEntry> BuildWfoList() {
  PositionLoop& L = Loop();
  // The list is walked as a copy: a work-offset loop between two steps leaves the position loop
  // where it stands. Only a list not built yet is built here.
  if (L.cursor < 0) ResetPositionLoop();
  std::vector<ParPos> copies = L.list;
  int32_t maxIndex = -1;
  for (ParPos& c : copies) {
    for (size_t i = 0; i < 6; ++i) c.position[i] += c.offsets[i];
    c.offsets = {};
    maxIndex = std::max(maxIndex, c.wfoIndex);
  }
  const int32_t axis = L.loopAxis;
  SortRuns(
      copies, L.rec.I(Off::kSortMode), [axis](const ParPos& e) { return Key(e.position, e.offsets, axis); }, SameRun);
  const bool compact = L.rec.I(Off::kCompactWfo) == 1;
  const bool unwrapped = L.rec.I(Off::kUnwrappedB) != 0;
  std::vector<WfoEntry> out;
  for (int32_t idx = 0; idx <= maxIndex; ++idx) {
    const auto it = std::find_if(copies.begin(), copies.end(), [idx](const ParPos& c) { return c.wfoIndex == idx; });
    if (it == copies.end()) continue;
    WfoEntry w;
    w.index = int32_t(out.size());
    w.number = compact ? int32_t(out.size()) + 1 : idx;
    w.column = it->column;
    w.row = it->row;
    w.side = it->side;
    w.op = it->op;
    int32_t cs = 0;
    const bool csKnown = EmulationOpInfoI(int16_t(it->op), 6, &cs) == 0;
    w.cs = csKnown ? cs : 0;
    const double a = it->position[size_t(3 + axis)];
    w.angle = unwrapped ? a : std::fmod(a, 360.0);
    std::array<double, 3> p{};
    if (csKnown) CsOrigin(it->op, p);
    w.x = it->position[0] - p[0];
    w.y = it->position[1] - p[1];
    w.z = it->position[2] - p[2];
    out.push_back(w);
  }
  return out;
}

}  // namespace Korvanex::MultiPart
