/*
 * Pushes stock extents, part points, park positions and work piece numbers as numeric results for
 * the post. Each handler picks a work piece, either from the working operation or from a literal
 * the command carries, reads the machine tables and scales lengths by the run's unit factor. A
 * missing or invalid work piece ends in 0 rather than an error. The handlers are reached by
 * number, so they exist for the post only after the registration at the end has run.
 */
#include "post/builtins/stock_numbers.h"

#include <charconv>
#include <cstdio>
#include <string>

#include "document/op_queries.h"
#include "geometry/machine_def_seam.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/park_positions.h"
#include "machine/workpieces/wp_table.h"
#include "platform/vecmat.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/number_results.h"
#include "post/flow/post_flow_state.h"
#include "post/interp/record_loop.h"
#include "post/run/post_op_records.h"
#include "post/run/program_setup.h"
#include "post/run/run_settings.h"

namespace {

double Units() { return PostRun().unitFactor; }
bool RadiusMode() { return PostRun().modeCommandsFlag; }

// A literal work-piece number; a text that is not a whole number reads 0.
int32_t LiteralNumber() {
  // The whole trimmed text must parse: "+2" gives 2, while "2a", an empty text or a number too
  // large for 32 bits gives 0, which the callers' wp > 0 tests turn into a result of 0.
  const std::string text = TrimSpacesAndTabs(GetRequiredLiteral());
  std::string_view s = text;
  // from_chars accepts a minus sign but no plus, so a leading plus is dropped first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return 0;
  return value;
}

double StockX(bool max) {
  const int32_t wp = StockNumbersWorkpiece();
  const double x = max ? GetWPStockMax(wp, 0) : GetWPStockMin(wp, 0);
  // X is doubled into a diameter unless radius mode is on: a stored 1.5 with a unit factor of 25.4
  // gives 76.2, or 38.1 in radius mode.
  return (RadiusMode() ? x : 2.0 * x) * Units();
}

void N_StockMinX() { PushNumericConstant(StockX(false)); }
void N_StockMaxX() { PushNumericConstant(StockX(true)); }
template <int I>
void N_StockMin() { PushNumericConstant(GetWPStockMin(StockNumbersWorkpiece(), I) * Units()); }
template <int I>
void N_StockMax() { PushNumericConstant(GetWPStockMax(StockNumbersWorkpiece(), I) * Units()); }
// Minimum minus maximum: zero or negative.
void N_StockMinZLessMaxZ() {
  const int32_t wp = StockNumbersWorkpiece();
  PushNumericConstant((GetWPStockMin(wp, 2) - GetWPStockMax(wp, 2)) * Units());
}

template <int I>
void N_WPPartPoint() {
  const int16_t op = CurWhichOp().op;
  // Without an operation this falls to 0 and pushes 0, unlike the stock numbers, which fall back
  // to work piece 1.
  const int32_t wp = op > 0 ? GetOpWorkpiece(op) : 0;
  PushNumericConstant(wp > 0 ? WPPartPointCoord(wp, I) * Units() : 0.0);
}
template <int I>
void N_LiteralWPPartPoint() {
  const int32_t wp = LiteralNumber();
  PushNumericConstant(wp > 0 ? WPPartPointCoord(wp, I) * Units() : 0.0);
}
template <int I>
void N_LiteralWPStockMin() {
  const int32_t wp = LiteralNumber();
  PushNumericConstant(wp > 0 ? GetWPStockMin(wp, I) * Units() : 0.0);
}
template <int I>
void N_LiteralWPStockMax() {
  const int32_t wp = LiteralNumber();
  PushNumericConstant(wp > 0 ? GetWPStockMax(wp, I) * Units() : 0.0);
}
void N_LiteralWPPartValue() {
  const int32_t wp = LiteralNumber();
  PushNumericConstant(wp > 0 ? WPPartInfoValue(wp) * Units() : 0.0);
}

// For a work piece in a guide bushing the stock reaches back from the bushing's face.
double ZReference(int32_t wp) { return WPHasGuideBush(wp) ? -GetWPStockMin(wp, 2) : WPPartPointCoord(wp, 2); }

void N_WPZDistance() {
  // The distance is between work pieces 1 and 2, so with fewer than two there is nothing to
  // measure.
  if (GetWPCount() < 2) {
    PushNumericConstant(0.0);
    return;
  }
  const double a = ZReference(1), b = ZReference(2);
  // Work on a copy, because the concatenation changes m and the table's matrix must stay as it is.
  trMatrix m = *GetWPPlacementMatrix(1);
  ConcatMatrices(m, *GetWPPlacementInvMatrix(2));
  TPt3d origin{0, 0, 0};
  TransformPos(origin, m);
  PushNumericConstant((origin.z + a + b) * Units());
}

template <int Axis>
void N_ParkAxisPosition() {
  const std::string text = GetRequiredLiteral();
  int flow = 0, wp = 0;
  // A blank of the form matches any run of white space, none included.
  if (std::sscanf(text.c_str(), "%d ; %d", &flow, &wp) != 2 || flow <= 0 || wp <= 0) {
    PushNumericConstant(0.0);
    return;
  }
  // Mode 3 has no park position of its own to report, so it is settled before the lookup.
  if (ParkAxisModeOrDefault(wp, flow, Axis) == 3) {
    PushNumericConstant(0.0);
    return;
  }
  double pos = 0;
  const int32_t tg = FindFlowTGForWP(flow, wp);
  PushNumericConstant(GetParkAxisPos(wp, tg, Axis, pos) ? pos * Units() : 0.0);
}

void N_PostOpWorkpiece() {
  const PostOpInstance& w = CurWhichOp();
  const trPostOperation* r = w.op > 0 ? FindPostOpRecord(OpInstID{w.op, w.inst}) : nullptr;
  PushIntegerResult(r ? r->workpiece : 0);
}

}  // namespace

int32_t StockNumbersWorkpiece() {
  if (!PostOpActive) return 1;
  const int16_t op = CurWhichOp().op;
  return op > 0 ? GetOpWorkpiece(op) : 1;
}

double WPPartPointCoord(int32_t wp, int i) {
  // A lathe work piece's part point lies on X0 Y0; only its Z comes from the table.
  if (IsLatheWP(wp) && i != 2) return 0.0;
  return GetWPPartOffsetCoord(wp, i);
}

double WPPartInfoValue(int32_t wp) {
  if (MachDefToolPosOverride() || !IsLatheWP(wp) || WPHasGuideBush(wp)) return 0.0;
  return GetWPChuckWidth(wp);
}

int32_t ParkAxisModeOrDefault(int32_t wp, int32_t flow, int32_t axis) {
  int32_t mode = 3;
  if (GetParkAxisMode(wp, FindFlowTGForWP(flow, wp), axis, mode)) return mode;
  // With no stored mode, a lathe work piece gets 0 for X and Z but 3 for Y; other work pieces get
  // 3 on every axis.
  return axis != 1 && IsLatheWP(wp) ? 0 : 3;
}

void RegisterStockNumberBuiltins() {
  struct NumberRow {
    int32_t id;
    BuiltinNumberFn fn;
  };
  static const NumberRow kNumbers[] = {
      {130, &N_StockMinX},             {131, &N_StockMaxX},             {132, &N_StockMin<1>},
      {133, &N_StockMax<1>},           {120, &N_StockMin<2>},           {94, &N_StockMax<2>},
      {193, &N_StockMinZLessMaxZ},     {464, &N_WPPartPoint<0>},        {465, &N_WPPartPoint<1>},
      {362, &N_WPPartPoint<2>},        {466, &N_LiteralWPPartPoint<0>}, {467, &N_LiteralWPPartPoint<1>},
      {363, &N_LiteralWPPartPoint<2>}, {372, &N_LiteralWPStockMin<0>},  {373, &N_LiteralWPStockMin<1>},
      {374, &N_LiteralWPStockMin<2>},  {375, &N_LiteralWPStockMax<0>},  {376, &N_LiteralWPStockMax<1>},
      {377, &N_LiteralWPStockMax<2>},  {416, &N_LiteralWPPartValue},    {364, &N_WPZDistance},
      {369, &N_ParkAxisPosition<0>},   {370, &N_ParkAxisPosition<1>},   {371, &N_ParkAxisPosition<2>},
      {387, &N_PostOpWorkpiece},
  };
  for (const NumberRow& r : kNumbers) SetNumberBuiltin(r.id, r.fn);
}
