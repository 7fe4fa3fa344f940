// RANDOM_OP: operations regenerated with randomly drawn tools, stocks and tolerances; each
// draw is written to the LOG file as the REDO_OP line that replays it.
#include "document/op_info.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "document/opcreate/creation_run.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/processes.h"
#include "plugins/script/script_commands.h"
#include "plugins/script/script_hooks.h"
#include "plugins/script/test_harness.h"
#include "services/user_abort.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int16_t kMachiningItem = 4;
constexpr int32_t kFixedTool = 19;  // a class that is never changed

double U() { return double(std::rand()) / double(RAND_MAX); }
double Floor6(double x) { return std::floor(x * 1000000.0) / 1000000.0; }
int32_t DrawClass() {
  const double u = U();
  return u < 0.35 ? 0 : u < 0.65 ? 1 : 2;
}

template <class T>
void Set(trOpInfo& info, int32_t offset, T v) {
  info.set(OpInfoField<T>{offset}, v);
}
double D(const trOpInfo& info, int32_t offset) { return info.get(OpInfoField<double>{offset}); }

// The process the operation was made from, among the loaded ones.
int16_t ProcessOf(int16_t op) {
  for (int16_t n = 1; n <= kMaxProcesses; ++n)
    if (GetProcessStatus(n) != 0 && GetProcessItem(n) == GetOpProcessItem(op)) return n;
  return 0;
}

struct Tool {
  int32_t number = 0, kind = 0;
  double radius = 0, corner = 0;
};

// One draw: the record's new values and the line. False when the operation takes no draw (the
// line keeps what it held).
bool Draw(trOpInfo& info, double t0, const Tool& base, Tool& tool, double factor, int16_t op, char line[512]) {
  const bool fixed = base.kind == kFixedTool;
  const int32_t kind = info.kind();
  const char* shortForm = "%s %s %d %s %d %s %12.8lf %s %12.8lf %s %12.8lf %s %12.8lf %s %12.8lf";
  tool = base;
  if (info.machineType() != 0) return false;
  if (kind == 1 || kind == 2) {
    double t = Floor6(std::max(t0 / 10, U() * 2 * t0 + t0 / 10));
    if (!fixed) tool.radius = U() * 2 * base.radius + base.radius / 10;
    if (t * 10 > tool.radius) t = tool.radius / 10;
    Set(info, 3472, t);
    const double stock = U() * tool.radius, finish = U() * tool.radius;
    Set(info, 3444, stock);
    Set(info, 3452, finish);
    if (!fixed) tool.kind = DrawClass();
    // The stepover stays the operation's own share of the diameter: the line carries no stepover,
    // and its replay must regenerate what this draw did.
    std::snprintf(line, 512, shortForm, "@CMD", "REDO_OP", op, "TOOLTYPE", tool.kind, "RADIUS", tool.radius,
                  "CORNER_RADIUS", base.corner, "STOCK", stock, "FSTOCK", finish, "TOL", t * factor);
    return true;
  }
  if (kind != 4) return false;
  const int32_t surface = info.get(OpInfoField<int32_t>{425});
  if (surface == 0) {
    double t = Floor6(std::max(t0 / 10, U() * 2 * t0 + t0 / 10));
    if (!fixed) tool.radius = U() * 2 * base.radius + base.radius / 10;
    if (t * 10 > tool.radius) t = tool.radius / 10;
    Set(info, 3268, t);
    const double r = tool.radius;
    double angle = U() * 360, stock = U() * r, finish = U() * r, step = std::max(r / 10, U() * 0.85 * r + r / 10);
    if (!fixed) tool.radius = std::floor(tool.radius * 1000) / 1000;
    angle = std::floor(angle * 1000) / 1000;
    stock = Floor6(stock);
    finish = Floor6(finish);
    step = Floor6(step);
    Set(info, 481, angle);
    Set(info, 445, stock);
    Set(info, 453, finish);
    Set(info, 465, step);
    if (!fixed) {
      tool.kind = DrawClass();
      if (tool.kind == 2) {
        tool.corner = tool.radius;
      } else {
        tool.corner = U() * tool.radius;
        if (tool.corner < t + 0.00005) tool.corner = 0;
      }
    }
    Set(info, 489, uint8_t(U() < 0.5));
    Set(info, 3256, int32_t(U() >= 0.5));
    Set(info, 3374, int32_t(0));
    Set(info, 3373, uint8_t(U() >= 0.5));
    Set(info, 3378, uint8_t(U() >= 0.5));
    const bool variable = U() < 0.5;
    Set(info, 461, int32_t(variable ? 1 : 0));
    std::snprintf(line, 512,
                  "%s %s %d %s %12.8lf %s %d %s %12.8lf %s %12.8lf %s %12.8lf %s %12.8lf %s %12.8lf %s %12.8lf",
                  "@CMD", "REDO_OP", op, "ANGLE", angle, "TOOLTYPE", tool.kind, "RADIUS", tool.radius,
                  "CORNER_RADIUS", tool.corner, variable ? "VARSTEP" : "STEP", step, "STOCK", stock, "FSTOCK", finish,
                  "TOL", t * factor);
    return true;
  }
  if (surface == 2) {
    const double t = std::max(t0 / 10, Floor6(U() * 2.5 * t0 + t0 / 10));
    Set(info, 3268, t);
    if (!fixed && tool.corner < t + 0.00005) tool.corner = 0;
  } else if (surface != 1 && surface != 3) {
    return false;
  }
  std::snprintf(line, 512, shortForm, "@CMD", "REDO_OP", op, "TOOLTYPE", tool.kind, "RADIUS", tool.radius,
                "CORNER_RADIUS", tool.corner, "STOCK", D(info, 445), "FSTOCK", D(info, 453), "TOL",
                D(info, 3268) * factor);
  return true;
}

void PutTool(const Tool& t) {
  if (t.kind == kFixedTool) return;
  SetMTlType(t.number, t.kind);
  SetMTlRad(t.number, t.radius);
  // A ball's corner is its radius: a drawn corner radius of 0 set on a ball would leave it none.
  SetMTlCornerRad(t.number, t.kind == 2 ? t.radius : t.corner);
}

// -1: stop the command; 0: go on with the next operation.
int RandomOp(int16_t op, int32_t cycles, const bool tests[4], char line[512]) {
  const ScriptShellHooks& h = GetScriptShellHooks();
  if (h.actionsItemOn && !h.actionsItemOn(kMachiningItem) && h.toggleActionsItem) h.toggleActionsItem(kMachiningItem);
  if (h.openOpForRedo) h.openOpForRedo(op);
  // The process's record is the base of every draw: the operation's holds what the run made of
  // it (a mill pocket's stepover a length, no longer a share of the tool's diameter).
  trOpInfo info;
  if (const int16_t process = ProcessOf(op)) GetProcessOpInfo(&info, process);
  else GetOpInfo(&info, op);
  info.bytes[3524] = 1;
  const bool mill = info.machineType() == 0;
  Tool base;
  if (mill) {
    base.number = int32_t(GetOpTool(op));
    base.radius = GetMTlRad(base.number);
    base.corner = GetMTlCornerRad(base.number);
    base.kind = GetToolKind(base.number);
  }
  const bool surface = info.kind() == 4;
  const double t0 = D(info, surface ? 3268 : 3472);
  const double factor = GetTestFactors().tolFactor;
  int result = 0;
  for (int32_t cycle = 1; cycle <= cycles; ++cycle) {
    ShowTestStatus(1, op, cycle, cycles);
    Tool tool = base;
    const bool drawn = Draw(info, t0, base, tool, factor, op, line);
    if (mill) {
      if (drawn) PutTool(tool);
      if (const int16_t process = ProcessOf(op)) SetProcessOpInfo(process, info);
    }
    AppendToLogFile(line);
    CreateOpsForProcessGroup();
    // The group's restored shapes stay for its next run while the selection they came with stands.
    NoteAdoptedShapeListSelection();
    if (CheckUserAbort(0)) {
      result = -1;
      break;
    }
    if (GetOpStatus(op) != 2) {
      char text[64];
      std::snprintf(text, sizeof text, "\t\tOperation #%d is incomplete!", op);
      AppendToLogFile(text);
      break;
    }
    trOpInfo made;
    GetOpInfo(&made, op);
    if (tests[1])
      RunToolpathTestProgram(GetTestFactors().xtRefPath, GetTestFactors().outputPath, line, op, tool.radius,
                             tool.corner, made, factor);
    if (tests[3]) {
      char text[160];
      std::snprintf(text, sizeof text, "OPERATION %f CHECK_FACTOR %f TESS_FACTOR %f", double(op), factor, 2.0);
      RunPathProbeModule(text);
    }
    if (tests[2] && ToolpathCheck(op, made, false) == kPathStopped) {
      result = -1;
      break;
    }
  }
  if (mill) PutTool(base);
  return result;
}

}  // namespace

bool RandomOpCommand(const std::vector<std::pair<std::string, double>>& pairs) {
  // The pairs: the command word with the operation, then the cycles, then the CHECK pairs.
  const double n1 = pairs.empty() ? 0.0 : pairs[0].second;
  const double n2 = pairs.size() > 1 ? pairs[1].second : 0.0;
  bool tests[4] = {false, false, false, false};
  for (size_t k = 2; k < pairs.size(); ++k)
    if (pairs[k].first == "CHECK") {
      const int32_t t = int32_t(pairs[k].second);
      if (t >= 1 && t <= 3) tests[t] = true;
    }
  const int32_t cycles = int32_t(n2);
  char line[512] = " ";
  const int32_t first = int32_t(n1);
  if (first != 0) {
    if (first < 1 || first > kMaxOps || GetOpStatus(int16_t(first)) == 0) return true;
    return RandomOp(int16_t(first), cycles, tests, line) == 0;
  }
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (GetOpStatus(op) == 0) continue;
    if (RandomOp(op, cycles, tests, line) < 0) return false;
  }
  return true;
}
