/*
 * Moves values between dialog items and the current process's record for the thread, bore and
 * pre-drill tabs. Plain fields go through tables that pair an item with a field; items with
 * conversions, radios or dependent items are handled in switches. A commit changes a local copy of
 * the record, stores it in the process, saves defaults, and only then lets the bore tab redraw its
 * states from the stored record. The process kind and the selected tab pick the table, so both
 * must be current when an item is loaded or committed.
 */
#include "ui/processdlg/proc_tab_values.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "document/defaults/process_sections.h"
#include "document/defaults/shared_process_defaults.h"
#include "document/op_info.h"
#include "document/opcreate/creation_state.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "machine/workpieces/wp_table.h"
#include "platform/windows.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/tab_items.h"
#include "toolkit/table/window_table.h"
#include "ui/processdlg/drill_rules.h"
#include "ui/processdlg/machine_menus.h"

namespace {

namespace D = OpInfoDrill;
namespace DD = OpInfoDrillDialog;
namespace TM = OpInfoThreadMill;

constexpr int16_t kFrameWindow = 131;
constexpr int16_t kThreadTabWindow = 132;
constexpr int16_t kBoreTabWindow = 134;
constexpr int16_t kPreDrillTabWindow = 135;
constexpr double kMmPerInch = 25.4;
// Pitches up to this limit are not inverted, which keeps 1 / pitch below 20000.
constexpr double kNoPitch = 5e-5;

bool Open(int16_t window) { return GetWindowOfNumber(window) != nullptr; }
// A selection of 0 or less reads as tab 0, which matches no table, so nothing is loaded or stored
// for it.
int16_t CurrentTab() {
  const int16_t tab = TKGetSelectedTab(kFrameWindow, 1);
  return tab > 0 ? tab : int16_t(0);
}
bool On(int16_t window, int16_t item) { return TKGetItemValue(window, item) != 0; }
uint8_t Flag(int16_t window, int16_t item) { return On(window, item) ? 1 : 0; }

// One row serves both directions: the load functions show the field and the commit functions store
// it, so a new plain item needs only a row here.
struct RealRow {
  int16_t item;
  OpInfoField<double> field;
};
// Switch rows are used for storing; the load functions look up only the real rows.
struct FlagRow {
  int16_t item;
  OpInfoField<uint8_t> field;
};

constexpr RealRow kThreadReals[] = {{3, TM::kCP1},    {5, TM::kCP2},     {7, TM::kValue7}, {9, TM::kValue9},
                                    {15, TM::kValue15}, {18, TM::kValue18}, {36, TM::kValue36}, {39, TM::kFeed}};
constexpr RealRow kBoreReals[] = {{2, D::kBoreHoleDiameter}, {5, D::kBorePreDiameter}, {8, D::kBorePreAllowance},
                                  {22, D::kBoreFinalAngle},  {28, D::kAllowancePair1}, {31, D::kAllowancePair2},
                                  {34, D::kAllowanceSingle}, {41, DD::kBoreValue41},   {44, DD::kBoreValue44},
                                  {47, DD::kBoreValue47},    {54, D::kBoreFinish},     {57, D::kBoreRadialAllowance},
                                  {63, D::kBoreStartAngle}};
constexpr FlagRow kBoreFlags[] = {{20, D::kBoreRapidLinks}, {65, DD::kBoreCheck65}, {68, DD::kBoreCheck68}};
constexpr RealRow kPreDrillReals[] = {{4, DD::kPreDrillValue4},    {7, DD::kPreDrillValue7},    {11, DD::kPreDrillValue11},
                                      {15, DD::kPreDrillRadius15}, {18, DD::kPreDrillRadius18}, {23, DD::kPreDrillValue23}};
constexpr FlagRow kPreDrillFlags[] = {{1, DD::kPreDrillOn},      {2, DD::kPreDrillRows},      {9, DD::kPreDrillCheck9},
                                      {13, DD::kPreDrillCheck13}, {21, DD::kPreDrillAxisCheck}};

template <class Row>
const Row* Find(const Row* rows, size_t n, int16_t item) {
  // A null answer means the item is not a plain field, and the callers then go on to their special
  // cases.
  for (size_t i = 0; i < n; ++i)
    if (rows[i].item == item) return &rows[i];
  return nullptr;
}
// The table argument must be the array itself: sizeof on a pointer would give a wrong row count.
#define FIND(table, item) Find(table, sizeof(table) / sizeof(table[0]), item)

// The pitch in inches from the record's part units, and back.
double InchPitch(const trOpInfo& info) {
  // In a millimetre part a stored pitch of 1.27 gives 0.05 inch; in an inch part 0.05 is returned
  // as it is.
  const double p = info.get(TM::kPitch);
  return PartUnitsInches() ? p : p / kMmPerInch;
}
void StoreInchPitch(trOpInfo& info, double inchPitch) {
  info.set(TM::kPitch, PartUnitsInches() ? inchPitch : inchPitch * kMmPerInch);
}

void LoadThreadItem(const trOpInfo& info, int16_t item) {
  if (const RealRow* r = FIND(kThreadReals, item)) return SetItemRealValue(kThreadTabWindow, item, info.get(r->field));
  // One stored pitch feeds two items: 0.05 inch shows as 20 in item 21 and as 1.27 in item 24.
  if (item == 21) return SetItemRealValue(kThreadTabWindow, 21, PitchToThreadsPerInch(InchPitch(info)));
  if (item == 24) return SetItemRealValue(kThreadTabWindow, 24, InchPitch(info) * kMmPerInch);
}

void LoadBoreItem(const ProcessRecord& record, int16_t item) {
  const trOpInfo& info = record.info;
  if (const RealRow* r = FIND(kBoreReals, item)) return SetItemRealValue(kBoreTabWindow, item, info.get(r->field));
  switch (item) {
    case 12: return SetItemRealValue(kBoreTabWindow, 12, info.get(D::kBoreZStep));
    // Item 51 is converted with the record's tool, and CommitBoreItem converts it back with
    // ToolDiaFraction. This is why the bore functions take the whole record and not just its info.
    case 51: return SetItemRealValue(kBoreTabWindow, 51, PercentOfToolDia(record.tool, info.get(D::kBoreRadialStep)));
    case 60: return SetItemRealValue(kBoreTabWindow, 60, double(info.get(D::kBoreSpringPasses)));
    default: return;
  }
}

void LoadPreDrillItem(const trOpInfo& info, int16_t item) {
  if (const RealRow* r = FIND(kPreDrillReals, item)) SetItemRealValue(kPreDrillTabWindow, item, info.get(r->field));
}

// +15 follows the direction and the inside switch.
void SetDirectionDiffers(trOpInfo& info) {
  // The flag is set when exactly one of the two is on: internal with direction 0 gives 1, internal
  // with direction 1 gives 0. It has to be worked out again after either field changes.
  const bool internal = info.get(TM::kInternal) == 1, direction = info.get(TM::kDirection) != 0;
  info.set(TM::kDirectionDiffers, uint8_t(internal != direction ? 1 : 0));
}

// The thread table: true when the item belongs to it (stored), save: the defaults are saved too.
bool CommitThreadItem(trOpInfo& info, int16_t item, bool* save) {
  const int16_t w = kThreadTabWindow;
  *save = true;
  if (const RealRow* r = FIND(kThreadReals, item)) {
    info.set(r->field, GetItemReal(w, item));
    // Item 29 repeats the value of item 3 and is brought up to date here.
    if (item == 3) SetItemRealValue(w, 29, info.get(TM::kCP1));
    return true;
  }
  switch (item) {
    case 1:
    case 2:
      // Both radios store the value of item 2, whichever was hit, so the radios must already show
      // the new choice when the commit runs.
      info.set(TM::kDirection, TKGetItemValue(w, 2));
      SetDirectionDiffers(info);
      return true;
    case 21: {
      // Items 21 and 24 show the same pitch, so changing one rewrites the other. Typing 20 threads
      // per inch gives 0.05 inch, shows 1.27 in item 24, and stores 0.05 in an inch part or 1.27
      // in a millimetre part.
      const double pitch = ThreadsPerInchToPitch(GetItemReal(w, 21));
      SetItemRealValue(w, 24, pitch * kMmPerInch);
      StoreInchPitch(info, pitch);
      return true;
    }
    case 24: {
      const double pitch = GetItemReal(w, 24) / kMmPerInch;
      StoreInchPitch(info, pitch);
      // The limit is tested here and not through PitchToThreadsPerInch, which would show a tiny
      // pitch as it stands instead of 0.
      SetItemRealValue(w, 21, pitch > kNoPitch ? 1.0 / pitch : 0.0);
      return true;
    }
    case 27: info.set(OpInfoCommon::kCoolant, CoolMenuToCode(TKGetPopUpValue(w, 27))); return true;
    // The coolant switch turned on takes the coolant its pop-up shows.
    case 28: info.set(OpInfoCommon::kCoolant, On(w, 28) ? CoolMenuToCode(TKGetPopUpValue(w, 27)) : 0); return true;
    case 31:
    case 34: {
      // Item 34 decides for both radios. The start Z is copied at this moment, either from the
      // work piece's offset coordinate 2 or from the record's CP1.
      const bool fromWP = On(w, 34);
      info.set(TM::kFromWorkPiece, fromWP ? 1 : 0);
      info.set(TM::kStartZ, fromWP ? GetWPPartOffsetCoord(GetCurOpCSWP(), 2) : info.get(TM::kCP1));
      return true;
    }
    case 42: info.set(TM::kCheck42, Flag(w, 42)); return true;
    case 43:
    case 44:
      // The field holds the opposite of item 43, and the derived direction flag depends on it, so
      // it is recomputed straight after.
      info.set(TM::kInternal, On(w, 43) ? 0 : 1);
      SetDirectionDiffers(info);
      return true;
    case 51:
      // Stored in the process, but with save cleared, so CommitProcTabItem skips
      // SaveProcessDefaults for this switch.
      info.set(TM::kCheck51, On(w, 51) ? 1 : 0);
      *save = false;
      return true;
    case 59: info.set(TM::kUseWorkgroup, Flag(w, 59)); return true;
    case 60: {
      const int16_t e = TKGetPopUpValue(w, 60);
      const int16_t n = GetWGListCount();
      if (n <= 0) return false;  // no workgroup to give
      // The pop-up entry counts from 1; an entry outside 1 to n takes the first workgroup.
      info.set(OpInfoMill::WorkgroupField(info), uint16_t(GetWGListEntry(e >= 1 && e <= n ? e : int16_t(1))));
      return true;
    }
    default: return false;
  }
}

// The bore table: true when stored; rules: the bore tab's states are to be applied again.
bool CommitBoreItem(ProcessRecord& record, int16_t item, bool* rules) {
  trOpInfo& info = record.info;
  const int16_t w = kBoreTabWindow;
  *rules = false;
  if (const RealRow* r = FIND(kBoreReals, item)) {
    info.set(r->field, GetItemReal(w, item));
    return true;
  }
  if (const FlagRow* r = FIND(kBoreFlags, item)) {
    info.set(r->field, Flag(w, item));
    return true;
  }
  // Selects a mode and asks for the tab's states to be applied again. With onlyWhenChanged, a hit
  // that leaves the mode as it is answers false, so nothing is stored and no defaults are saved
  // for it.
  auto setMode = [&](OpInfoField<int32_t> field, int32_t value, bool onlyWhenChanged) {
    if (onlyWhenChanged && info.get(field) == value) return false;
    info.set(field, value);
    *rules = true;
    return true;
  };
  switch (item) {
    case 12:
      info.set(D::kBoreZStep, GetItemReal(w, 12));
      // CalcDrillCuts works on info, so the typed step must be in it first; the equal step and
      // level count shown next are read from info afterwards.
      CalcDrillCuts(info);
      SetItemRealValue(w, 15, info.get(D::kBoreEqualZStep));
      SetItemRealValue(w, 18, double(info.get(D::kBoreZLevels)));
      return true;
    case 21:
      info.set(D::kBoreFinalAngleFlag, Flag(w, 21));
      *rules = true;
      return true;
    // Items 27 and 30 select the same mode as radio 25, and item 33 the same as radio 26, but only
    // if the other mode was set.
    case 25: case 27: case 30: return setMode(D::kAllowanceMode, 2, true);
    case 26: case 33: return setMode(D::kAllowanceMode, 1, true);
    case 36:
      info.set(DD::kBoreCheck36, Flag(w, 36));
      *rules = true;
      return true;
    // Off stores 3; on stores 2 if radio 38 is on, else 1. Turning it off makes UpdateBoreTabItems
    // clear both radios, so turning it on again starts with mode 1.
    case 37: return setMode(D::kAltAllowanceMode, !On(w, 37) ? 3 : On(w, 38) ? 2 : 1, false);
    case 38: return setMode(D::kAltAllowanceMode, 2, false);
    case 39: return setMode(D::kAltAllowanceMode, 1, false);
    case 40: case 43: return setMode(D::kAltAllowanceMode, 2, true);
    case 46: return setMode(D::kAltAllowanceMode, 1, true);
    case 49:
      info.set(DD::kBoreCheck49, Flag(w, 49));
      *rules = true;
      return true;
    case 51: info.set(D::kBoreRadialStep, ToolDiaFraction(record.tool, GetItemReal(w, 51))); return true;
    case 60: {
      int16_t passes = 0;
      if (!TruncatesToInt16(GetItemReal(w, 60), &passes)) {
        // A count that would wrap is not taken: the item shows the record's count again.
        LoadBoreItem(record, 60);
        return false;
      }
      info.set(D::kBoreSpringPasses, passes);
      // The item shows the whole count that was kept.
      SetItemRealValue(w, 60, double(passes));
      return true;
    }
    case 66:
    case 67: {
      // Item 67 means 1 and item 66 means 0, taken from the item hit and not from the radio
      // values. The direction is kept in two fields, which must be written together to stay equal.
      const int32_t direction = item == 67 ? 1 : 0;
      info.set(D::kBoreDirection, direction);
      info.set(DD::kBoreDirectionCopy, uint8_t(direction));
      return true;
    }
    default: return false;
  }
}

bool CommitPreDrillItem(trOpInfo& info, int16_t item) {
  const int16_t w = kPreDrillTabWindow;
  if (const RealRow* r = FIND(kPreDrillReals, item)) {
    info.set(r->field, GetItemReal(w, item));
    return true;
  }
  if (const FlagRow* r = FIND(kPreDrillFlags, item)) {
    info.set(r->field, Flag(w, item));
    return true;
  }
  return false;
}

void Show(int16_t item, bool shown) { TKSetItemVisible(kBoreTabWindow, item, shown); }
void Enable(int16_t item, bool enabled) { TKEnableItem(kBoreTabWindow, item, enabled); }

}  // namespace

double PitchToThreadsPerInch(double inchPitch) { return inchPitch > kNoPitch ? 1.0 / inchPitch : inchPitch; }
double ThreadsPerInchToPitch(double threadsPerInch) { return threadsPerInch > kNoPitch ? 1.0 / threadsPerInch : 0.0; }

bool TruncatesToInt16(double value, int16_t* out) {
  // This test has to come first: NaN fails both comparisons below and would otherwise pass as in
  // range.
  if (!std::isfinite(value)) return false;
  // Truncating before the range test lets 32767.9 pass as 32767 while 32768 is refused, and 2.9
  // becomes 2. On refusal *out is left untouched.
  const double t = std::trunc(value);
  if (t < std::numeric_limits<int16_t>::min() || t > std::numeric_limits<int16_t>::max()) return false;
  *out = int16_t(t);
  return true;
}

void LoadProcTabItem(int16_t item, int16_t tab) {
  // The registered handler passes 0x8000, which is negative as a 16-bit number; testing bit 15
  // turns it into the tab selected now.
  if (uint16_t(tab) & 0x8000u) tab = CurrentTab();
  if (!Open(kFrameWindow)) return;
  ProcessRecord record{};
  const int16_t p = GetCurrentProcess();
  if (GetProcessStatus(p) == 0 || !GetProcessRecord(&record, p) || record.info.machineType() != 0) return;
  const int32_t kind = record.info.kind();
  if (kind == 3 && tab == 1) LoadThreadItem(record.info, item);
  else if (kind == 0 && tab == 3) LoadBoreItem(record, item);
  else if (kind == 0 && tab == 4) LoadPreDrillItem(record.info, item);
}

int32_t CommitProcTabItem(int16_t window, int16_t item) {
  (void)window;
  const int16_t p = GetCurrentProcess();
  ProcessRecord record{};
  if (GetProcessStatus(p) == 0 || !GetProcessRecord(&record, p)) return 0;
  const int16_t tab = CurrentTab();
  const bool mill = record.info.machineType() == 0;
  const int32_t kind = record.info.kind();
  // These record which kind of store took place, for the last step. They stay false for an item no
  // table holds, and on the drilling main tab.
  bool drillStored = false, threadStored = false;
  if (mill && kind == 3 && tab == 1) {
    bool save = true;
    if (CommitThreadItem(record.info, item, &save)) {
      threadStored = true;
      SetProcessOpInfo(p, record.info);
      if (save) SaveProcessDefaults(record.info, 3);
    }
  } else if (mill && kind == 0 && tab == 1) {
    // The main tab stores its items itself.
    if (CDlog* main = DialogObjectOf(132)) main->StoreItem(item);
    // The main tab changed the process itself, so the local copy is out of date and is read again
    // before its heights are handed on.
    GetProcessRecord(&record, p);
  } else if (mill && kind == 0 && (tab == 3 || tab == 4)) {
    bool rules = false;
    drillStored = tab == 3 ? CommitBoreItem(record, item, &rules) : CommitPreDrillItem(record.info, item);
    if (drillStored) {
      // The store must come before UpdateBoreTabItems, which reads the process again and would
      // otherwise show the states of the old record.
      SetProcessOpInfo(p, record.info);
      SaveProcessDefaults(record.info, 0);
      if (rules) UpdateBoreTabItems();
    }
  }
  // Runs even when no item was stored. The first flag is cleared after a bore or pre-drill store
  // and the fourth after a thread store, so these follow what was done above.
  UpdateDefaultsRecord(record.info, !drillStored, true, true, !threadStored, true);
  return 1;
}

void UpdateBoreTabItems() {
  if (!Open(kBoreTabWindow)) return;
  const int16_t p = GetCurrentProcess();
  if (GetProcessStatus(p) == 0) return;
  const trOpInfo info = ProcessOpInfo(p);
  const int32_t cycle = info.get(D::kCycle);
  // Cycle 15 and cycle 12 exclude each other. Cycle 12 shows items 10, 14 to 18 and 50 to 55 and
  // hides 11 and 21 to 23; any cycle but these two also hides 50 to 52.
  const bool helix = cycle == 15, rough = cycle == 12;
  Show(10, !helix);
  Show(11, helix);
  for (int16_t item : {21, 22, 23}) Show(item, helix);
  for (int16_t item = 14; item <= 18; ++item) Show(item, !helix);
  for (int16_t item : {53, 54, 55}) Show(item, !helix);
  for (int16_t item : {50, 51, 52}) Show(item, rough);
  Enable(22, info.get(D::kBoreFinalAngleFlag) != 0);
  // Each mode other than 2 shows as radio 26, so exactly one of the two radios is on and only that
  // radio's values can be edited.
  const bool pairs = info.get(D::kAllowanceMode) == 2;
  TKSetItemValue(kBoreTabWindow, 25, pairs ? 1 : 0, true);
  TKSetItemValue(kBoreTabWindow, 26, pairs ? 0 : 1, true);
  Enable(28, pairs);
  Enable(31, pairs);
  Enable(34, !pairs);
  const int32_t alt = info.get(D::kAltAllowanceMode);
  // With neither mode 1 nor mode 2, switch 37 and both radios are off and their items disabled;
  // otherwise only the values of the chosen mode are enabled.
  const bool altOn = alt == 1 || alt == 2;
  TKSetItemValue(kBoreTabWindow, 37, altOn ? 1 : 0, true);
  TKSetItemValue(kBoreTabWindow, 38, alt == 2 ? 1 : 0, true);
  TKSetItemValue(kBoreTabWindow, 39, alt == 1 ? 1 : 0, true);
  for (int16_t item : {38, 39, 40, 43, 46}) Enable(item, altOn);
  Enable(41, alt == 2);
  Enable(44, alt == 2);
  Enable(47, alt == 1);
  Enable(49, alt != 3);
}

void RegisterProcTabItemHandlers() {
  // One pair of handlers serves all the windows, because the selected tab and not the window
  // number decides which table is used.
  const WindowItemHandler handler{[](int16_t window, int16_t item) { CommitProcTabItem(window, item); },
                                  [](int16_t, int16_t item) { LoadProcTabItem(item, int16_t(0x8000)); }};
  for (int16_t window : {131, 132, 133, 134, 135, 136, 369, 371}) RegisterWindowItemHandler(window, handler);
}
