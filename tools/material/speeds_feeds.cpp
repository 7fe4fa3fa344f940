/*
 * Converts a material's surface speed and chip load into the spindle speed and feed rate of the
 * current process. The process decides the diameter, the tool and the dialog items involved, and
 * is read afresh on each call. InstallSpeedFeedConversion registers Convert, which sends a speed
 * or a feed value to its function and has it replaced in place. The feed takes its spindle speed
 * from the open dialog, so that item must already hold the converted speed.
 */
#include "tools/material/speeds_feeds.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>

#include "document/op_services.h"
#include "document/processes.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "services/alerts.h"
#include "services/qa_log.h"
#include "toolkit/items/item_real.h"
#include "toolkit/table/window_table.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/material/material_callbacks.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kLatheMachine = 1;
constexpr int16_t kLatheThreadDialog = 70;
constexpr int16_t kLatheDrillDialog = 71;

// Mill kinds 0 drill, 1 contour, 2 pocket, 3 thread mill, 4 surface; lathe kinds 1 rough,
// 2 thread, 3 drill.
constexpr ProcessSpeedFeedItems kMillItems[] = {
    {kMillProcessTabWindow, 27, 29, 55}, {kMillProcessTabWindow, 3, 6, 9},  {kMillProcessTabWindow, 15, 17, 19},
    {kMillProcessTabWindow, 36, 39, 39}, {kMillProcessTabWindow, 6, 9, 12},
};
// Lathe kinds start at 1, so kind k is found at index k - 1.
constexpr ProcessSpeedFeedItems kLatheItems[] = {{69, 54, 96, 57}, {70, 77, 0, 0}, {71, 37, 40, 40}};

struct CurrentProcess {
  int16_t n = 0;
  bool lathe = false;
  int32_t kind = -1;
  int16_t tool = 0;
};

bool ReadCurrentProcess(CurrentProcess* out) {
  const int16_t n = GetCurrentProcess();
  // A process number alone is not enough: one with status 0 is treated as no current process, and
  // `out` keeps its defaults.
  if (n <= 0 || GetProcessStatus(n) == 0) return false;
  out->n = n;
  out->lathe = GetProcessMachineType(n) == kLatheMachine;
  out->kind = out->lathe ? GetLProcessType(n) : GetMProcessType(n);
  out->tool = GetProcessTool(n);
  return true;
}

bool WindowOpen(int16_t window) { return GetWindowOfNumber(window) != nullptr; }

double ToolDiameter(int16_t tool) { return 2 * GetMTlRad(tool); }

// The cutting diameter of the current process; false when the speed is the surface speed itself
// (a lathe process whose diameter the open dialogs do not give).
bool CuttingDiameter(double* d) {
  CurrentProcess p;
  if (!ReadCurrentProcess(&p)) {
    *d = 0;
    return true;
  }
  if (!p.lathe) {
    *d = ToolDiameter(p.tool);
    return true;
  }
  if (p.kind == 2 && WindowOpen(kLatheThreadDialog)) {
    *d = GetItemReal(kLatheThreadDialog, 48);
    return true;
  }
  if (p.kind == 3 && WindowOpen(kLatheDrillDialog)) {
    *d = ToolDiameter(p.tool);
    return true;
  }
  // The remaining lathe cases have no single diameter to use, so the callers pass the surface
  // speed through unchanged.
  return false;
}

// Takes the tool type from GetMTlType, not the process kind.
bool IsTapKind(int32_t millKind) { return millKind == 10 || millKind == 17; }

bool Convert(int32_t what, double* value, int32_t flag) {
  if (what == 1) return MaterialDBSpeed(value);
  if (what == 2) return MaterialDBFeed(value, flag);
  return false;
}

}  // namespace

bool SpeedFeedItemsFor(bool lathe, int32_t kind, ProcessSpeedFeedItems* out) {
  *out = {};
  if (lathe) {
    if (kind < 1 || kind > 3) return false;
    *out = kLatheItems[kind - 1];
  } else {
    if (kind < 0 || kind > 4) return false;
    *out = kMillItems[kind];
  }
  return true;
}

bool CurrentProcessSpeedFeedItems(ProcessSpeedFeedItems* out, bool* lathe, int32_t* kind) {
  CurrentProcess p;
  if (!ReadCurrentProcess(&p)) {
    *out = {};
    return false;
  }
  // Both outputs are optional, and are filled even when the kind then turns out to have no items.
  if (lathe) *lathe = p.lathe;
  if (kind) *kind = p.kind;
  return SpeedFeedItemsFor(p.lathe, p.kind, out);
}

double SpindleSpeedAtDiameter(double surfaceSpeed, double diameter, bool inch) {
  // Written as a negated comparison so that NaN is rejected along with zero, negative and tiny
  // diameters before the division.
  if (!(diameter >= 1e-6)) return 0;
  // The factor brings feet to inches or metres to millimetres. 300 ft/min on a 0.5 in tool gives
  // 3600 / 1.5708 = 2291.8, rounded to 2292 rpm.
  const double rpm = (inch ? 12.0 : 1000.0) * surfaceSpeed / (kPi * diameter);
  if (!(rpm > 0)) return 0;
  return std::floor(rpm + 0.5);
}

double CalcSpindleSpeed(double surfaceSpeed) {
  double d = 0;
  if (!CuttingDiameter(&d)) return surfaceSpeed;
  return SpindleSpeedAtDiameter(surfaceSpeed, d, PartUnitsInches());
}

double CalcSpindleSpeedAlerting(double surfaceSpeed) {
  double d = 0;
  if (!CuttingDiameter(&d)) return surfaceSpeed;
  // Differs from CalcSpindleSpeed only here: a missing diameter raises an alert. Having no current
  // process counts as one, since the diameter is then 0.
  if (!(d > 0)) {
    OK_Alert(8, 20);
    return 0;
  }
  return SpindleSpeedAtDiameter(surfaceSpeed, d, PartUnitsInches());
}

double CalcFeedRate(double rpm, double chipLoad, bool perFlute, bool* computed) {
  if (computed) *computed = true;
  CurrentProcess p;
  const bool known = ReadCurrentProcess(&p);
  // On a lathe the value is returned as it is, with neither spindle speed nor flutes applied.
  if (known && p.lathe) return chipLoad;
  const bool inch = PartUnitsInches();
  if (known && IsTapKind(GetMTlType(p.tool))) {
    const double thread = GetMTlThreadPitch(p.tool);
    // A tap advances one thread per turn; without a thread value there is no such advance, and
    // dividing by it would put an infinite feed into the dialog.
    if (!(thread > 0) || !std::isfinite(thread)) {
      char text[160];
      std::snprintf(text, sizeof text, "No feed for tool %d: a tap needs a positive %s, not %g", int(p.tool),
                    inch ? "threads per inch" : "thread pitch", thread);
      qv_Log_Write(text);
      if (computed) *computed = false;
      return 0;
    }
    // Inch threads are counted per inch and metric ones measured by pitch: 500 rpm at 20 threads
    // per inch feeds 25 in/min, and at a 1.5 mm pitch 750 mm/min.
    return inch ? rpm / thread : rpm * thread;
  }
  double feed = rpm * chipLoad;
  if (perFlute) {
    const QVTools::QV_MillTool* mill = QVTools::GetMillTool(p.tool);
    // Without a mill tool the flute count is 0, and so is the feed.
    feed *= mill ? mill->GetNumFlutes() : 0;
  }
  // Feeds are rounded to 0.01 in or 1 mm per minute: 2292 rpm at 0.004 in with 2 flutes is 18.336,
  // given as 18.34.
  const double step = inch ? 0.01 : 1.0;
  return std::floor(feed / step + 0.5) * step;
}

bool MaterialDBSpeed(double* value) {
  if (!value) return false;
  *value = CalcSpindleSpeedAlerting(*value);
  return true;
}

bool MaterialDBFeed(double* value, int32_t perFlute) {
  if (!value) return false;
  // Stays 0 when the process has no items or its window is closed, which makes a milling feed 0 as
  // well.
  double rpm = 0;
  ProcessSpeedFeedItems items;
  if (CurrentProcessSpeedFeedItems(&items) && WindowOpen(items.window)) rpm = GetItemReal(items.window, items.speed);
  bool computed = true;
  const double feed = CalcFeedRate(rpm, *value, perFlute != 0, &computed);
  // The chip load is left in *value when no feed could be worked out.
  if (!computed) return false;
  *value = feed;
  return true;
}

void InstallSpeedFeedConversion() { SetSpeedFeedConversion(&Convert); }

bool MaterialClassUsesAltUnits(int32_t code) {
  // Lathe parts answer false whatever the code.
  if (LathePart()) return false;
  return code == 3 || code == 4 || code == 5 || code == 8 || code > 10;
}

// Null text counts as code 0, which answers false.
bool MaterialClassUsesAltUnits(const char* text) { return MaterialClassUsesAltUnits(text ? std::atoi(text) : 0); }
