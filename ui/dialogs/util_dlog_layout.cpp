/*
 * Answers what the utility dialog shows for an action and device, from one constant table of
 * candidates filtered by the names the data holds and the types registered. UtilCandidates picks
 * the table row; CollectUtilLayout filters it for the screen, while UtilStdFields turns the same
 * row unfiltered into the standard data layout, so a change to the table alters both. The
 * functions keep no state: registration, names and stored values come in as callbacks. Only the
 * descriptor registration and the report writer reach outside, to the descriptor registry and to
 * disk.
 */
#include "ui/dialogs/util_dlog_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>

#include "services/custom_op_registries.h"
#include "services/log.h"
#include "services/part_handling_names.h"

// The position of a name is its parameter number, and the names are also the keys of the stored
// values. Reordering this list without the matching enum would make rows show and edit the wrong
// value.
const char* const kUtilParamNames[kUtilParamCount] = {
    "SpindleSpeed", "ZClearance", "XPosition", "ZInitialFacePos", "ZGrip",         "FeedDistance", "Time",
    "ZRetract",     "XDrop",      "ZDrop",     "ZPosition",       "FeedRate",      "Orientation",  "PartShiftDistance",
    "TorqueVal",    "PullBack",   "PosTSX",    "PosTSZ",          "XClearance",    "SteadyRestNum"};
const char* const kUtilStateNames[kUtilStateCount] = {
    "CSynched", "SubInUnload", "AutoRemove", "TorqueSensing", "SpinUnloaded", "FullReturn",
    "WithPart", "OpenCollet",  "SpindleOn",  "MainLoaded",    "PartInMain",   "PartInSub"};
const char* const kUtilSwitchNames[kUtilSwitchCount] = {"UserWorkPiece", "FromWorkPiece", "ToWorkPiece",
                                                        "MachineMode"};

namespace {

// Parameter numbers.
enum : int32_t {
  // Follows the order of kUtilParamNames entry by entry: kTime is 6 and kSteadyRestNum 19. kTime
  // must also stay equal to kUtilTimeParam in the header.
  kSpindleSpeed = 0, kZClearance, kXPosition, kZInitialFacePos, kZGrip, kFeedDistance, kTime,
  kZRetract, kXDrop, kZDrop, kZPosition, kFeedRate, kOrientation, kPartShiftDistance,
  kTorqueVal, kPullBack, kPosTSX, kPosTSZ, kXClearance, kSteadyRestNum
};
// State numbers.
enum : int32_t {
  // Same order as kUtilStateNames, which is indexed with these numbers.
  kCSynched = 0, kSubInUnload, kAutoRemove, kTorqueSensing, kSpinUnloaded, kFullReturn,
  kWithPart, kOpenCollet, kSpindleOn, kMainLoaded, kPartInMain, kPartInSub
};
// Same order as kUtilSwitchNames; kMachineMode is 3.
enum : int32_t { kUserWP = 0, kFromWP, kToWP, kMachineMode };

// The order here fixes the offsets of these values in the standard layout, since UtilStdFields
// appends them as listed.
const char* const kToolgroupInts[] = {"NewPos", "ToolGroup", "XNew", "ZNew", "CSSpindleZX", "ToolTip"};
const char* const kToolgroupReals[] = {"XValue", "ZValue"};

// One action with the devices that share its candidates. The order within params is the order on
// screen and, through UtilStdFields, the order in the stored data.
struct Row {
  int32_t action;
  std::initializer_list<int32_t> devices;  // empty: every device
  std::initializer_list<int32_t> params;
  std::initializer_list<int32_t> switches;
  std::initializer_list<int32_t> states;
  bool forward;
};

// One line per row of the layout: the candidates in display order.
const Row kRows[] = {
    {0, {2}, {kSpindleSpeed, kZClearance, kXPosition, kFeedRate, kZInitialFacePos}, {kUserWP}, {kSpindleOn}, true},
    {0, {3}, {kZClearance, kXPosition, kFeedRate, kZInitialFacePos, kZGrip}, {kUserWP}, {}, false},
    {0, {0, 1, 4}, {}, {kUserWP}, {}, false},
    {0, {5}, {kSpindleSpeed, kFeedRate, kZInitialFacePos, kFeedDistance}, {kUserWP}, {kSpindleOn}, true},
    {0, {6}, {kSpindleSpeed, kZClearance, kFeedRate, kZInitialFacePos, kZGrip}, {kFromWP, kToWP}, {kSpindleOn}, true},
    {1, {1}, {}, {kUserWP}, {kAutoRemove}, false},
    {1, {3}, {kZClearance, kXPosition, kZGrip, kZRetract, kXDrop, kZDrop}, {kUserWP}, {}, false},
    {1, {2, 5, 6}, {kXClearance, kZClearance, kXPosition, kZPosition, kFeedRate}, {kUserWP}, {}, false},
    {1, {0, 4}, {}, {kUserWP}, {}, false},
    {3,
     {},
     {kSpindleSpeed, kZClearance, kFeedRate, kZGrip, kOrientation, kTorqueVal, kPullBack},
     {kFromWP, kToWP},
     {kCSynched, kSubInUnload, kTorqueSensing, kSpindleOn, kPartInMain, kPartInSub},
     true},
    {4,
     {},
     {kSpindleSpeed, kFeedRate},
     {kFromWP, kToWP},
     {kWithPart, kOpenCollet, kSpindleOn, kPartInMain, kPartInSub, kMainLoaded},
     true},
    {5, {}, {kSpindleSpeed, kZClearance, kZPosition, kFeedRate}, {kUserWP}, {kSpindleOn}, true},
    {6, {}, {kSpindleSpeed, kZClearance, kFeedRate}, {kUserWP}, {kSpindleOn}, true},
    {7, {2}, {kSpindleSpeed, kZClearance, kXPosition, kFeedRate, kZInitialFacePos, kPartShiftDistance}, {kUserWP}, {kSpindleOn}, true},
    {7, {3}, {kZClearance, kXPosition, kFeedRate, kZInitialFacePos, kZGrip, kPartShiftDistance}, {kUserWP}, {}, false},
    {7, {0, 1, 4}, {kPartShiftDistance}, {kUserWP}, {}, false},
    {7, {5}, {kSpindleSpeed, kFeedRate, kZInitialFacePos, kPartShiftDistance}, {kUserWP}, {kSpindleOn}, true},
    {7, {6}, {kSpindleSpeed, kFeedRate, kPartShiftDistance}, {kFromWP, kToWP}, {kSpindleOn}, true},
    {8, {}, {kZClearance, kXPosition, kZPosition, kFeedRate}, {kUserWP}, {}, false},
    {9, {}, {kZClearance, kXPosition, kZPosition, kFeedRate}, {kUserWP}, {kSpinUnloaded}, false},
    {10, {}, {}, {}, {}, false},
    {13, {}, {}, {}, {}, false},
    {11, {}, {}, {kUserWP}, {}, false},
    {12, {}, {kSpindleSpeed, kXPosition, kZPosition}, {kUserWP}, {kFullReturn, kSpindleOn}, true},
    {14, {}, {}, {kMachineMode}, {}, false},
    {15, {}, {kSpindleSpeed, kXClearance, kXPosition, kFeedRate, kSteadyRestNum}, {kUserWP}, {kSpindleOn}, true},
    {16, {}, {kSpindleSpeed, kXClearance, kFeedRate, kSteadyRestNum}, {kUserWP}, {kSpindleOn}, true},
    {17, {}, {kSpindleSpeed, kXPosition, kZPosition, kSteadyRestNum}, {kUserWP}, {kFullReturn, kSpindleOn}, true},
};

// The first row that fits wins, so a row with an empty device list hides later rows of the same
// action. Null for an action without a row, such as 2 (Move Part).
const Row* FindRow(int32_t action, int32_t device) {
  for (const Row& r : kRows) {
    if (r.action != action) continue;
    if (r.devices.size() == 0 || std::find(r.devices.begin(), r.devices.end(), device) != r.devices.end()) return &r;
  }
  return nullptr;
}

// Exact, case-sensitive comparison; the position found is the number used everywhere else.
int32_t IndexIn(const char* const* names, int32_t count, std::string_view name) {
  for (int32_t i = 0; i < count; ++i)
    if (name == names[i]) return i;
  return -1;
}

// Action pop-up order.
const int32_t kMenuOrder[] = {0, 1, 7, 3, 4, 8, 9, 5, 6, 12, 10, 13, 14, 11, 15, 16, 17};

// Indexed by action number, so Move Part keeps its place at 2 although the report skips it.
const char* const kActionReportNames[kUtilActionCount] = {
    "Load Spindle",    "Unload Spindle", "Move Part",      "Subspindle On",      "Subspindle Off",
    "Tailstock In",    "Tailstock Out",  "Part Shift",     "Part Catcher In",    "Part Catcher Out",
    "Part Index",      "Move Toolgroup", "Position Tailstock", "All Stop",       "Machining Mode",
    "Steady Rest In",  "Steady Rest Out", "Position Steady Rest"};
// Indexed by device, not by option code; Part Shift (7) uses the same names as Load Spindle (0).
const char* const kLoadDeviceNames[] = {"Manual", "Auto Chuck", "Bar Feed", "Bar Pull",
                                        "Robot",  "Auto Bar Feed", "Subspindle Pull"};
// Devices 5 and 6 of Unload Spindle are named after their type names.
const char* const kUnloadDeviceNames[] = {"Manual", "Auto Chuck", "Part Catcher", "Part Gripper",
                                          "Robot",  "Part Drop",  "Push Out"};

}  // namespace

int32_t UtilParamIndex(std::string_view name) { return IndexIn(kUtilParamNames, kUtilParamCount, name); }
int32_t UtilStateIndex(std::string_view name) { return IndexIn(kUtilStateNames, kUtilStateCount, name); }
int32_t UtilSwitchIndex(std::string_view name) { return IndexIn(kUtilSwitchNames, kUtilSwitchCount, name); }

// Both tables are indexed by option code, with -1 where the code has no device. Code 6 is device 4
// for either table, but code 3 is device 5 for action 0 and none for action 1. Every action other
// than 1 reads kOther, so callers also ask whether the resulting type is registered.
int32_t UtilDeviceOfCode(int32_t action, int32_t code) {
  static const int32_t kUnload[] = {0, 1, -1, -1, -1, -1, 4, 2, 3, 5, 6};
  static const int32_t kOther[] = {0, 1, 2, 5, 3, 6, 4, -1, -1, -1, -1};
  if (code < 0 || code > 10) return -1;
  return action == 1 ? kUnload[code] : kOther[code];
}

std::vector<int32_t> UtilOfferedCodes(int32_t action) {
  if (action == 0 || action == 7) return {0, 1, 2, 3, 4, 5, 6};
  // These codes translate to devices 0, 1, 2, 3, 4, 5, 6 in turn, so the buttons of action 1 stand
  // in device order.
  if (action == 1) return {0, 1, 7, 8, 6, 9, 10};
  return {};
}

// An action with no registered device is left out, so each entry offered can be given a type by
// its first device.
std::vector<int32_t> UtilActionMenu(const UtilTypeRegistered& registered) {
  std::vector<int32_t> menu;
  for (int32_t a : kMenuOrder)
    if (UtilFirstDevice(registered, a) >= 0) menu.push_back(a);
  return menu;
}

int32_t UtilFirstDevice(const UtilTypeRegistered& registered, int32_t action) {
  int32_t first = -1;
  // Keeps the smallest variant seen, so the order of PartHandlingNames doesn't matter. If an
  // action has variants 5, 2 and 3 registered, first goes from 5 to 2 and stays there.
  for (const PartHandlingName& n : PartHandlingNames)
    if (n.kind == action && registered(n.kind, n.variant) && (first < 0 || n.variant < first)) first = n.variant;
  return first;
}

bool UtilReplacementForMovePart(const UtilTypeRegistered& registered, int32_t* action, int32_t* device) {
  // Searches by action number and not in menu order. With only 3 and 7 registered, 3 is chosen.
  // The outputs are written only on success.
  for (int32_t a = 0; a < kUtilActionCount; ++a) {
    if (a == kUtilMovePart) continue;
    const int32_t d = UtilFirstDevice(registered, a);
    if (d < 0) continue;
    *action = a;
    *device = d;
    return true;
  }
  return false;
}

UtilLayoutRow UtilCandidates(int32_t action, int32_t device) {
  UtilLayoutRow out;
  // Devices past the table of a device-choosing action show "Time" alone.
  if ((action == 0 || action == 1 || action == 7) && device > 6) return out;
  const Row* r = FindRow(action, device);
  // An action without a row gives empty lists, which leaves "Time" as the one candidate added by
  // the callers.
  if (!r) return out;
  out.params.assign(r->params.begin(), r->params.end());
  out.switches.assign(r->switches.begin(), r->switches.end());
  out.states.assign(r->states.begin(), r->states.end());
  out.forward = r->forward;
  return out;
}

// Gathers the candidates and keeps what the data holds, without touching stored values. The order
// of the table is kept throughout, and a missing parameter leaves no gap in the rows.
UtilLayout CollectUtilLayout(int32_t action, int32_t device, const UtilHasName& has,
                             const UtilTypeRegistered& registered) {
  UtilLayout out;
  for (int32_t code : UtilOfferedCodes(action)) {
    const int32_t d = UtilDeviceOfCode(action, code);
    if (d >= 0 && registered(action, d)) out.deviceCodes.push_back(code);
  }
  UtilLayoutRow row = UtilCandidates(action, device);
  // "Time" goes last and so is the first to lose its place. Action 3 lists seven parameters; if
  // the data holds them all and "Time" too, "Time" is the eighth and ends in notShown.
  row.params.push_back(kTime);
  for (int32_t p : row.params) {
    if (!has(kUtilParamNames[p])) continue;
    if (int32_t(out.params.size()) < kUtilParamRows)
      out.params.push_back(p);
    else
      out.notShown.push_back(p);
  }
  if (!out.notShown.empty()) {
    std::string names;
    for (int32_t p : out.notShown) names += std::string(names.empty() ? "" : ", ") + kUtilParamNames[p];
    KvLogInfo("utility dialog: action %d device %d has more parameters than rows; not shown: %s", action, device,
              names.c_str());
  }
  for (int32_t s : row.switches) {
    const bool present = has(kUtilSwitchNames[s]);
    // The machining mode is shown only when the data has it; the work pieces always.
    if (s == kMachineMode && !present) continue;
    out.switches.push_back(s);
    // Pushed together with the number above so that both vectors share one index. A work piece the
    // data lacks is therefore shown but disabled.
    out.switchEnabled.push_back(present);
  }
  for (int32_t s : row.states)
    if (has(kUtilStateNames[s])) out.states.push_back(s);
  // Needs both: the table must list the pair for this type and the data must hold the value.
  out.forward = row.forward && has("Forward");
  out.userFlow = has("UserFlow");
  out.moveToolgroup = action == kUtilMoveToolgroup && has("NewPos");
  return out;
}

// Lists the fields in storage order, because the registration adds up offsets in this order.
// Nothing is filtered by has here, as these names define the data. Action 10 gets just "Time" and
// "UserFlow", 8 + 4 = 12 bytes.
std::vector<UtilStdField> UtilStdFields(int32_t action, int32_t device) {
  std::vector<UtilStdField> out;
  const UtilLayoutRow row = UtilCandidates(action, device);
  for (int32_t p : row.params) out.push_back({kUtilParamNames[p], true});
  out.push_back({kUtilParamNames[kTime], true});
  for (int32_t s : row.switches) out.push_back({kUtilSwitchNames[s], false});
  for (int32_t s : row.states) out.push_back({kUtilStateNames[s], false});
  if (row.forward) out.push_back({"Forward", false});
  if (action == kUtilMoveToolgroup) {
    for (const char* n : kToolgroupInts) out.push_back({n, false});
    for (const char* n : kToolgroupReals) out.push_back({n, true});
    out.push_back({"MovesTool", false});
  }
  // The flow the operation is made in (the flow pop-up): a utility process names none by its
  // action, and without a flow no operation is made from it. Last, so that the offsets of the
  // action's own values do not depend on it.
  out.push_back({"UserFlow", false});
  return out;
}

std::string UtilStdDescriptorName(std::string_view typeName) {
  // The mark that makes the type map take it over any other layout of the same action.
  return "Korvanex.StdUtilOp.MRK." + std::string(typeName);
}

int32_t RegisterStdUtilOpDescriptors() {
  // The actions a loaded module's descriptors already serve keep their layouts.
  std::set<std::pair<int32_t, int32_t>> served;
  for (const std::string& name : CustomDataDescriptors::Names()) {
    int32_t count = 0;
    // Descriptors that can't be read or have no fields don't count as serving a type.
    if (CustomDataDescriptors::FieldCount(name.c_str(), &count) != 0 || count == 0) continue;
    if (const auto k = FindPartHandlingName(PartHandlingKeyOf(name))) served.insert({k->kind, k->variant});
  }
  int32_t made = 0;
  for (const PartHandlingName& n : PartHandlingNames) {
    // The test is on the pair of action and device, so a module that serves one device of an
    // action doesn't keep the others from getting a standard layout. Descriptors registered after
    // this call are not seen, hence modules must load first.
    if (served.count({n.kind, n.variant})) continue;
    const std::vector<UtilStdField> fields = UtilStdFields(n.kind, n.variant);
    std::vector<const char*> names;
    std::vector<int32_t> types, offsets, lengths;
    int32_t at = 0;
    for (const UtilStdField& f : fields) {
      // The pointers refer into the strings of fields, which must stay alive and unchanged until
      // Set returns.
      names.push_back(f.name.c_str());
      types.push_back(f.real ? 8 : 4);
      // Each offset is the sum of the sizes before it, with no padding. For action 11 "Time" is at
      // 0, "UserWorkPiece" at 8 and "NewPos" at 12; the real "XValue" falls at 36, which is not a
      // multiple of 8.
      offsets.push_back(at);
      lengths.push_back(f.real ? 8 : 4);
      at += f.real ? 8 : 4;
    }
    const std::string descriptor = UtilStdDescriptorName(n.name);
    // Only descriptors the registry accepts are counted; a refused one doesn't stop the rest.
    if (CustomDataDescriptors::Set(descriptor.c_str(), int32_t(names.size()), names.data(), types.data(),
                                   offsets.data(), lengths.data()))
      ++made;
  }
  return made;
}

// A row follows its governing state only when the data holds that state. Since an absent state
// reads 0, presence is asked first; otherwise a type without "SpindleOn" could never have its
// spindle speed edited.
bool UtilParamRowEnabled(int32_t param, const std::function<int32_t(std::string_view)>& state,
                         const UtilHasName& has) {
  auto on = [&](int32_t s) { return state(kUtilStateNames[s]) != 0; };
  auto present = [&](int32_t s) { return has(kUtilStateNames[s]); };
  switch (param) {
    case kSpindleSpeed: return !present(kSpindleOn) || on(kSpindleOn);
    case kOrientation: return !present(kCSynched) || on(kCSynched);
    case kTorqueVal:
    case kPullBack: return !present(kTorqueSensing) || on(kTorqueSensing);
    case kXPosition:
    // The opposite sense of the others: a full return, when switched on, disables the X and Z
    // position rows.
    case kZPosition: return !present(kFullReturn) || !on(kFullReturn);
    default: return true;
  }
}

bool UtilForwardEnabled(const std::function<int32_t(std::string_view)>& state, const UtilHasName& has) {
  // Same rule as for the "SpindleSpeed" row, so the pair and that row are enabled together.
  return !has("SpindleOn") || state("SpindleOn") != 0;
}

UtilToolgroupItems UtilToolgroupLayout(int32_t newPos, int32_t xNew, int32_t zNew) {
  UtilToolgroupItems t;
  // Only the value 1 counts as yes here, unlike the states, where any nonzero value does. For (1,
  // 1, 0) the X value is shown and the CS radios are enabled, but the tool tip is disabled and set
  // to be stored as 0.
  const bool moved = newPos == 1;
  t.newXZEnabled = moved;
  t.xValueShown = moved && xNew == 1;
  t.zValueShown = moved && zNew == 1;
  t.csEnabled = moved && (xNew == 1 || zNew == 1);
  t.toolTipEnabled = moved && xNew == 1 && zNew == 1;
  t.toolTipZero = !t.toolTipEnabled;
  return t;
}

// Rows along Z take the first coordinate and rows along X the second. Speeds, times, angles and
// also "XClearance", "PosTSX" and "PosTSZ" take no point.
int32_t UtilPickCoordinate(int32_t param) {
  switch (param) {
    case kXPosition:
    case kXDrop: return 2;
    case kZClearance:
    case kZInitialFacePos:
    case kZGrip:
    case kFeedDistance:
    case kZRetract:
    case kZDrop:
    case kZPosition: return 1;
    default: return 0;
  }
}

bool UtilPickedPointValue(int32_t param, double first, double second, double* out) {
  const int32_t c = UtilPickCoordinate(param);
  // Leaves *out untouched when the row takes no point.
  if (c == 0) return false;
  *out = c == 1 ? first : second;
  return true;
}

double UtilLineAngle(double x0, double y0, double x1, double y1) {
  // atan2 keeps the quadrant, so the order of the ends matters: from (0, 0) to (-1, 1) gives 135
  // degrees, the same line picked the other way -45.
  return std::atan2(y1 - y0, x1 - x0) * 180.0 / M_PI;
}

std::string UtilFormatValue(double v, bool inch) {
  char text[64];
  // snprintf cuts the text at 63 characters, so an extreme value can't overrun the buffer. 1.5
  // becomes "1.50000" in an inch part and "1.500" in a metric one.
  std::snprintf(text, sizeof text, inch ? "%.5f" : "%.3f", v);
  return text;
}

int16_t UtilUnitText(int32_t param, bool inch) {
  switch (param) {
    case kSpindleSpeed: return 37;
    case kTime: return 38;
    // The feed rate is the one unit here that depends on the part's system.
    case kFeedRate: return inch ? 35 : 36;
    case kOrientation: return 39;
    default: return 0;
  }
}

std::string_view UtilActionReportName(int32_t action) {
  if (action < 0 || action >= kUtilActionCount) return {};
  return kActionReportNames[action];
}

std::string_view UtilDeviceReportName(int32_t action, int32_t device) {
  // The bound matches the seven entries of both name tables and must move with them.
  if (device < 0 || device > 6) return {};
  if (action == 0 || action == 7) return kLoadDeviceNames[device];
  if (action == 1) return kUnloadDeviceNames[device];
  return {};
}

std::string UtilReportText(std::string_view modelName, const UtilTypeRegistered& registered) {
  std::string out = std::string(modelName) + "\n\n";
  for (int32_t a = 0; a < kUtilActionCount; ++a) {
    // An action without a registered device gets no line at all.
    if (a == kUtilMovePart || UtilFirstDevice(registered, a) < 0) continue;
    out += std::string(UtilActionReportName(a)) + "\n";
    if (a != 0 && a != 1 && a != 7) continue;
    // Devices come in number order, not in the order of the dialog's buttons.
    for (int32_t d = 0; d <= 6; ++d) {
      const std::string_view name = UtilDeviceReportName(a, d);
      if (registered(a, d) && !name.empty()) out += "     " + std::string(name) + "\n";
    }
  }
  out += "\n";
  return out;
}

int32_t WriteUtilReport(const std::string& folder, std::string_view modelName,
                        const UtilTypeRegistered& registered) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // With the error_code overload a folder that can't be examined counts as having no option file,
  // and the result is 1 instead of an exception.
  if (!fs::exists(fs::path(folder) / "QSXReport.opt", ec)) return 1;
  const fs::path target = fs::path(folder) / ("Report_" + std::string(modelName) + ".xls");
  // Written beside the target so that the rename stays within one folder and a reader never meets
  // a half-written report.
  const fs::path temp = fs::path(target.string() + ".tmp");
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    if (!f) return -1;
    f << UtilReportText(modelName, registered);
    // Closing flushes the buffer, so a full disk may show up only here; the stream is tested after
    // it and not before.
    f.close();
    if (!f) {
      fs::remove(temp, ec);
      return -1;
    }
  }
  // Replaces a report of the same name left from an earlier run. On failure the old report stays
  // and the temporary file is removed.
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    KvLogInfo("utility report: %s could not be written", target.c_str());
    return -1;
  }
  return 0;
}
