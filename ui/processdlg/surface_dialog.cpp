/*
 * Runs the surface process dialog: a frame window with a tab bar and four pages, or five on a
 * machine with a rotary axis, of which the main and options pages are implemented here. ItemHit
 * changes how the controls look, and StoreItem reads them into a fresh copy of the current
 * process's record, saves it to the process and the defaults, and updates the twin items on other
 * pages. The pages meet in that record and in the Z-level choice, which each store passes on.
 * Pages are made from the last to the first, because setting up the main page changes the options
 * page.
 */
#include "ui/processdlg/surface_dialog.h"

#include <cmath>
#include <initializer_list>
#include <string>

#include "document/defaults/process_sections.h"
#include "services/alerts.h"
#include "toolkit/items/item_tracking.h"
#include "document/defaults/shared_process_defaults.h"
#include "document/op_info.h"
#include "document/op_rotary.h"
#include "document/op_services.h"
#include "document/processes.h"
#include "geometry/axis_labels.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "geometry/workgroups.h"
#include "machine/workpieces/wp_table.h"
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/font_resources.h"
#include "services/log.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/tab_items.h"
#include "toolkit/items/text_style.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/taborder/tab_order.h"
#include "toolkit/toolkit_hooks.h"
#include "tools/classes/tool_services.h"
#include "tools/keys/tool_info.h"
#include "tools/material/material_callbacks.h"
#include "ui/dialogs/machining_calculator.h"
#include "ui/dialogs/process_options.h"
#include "ui/framework/machine_popups.h"
#include "ui/framework/process_tab_group.h"
#include "ui/processdlg/heights_group.h"
#include "ui/processdlg/machine_menus.h"
#include "ui/processdlg/mill_feature_tab.h"
#include "ui/processdlg/proc_dlog.h"
#include "ui/processdlg/proc_popups.h"
#include "ui/processdlg/surface_cam_tab.h"
#include "ui/processdlg/tab_marks.h"
#include "toolkit/items/edit_validation.h"
#include "geometry/plane_geom.h"

namespace {

// Makes a typed accessor for a byte offset in the record. The type decides how many bytes are read
// or written, so the same offset can be named twice with different types.
template <class T>
constexpr OpInfoField<T> F(int32_t at) {
  return OpInfoField<T>{at};
}
// The surfacing fields by their place in the record.
constexpr auto kCoolant = F<int32_t>(9);
constexpr auto kCP1 = F<double>(49);
constexpr auto kCP2 = F<double>(57);
constexpr auto kLower = F<double>(402);
constexpr auto kUpper = F<double>(410);
constexpr auto kUseWorkgroup = F<uint8_t>(418);
constexpr auto kRapidIn = F<uint8_t>(421);
constexpr auto kMethod = F<int32_t>(425);
constexpr auto kStepMode = F<int32_t>(461);
constexpr auto kStepOver = F<double>(465);
constexpr auto kScallop = F<double>(473);
constexpr auto k489 = F<uint8_t>(489);
constexpr auto kEntryMode = F<int32_t>(492);
constexpr auto k3171 = F<int32_t>(3171);
constexpr auto kOwnTolerances = F<uint8_t>(3175);
constexpr auto kDepthStep = F<double>(3244);
constexpr auto k3252 = F<int32_t>(3252);
constexpr auto k3256 = F<int32_t>(3256);
constexpr auto kPattern = F<int32_t>(3336);
constexpr auto k3340 = F<int32_t>(3340);
constexpr auto k3344 = F<int32_t>(3344);
constexpr auto k3348 = F<int32_t>(3348);
// Methods 0 and 2 keep a double at 3352, while method 3 keeps separate flag bytes at 3352 and
// 3353, which lie inside that double. A write through one view changes the other, so these fields
// may be touched only for the method in use.
constexpr auto k3352 = F<double>(3352);
constexpr auto k3352Byte = F<uint8_t>(3352);
constexpr auto k3353 = F<uint8_t>(3353);
// Method 0 reads four bytes here as a three-way choice, while item 28 uses two bytes as a count.
// The count must stay 16 bits wide, because the double of item 72 begins two bytes later, at 3362.
constexpr auto k3360 = F<int32_t>(3360);
constexpr auto k3360Count = F<int16_t>(3360);
constexpr auto k3374 = F<int32_t>(3374);

constexpr int16_t kMain = kSurfMainTabWindow;
constexpr int16_t kOpt = kSurfOptionsTabWindow;
constexpr int16_t kSrfFrame = 131;
constexpr int16_t kTabBar = 1;
constexpr int16_t kTabTitles = 134;
constexpr int16_t kCommonSection = 17;
constexpr int16_t kUserPlungeSection = 22;
constexpr int16_t kSrfMaterialWindow = 23;
constexpr int16_t kSrfAdvTolWindow = 225;
constexpr int16_t kSrfRapidInWindow = 231;
constexpr int16_t kEntryWindows[] = {61, 62, 63, 373, 203};
constexpr int16_t kEntryMenu = 41;
constexpr int16_t kCoolantMenu = 34;
constexpr int16_t kMethodMenu = 43;
constexpr int16_t kErrorTexts = 138;
constexpr int32_t kMaterialDBQuery = 4;

// A hook may be left empty, so each one is tested before it is called.
SurfaceDialogHooks gHooks;
int16_t gCurrentTab = 1;

// This returns a copy. Changes reach the process only through Store, and a copy taken before
// something else stored is stale and would undo that change if written back.
trOpInfo Record() {
  trOpInfo r{};
  GetProcessOpInfo(&r, GetCurrentProcess());
  return r;
}
void Store(const trOpInfo& r) { SetProcessOpInfo(GetCurrentProcess(), r); }
int16_t Tool() { return GetProcessTool(GetCurrentProcess()); }
// Tab 4 (the tool tab) is offered for the tool the user last opened from the tool list, not
// for the process's own tool: the tab edits that tool.
bool SelectedToolIsTypeTwo() { return GetMTlTypeChecked(GetCurrentToolNumber()) == 2; }

bool IsOpen(int16_t window) { return GetWindowOfNumber(window) != nullptr; }
// The helpers below that test this do nothing for a closed page or an item not set up. That lets
// one page write to its twin items on another without asking whether that page is open.
bool Has(int16_t window, int16_t item) { return IsOpen(window) && TKItemRec(window, item) != nullptr; }
bool On(int16_t window, int16_t item) { return TKGetItemValue(window, item) != 0; }
void ShowIt(int16_t window, int16_t item, bool shown) {
  if (Has(window, item)) TKSetItemVisible(window, item, shown);
}
void Enable(int16_t window, int16_t item, bool on) {
  if (Has(window, item)) TKEnableItem(window, item, on);
}
void ShowReal(int16_t window, int16_t item, double v) {
  if (Has(window, item)) SetItemRealValue(window, item, v);
}
void SetRadio(int16_t window, int16_t item, bool on) {
  if (Has(window, item)) TKSetRadioValue(window, item, on ? 1 : 0);
}
void SelectText(int16_t window, int16_t item) {
  if (WindowPtr w = GetWindowOfNumber(window); w && IsDialog(w) && TKItemRec(window, item))
    SelectDialogItemText(w, item, 0, 32767);
}
bool In(int16_t item, std::initializer_list<int16_t> list) {
  for (int16_t i : list)
    if (i == item) return true;
  return false;
}
template <size_t N>
bool In(int16_t item, const int16_t (&list)[N]) {
  for (int16_t i : list)
    if (i == item) return true;
  return false;
}
std::string Text(int16_t list, int16_t index) {
  char text[256] = {};
  getlocalresstr(text, list, index);
  return text;
}
void Title(int16_t window, int16_t item, const std::string& text) {
  if (Has(window, item)) TKSetItemTitle(window, item, text.c_str());
}
// Closing goes through the toolkit hook; without the hook the window stays open.
void CloseByNumber(int16_t window) {
  if (!IsOpen(window)) return;
  if (auto close = GetToolkitHooks().closeWindowByNumber) close(window);
}
TextStyleBlock Style(const std::string& text) {
  FontRec font{0, 0};
  GetFontRes(&font, kOptionButtonFontRecord);
  return TKTextStyle(text.c_str(), font.font, font.size);
}
void InitTextSwitch(int16_t window, int16_t item, const std::string& text, bool on) {
  const TextStyleBlock style = Style(text);
  TKInitTextPictCOCO(true, on, window, item, &style, 0, 0);
  TKSetItemTitle(window, item, text.c_str());
}
std::string AxisLabelText() {
  Str255 s{};
  int32_t sign = 0, row = 0;
  GetAxisLabelStr(s, int16_t(GetCurOpCS()), 2, true, &sign, &row);
  // The label is a Pascal string: the first byte is its length and the characters follow it. A
  // length of 1 therefore takes just one character before the blank and the text from list 5 are
  // added.
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]) + " " + Text(5, 45);
}

// The tool's radii the conversions use; false for no mill tool (the scallop is then 0).
bool ToolRadii(double* R, double* r) {
  const int16_t t = Tool();
  if (t < 1 || GetToolType(t) != 0) return false;
  *R = GetMTlRad(t);
  *r = GetMTlCornerRad(t);
  return true;
}

// Shows either the number or, for a nonzero code, an error text in the same item. The item may
// then hold words instead of a number, while the callers still put c.value into the record.
void ShowConversion(int16_t window, int16_t item, const SurfConversion& c) {
  if (!Has(window, item)) return;
  if (c.code == 0) {
    SetItemRealValue(window, item, c.value);
    return;
  }
  TKSetItemText(window, item, Text(kErrorTexts, SurfConversionText(c.code)).c_str());
}

// The level count of the record.
int32_t Levels(const trOpInfo& r) { return SurfaceLevelCount(r.get(kUpper), r.get(kLower), r.get(kDepthStep)); }

// After a change of a depth limit: with one level the step is the whole range.
void ApplyDepthLimitChange(trOpInfo& r, int32_t levelsBefore) {
  // The count must be taken before the limit is changed. With limits 10 and 0 and step 10 there is
  // one level, so moving the lower limit to -5 makes the step 15. With step 4 there were three
  // levels, and the step stays 4. Equal limits count as 0 levels and also take the new range.
  if (levelsBefore > 1) return;
  r.set(kDepthStep, std::fabs(r.get(kUpper) - r.get(kLower)));
  ShowReal(kMain, 53, r.get(kDepthStep));
  ShowReal(kOpt, 33, r.get(kDepthStep));
}

// The stored item's record into the process and the defaults.
void SaveStored(const trOpInfo& r) {
  // The record goes to the common section and, when its method has one, to the method's own
  // section as well. The method section is what item 95 loads when the user comes back to that
  // method.
  SaveProcessDefaults(r, kCommonSection);
  Store(r);
  if (const int16_t section = SurfaceMethodSection(r.get(kMethod))) SaveProcessDefaults(r, section);
}

// The real items of the main tab and their fields (the method-2 items 72 and 113 only by their
// method; 32/118, 35, 53 and the depth twins have rules of their own).
struct RealItem {
  int16_t item;
  OpInfoField<double> field;
};
// Items whose number goes unchanged to and from a single double field, used by both StoreItem and
// LoadItem. An item with a twin or a dependent value needs its own case in those methods instead.
constexpr RealItem kMainReals[] = {{6, F<double>(65)},     {9, F<double>(429)},    {12, F<double>(437)},
                                   {16, F<double>(445)},   {20, F<double>(453)},   {79, F<double>(481)},
                                   {97, F<double>(3260)},  {100, F<double>(3268)}, {103, F<double>(3276)},
                                   {106, F<double>(3284)}, {109, F<double>(3292)}, {127, F<double>(3176)}};
const RealItem* MainReal(int16_t item) {
  for (const RealItem& r : kMainReals)
    if (r.item == item) return &r;
  return nullptr;
}

// Items of the two tabs shown by method (m0, m1, m2, m3); items not listed keep their state.
struct MethodItems {
  std::initializer_list<int16_t> items;
  bool shown[4];
};
// Each row gives a set of items and its visibility for methods 0 to 3. Item 118, for example,
// shows for methods 0 and 3, and item 32 only for method 2. The last row stays hidden for each of
// the four methods.
const MethodItems kMainByMethod[] = {
    {{22, 25, 26, 51, 53, 68, 79, 89, 90, 91, 92}, {true, false, false, false}},
    {{24}, {false, true, false, true}},
    {{30, 34, 35}, {true, true, false, true}},
    {{118}, {true, false, false, true}},
    {{50, 52, 56, 76, 77, 129}, {false, true, false, false}},
    {{31, 32, 55, 58, 72, 111, 112, 113, 115, 116, 117}, {false, false, true, false}},
    {{57, 60, 84, 85, 86, 87, 151}, {false, false, false, true}},
    {{27, 28}, {false, false, false, false}},
};
const MethodItems kOptByMethod[] = {
    {{1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13, 33, 35, 36, 37, 38, 39, 41, 51, 53, 54, 55, 56, 57, 58, 79, 80},
     {true, false, false, false}},
    {{71, 72, 73, 74, 75, 76, 77, 81, 82, 83}, {false, false, false, true}},
    {{3, 4, 52, 59, 61}, {false, false, false, false}},
};

int16_t CSEntryText() { return 21; }

}  // namespace

// ---- Rules -------------------------------------------------------------------------------------

SurfConversion ScallopFromStepOver(double R, double r, double s) {
  SurfConversion c;
  // The step may not reach the cutting diameter. With R at 5 a step of 10 is already refused,
  // because 10.000001 is greater than 10.
  if (s + 1e-6 > 2 * R) {
    c.code = -1;
    return c;
  }
  if (r < 1e-6) {
    // A sharp corner has no arc, so the height grows linearly with the step: a step of 2 gives
    // about 1.414.
    c.value = s * 0.7071067811865475;
  } else {
    if (s < 1e-6) {
      c.code = -3;
      return c;
    }
    // Two corner arcs a step apart meet at a cusp of height r minus the root of r squared less
    // half the step squared. With r at 5 and a step of 6, q is 25 - 9 = 16 and the height is 1.
    // When the step passes 2r the arcs no longer meet, q is negative and a straight slope takes
    // over: r at 1 and a step of 4 give about 1.707.
    const double q = r * r - s * s * 0.25;
    c.value = q >= 0 ? r - std::sqrt(q) : (s * 0.5 - r) * 0.7071067811865475 + r;
  }
  // The tiny value stays in the result beside the code. With r at 5 a step of 0.001 gives roughly
  // 0.000000025 and is reported as too small.
  if (c.value < 1e-6) c.code = -4;
  return c;
}

SurfConversion StepOverFromScallop(double R, double r, double h, int16_t decimals) {
  SurfConversion c;
  // The test is written as a negation so that a value that is not a number also ends here, as zero
  // and negative heights do.
  if (!(h > 1e-6)) {
    c.code = -4;
    return c;
  }
  if (r < 1e-6) {
    c.value = h * 1.414213562373095;
  } else if (h < r && (2 * r - h) * h >= 0) {
    // This is the inverse of the arc formula in ScallopFromStepOver. With r at 5 and a height of 1
    // it takes the root of 9 and doubles it, giving the step of 6 again.
    c.value = 2 * std::sqrt((2 * r - h) * h);
  } else {
    // From a height of r upwards the slope formula is turned round: r at 1 and a height of 1.7071
    // give a step of about 4. A result wider than the cutting diameter gets code -1 but keeps its
    // value.
    c.value = ((h - r) * 1.414213562373095 + r) * 2;
    if (c.value > 2 * R) {
      c.code = -1;
      return c;
    }
  }
  // A step below the last decimal is refused: with 4 decimals the limit is 0.0001.
  if (c.value < 1.0 / std::pow(10.0, decimals)) c.code = -3;
  return c;
}

// Turns a conversion code into an index in text list 138. Code -1 has a text of its own, and the
// codes -3 and -4 share the second one.
int16_t SurfConversionText(int32_t code) {
  switch (code) {
    case 0: return 0;
    case -1: return 1;
    default: return 2;
  }
}

int32_t SurfaceLevelCount(double upper, double lower, double step) {
  // A step of zero or a negative step ends here as one level, which also keeps the division below
  // from dividing by zero.
  if (step < 5e-5) return 1;
  // A part level counts as a whole one: limits 10 and 0 with step 4 give 2.5, so 3 levels. Equal
  // limits give 0.
  return int32_t(std::ceil(std::fabs(upper - lower) / step));
}

// Method 2 takes three popup entries, one for each pattern, and they do not follow the pattern
// numbers: pattern 0 is entry 4, pattern 2 is entry 5 and pattern 1 is entry 6. An unknown method
// gives 0, which means no entry.
int16_t SurfaceMethodEntry(int32_t method, int32_t pattern) {
  switch (method) {
    case 0: return 1;
    case 1: return 2;
    case 3: return 3;
    case 2: return pattern == 1 ? 6 : pattern == 2 ? 5 : 4;
    default: return 0;
  }
}

// The inverse of SurfaceMethodEntry, and the two must be changed together. A pattern of -1 tells
// the caller to keep the pattern in the record, as entries 1 to 3 do not fix one. For an entry
// outside 1 to 6 the outputs are left untouched.
bool SurfaceMethodOfEntry(int16_t entry, int32_t* method, int32_t* pattern) {
  static constexpr int32_t kMethods[7] = {-1, 0, 1, 3, 2, 2, 2};
  static constexpr int32_t kPatterns[7] = {-1, -1, -1, -1, 0, 2, 1};
  if (entry < 1 || entry > 6) return false;
  *method = kMethods[entry];
  *pattern = kPatterns[entry];
  return true;
}

int16_t SurfaceMethodSection(int32_t method) {
  // The sections of methods 2 and 3 are crossed: method 2 uses 21 and method 3 uses 20. A result
  // of 0 means there is no section to save to.
  static constexpr int16_t kSections[4] = {18, 19, 21, 20};
  return method >= 0 && method < 4 ? kSections[method] : int16_t(0);
}

// Item 6 gives 32506 and item 100 gives 33036. The second does not fit in 16 bits, so the result
// is 32 bits wide and the caller's narrowing turns it into -32500. Item 146 has a second help
// entry, one below its normal 32990, for when radio 130 is on.
int32_t SurfMainHelpIndex(int16_t item, bool radio130On) {
  if (item == 146 && radio130On) return 32989;
  return item < 100 ? 32500 + item : 33136 - item;
}

// Follows the same scheme as the main page with its own bases: item 100 gives 32936, or 32935
// while radio 84 is on.
int32_t SurfOptionsHelpIndex(int16_t item, bool radio84On) {
  if (item == 100 && radio84On) return 32935;
  return item < 100 ? 32600 + item : 33036 - item;
}

int16_t SurfMainPicture(int16_t item, const trOpInfo& r) {
  if (item == 4) return 3301;
  if (In(item, {49, 149, 150})) return r.get(kRapidIn) ? 31703 : 31702;
  if (item == 122) return r.get(kOwnTolerances) ? 31701 : 31700;
  return -1;
}

int16_t SurfOptionsPicture(int16_t item, const trOpInfo& r) {
  if (In(item, {31, 103, 104})) return r.get(kRapidIn) ? 31703 : 31702;
  return -1;
}

void SetSurfaceDialogHooks(const SurfaceDialogHooks& hooks) { gHooks = hooks; }

// The result is null when the page is closed or its window holds an object of another class, so
// callers test it before use.
SurfMainTab* SurfaceMainTab() { return dynamic_cast<SurfMainTab*>(DialogObjectOf(kMain)); }
SurfOptionsTab* SurfaceOptionsTab() { return dynamic_cast<SurfOptionsTab*>(DialogObjectOf(kOpt)); }

// ---- The main tab ------------------------------------------------------------------------------

namespace {

// The change callbacks of the Z-level group's edits.
void StoreOnChange(int16_t window, int16_t item) {
  if (CDlog* d = DialogObjectOf(window)) d->StoreItem(item);
}
// Item 146 while the bottom is linked (radio 131 off) shows what the group keeps for it.
void Item146Changed(int16_t window, int16_t item) {
  SurfMainTab* tab = SurfaceMainTab();
  if (!tab) return;
  if (!On(window, 131)) {
    tab->group()->ReloadItem(item);
    return;
  }
  tab->StoreItem(item);
}

struct EditSetUp {
  int16_t item, label;
  void (*callback)(int16_t, int16_t);
};
// Each edit is paired with its label item. Those with a callback store themselves when their text
// changes. SetUpItems walks this table twice, first to make the edits and later to load them, so a
// new edit also needs a case in LoadItem.
const EditSetUp kMainEdits[] = {
    {6, 7, nullptr},      {35, 36, nullptr},     {100, 101, nullptr},   {103, 104, nullptr},
    {106, 107, nullptr},  {109, 110, nullptr},   {118, 119, nullptr},   {32, 33, nullptr},
    {9, 10, nullptr},     {12, 13, nullptr},     {16, 17, nullptr},     {20, 21, nullptr},
    {97, 98, nullptr},    {127, 128, nullptr},   {132, 133, nullptr},   {134, 135, nullptr},
    {28, 29, nullptr},    {38, 39, nullptr},     {40, 41, nullptr},     {43, 44, nullptr},
    {47, 48, nullptr},    {79, 80, nullptr},     {72, 73, nullptr},     {53, 54, nullptr},
    {113, 114, StoreOnChange}, {153, 154, StoreOnChange}, {140, 141, StoreOnChange},
    {137, 138, StoreOnChange}, {146, 147, Item146Changed}, {143, 144, StoreOnChange}};
constexpr int16_t kMainTabOrder[] = {6,   9,   12,  16,  127, 118, 35,  72, 20, 97,  100, 103, 106, 109, 28,
                                     38,  140, 132, 40,  137, 134, 153, 146, 143, 43, 47, 53, 79, 32, 113};
constexpr int16_t kMainHiddenAtStart[] = {1,  2,  3,  74, 70,  71,  81,  82,  42,  88, 61, 62, 38, 40, 43, 47, 100,
                                          103, 106, 20, 28, 19, 78, 99, 102, 105, 18, 49, 23, 94, 93, 156};
// These items belong to the Z-level group, which loads and commits them itself. StoreItem and
// LoadItem look here first, before the plain real items and the switch.
constexpr int16_t kZLevelMainItems[] = {130, 131, 132, 134, 137, 140, 143, 146, 153};

}  // namespace

// The group is made in the initialiser list because SetUpItems already reloads items through it.
SurfMainTab::SurfMainTab(int16_t windowNumber)
    : CDlog(kSurfMainTabDlog, windowNumber, false),
      group_(std::make_unique<CHeightsGroup>(windowNumber, kSurfMainTabHeights)) {
  if (!HasWindow()) return;
  SetUpItems();
}

SurfMainTab::~SurfMainTab() = default;

void SurfMainTab::SetUpItems() {
  const int16_t s = GetWindowNumber();
  trOpInfo r = Record();
  InitTextSwitch(s, 4, Text(25, 3), CallMaterialDBCallback(kMaterialDBQuery, nullptr, 0) != 0);
  for (int16_t b : {5, 8, 11}) TKInitButton(true, s, b, 0);
  const int32_t method = r.get(kMethod);
  const int32_t pattern = r.get(kPattern);
  const uint8_t b489 = r.get(k489);
  const int32_t v3256 = r.get(k3256), v3340 = r.get(k3340), v3344 = r.get(k3344), entry = r.get(kEntryMode);
  struct Radio {
    int16_t group, item;
    bool on;
  };
  // The starting state of the radios comes straight from the record. Several groups read the same
  // field, because the methods show different items for it: the pattern feeds groups 3, 7 and 8. A
  // value without a radio leaves its group empty, as pattern 2 does in group 3.
  const Radio radios[] = {
      {1, 1, method == 0},   {1, 2, method == 1},     {1, 3, method == 2},          {1, 74, method == 3},
      {2, 25, r.get(kStepMode) == 0}, {2, 26, r.get(kStepMode) == 1},
      {3, 52, pattern == 0}, {3, 56, pattern == 1},   {5, 70, entry == 2},          {5, 71, entry == 3},
      {6, 76, b489 == 0},    {6, 77, b489 != 0},      {7, 81, pattern == 0},        {7, 82, pattern == 1},
      {8, 84, pattern == 0}, {8, 85, pattern == 1},   {9, 86, v3340 == 0},          {9, 87, v3340 == 1},
      {10, 89, !b489 && v3256 == 0}, {10, 90, !b489 && v3256 == 1}, {10, 91, b489 != 0},
      {12, 115, v3340 == 0}, {12, 117, v3340 == 1},   {13, 116, v3344 == 0},        {13, 111, v3344 == 1},
      {14, 124, r.get(k3171) == 0}, {14, 125, r.get(k3171) == 1},
      {15, 131, r.get(F<uint8_t>(570)) == 0}, {15, 130, r.get(F<uint8_t>(570)) != 0}};
  for (const Radio& x : radios) TKInitRadio(true, x.group, x.on, s, x.item, 0);
  const struct {
    int16_t item;
    bool on;
  } checks[] = {{129, r.get(F<uint8_t>(3340)) != 0},
                {57, v3256 == 0},
                {60, b489 != 0},
                {61, r.get(F<uint8_t>(490)) != 0},
                {62, r.get(F<uint8_t>(491)) != 0},
                {63, r.get(kCoolant) != 0},
                {65, r.get(kUseWorkgroup) != 0},
                {151, r.get(k3353) != 0}};
  for (const auto& c : checks) TKInitCheck(true, c.on ? 1 : 0, s, c.item, 0);
  // Only entry mode 1 selects the second entry. Modes 2 and 3, which belong to radios 70 and 71,
  // show the first entry just as mode 0 does.
  TKInitPopUp(true, kEntryMenu, int16_t(entry == 1 ? 2 : 1), s, 68, 0, true);
  const int32_t coolant = r.get(kCoolant);
  const int16_t coolantEntry = int16_t(coolant == 0 ? 1 : CoolCodeToMenu(coolant));
  TKInitPopUp(coolant != 0, kCoolantMenu, coolantEntry, s, 64, 0, true);
  // The value is set again once the menu has been built, and an entry number of 0 or less becomes
  // 1. A coolant code of 0 also shows entry 1, but with the popup disabled further down.
  if (TKGetPopUpMenu(s, 64)) {
    BuildCoolantMenu(s, 64);
    TKSetPopUpValue(s, 64, coolantEntry > 0 ? coolantEntry : int16_t(1), false);
  }
  if (!InitWGPopUp(66, r, s)) Store(r);
  if (GetWPCount() > 1) {
    SetUpProcessWorkPiecePopUp(s, 121);
    TKInitStaticText(true, s, 120, 0);
  }
  ShowIt(s, 120, GetWPCount() > 1);
  ShowIt(s, 121, GetWPCount() > 1);
  // With a rotary axis popup 67 is hidden and never set up here. SelectCSEntry and RebuildCSPopUp
  // return early on such a machine for the same reason.
  if (MachineHasRotaryAxis()) {
    ShowIt(s, 67, false);
    ShowIt(s, 75, false);
  } else {
    InitCSPopUp(s, 67, CSEntryText());
  }
  TKInitPopUp(true, kMethodMenu, SurfaceMethodEntry(method, pattern), s, 95, 0, true);
  // A method the popup does not list shows no entry (the toolkit would fall back on the first).
  if (SurfaceMethodEntry(method, pattern) == 0)
    if (DlogItemRec* rec = TKItemRec(s, 95); rec && rec->kind == kTKPopUp) rec->data.popUp.selected = 0;
  // The callback travels as an untyped pointer, so the compiler cannot check it: it must take the
  // window and the item as two 16-bit integers.
  for (const EditSetUp& e : kMainEdits)
    TKInitNumericEditText(true, s, e.item, e.label, kTKCheckAny, 0, 0, 0, 0, reinterpret_cast<void*>(e.callback),
                          nullptr, nullptr);
  for (int16_t item : {18, 19, 30, 34, 42, 51, 75, 78, 88, 92, 99, 102, 105, 112, 31, 58}) TKInitStaticText(true, s, item, 0);
  for (int16_t item : {22, 23, 24, 50, 55, 93, 94, 123}) {
    const TextStyleBlock style = Style(" ");
    TKInitUserText(true, s, item, &style, 0);
  }
  Title(s, 23, Text(25, 18));
  Title(s, 24, Text(25, 19));
  // The switches start switched on when the palette is already open, so that they agree with it
  // from the first drawing.
  for (int16_t item : {49, 149, 150}) InitTextSwitch(s, item, Text(25, 19), IsOpen(kSrfRapidInWindow));
  InitTextSwitch(s, 122, Text(25, 18), IsOpen(kSrfAdvTolWindow));
  TKInitBGPict(true, s, 155, 3800, 0, false, false);
  TKInitBGPict(true, s, 156, 3800, 0, false, false);
  for (int16_t item : {157, 159, 161}) TKInitBGPict(true, s, item, 3803, 0, false, false);
  for (int16_t item : {158, 160}) TKInitBGPict(true, s, item, 3804, 0, false, false);
  // Hiding comes after the items are made, because ShowIt skips an item that has no record yet.
  for (int16_t item : kMainHiddenAtStart) ShowIt(s, item, false);
  Enable(s, 64, coolant != 0);
  Enable(s, 66, r.get(kUseWorkgroup) != 0);
  Enable151();
  if (HasLiveTooling()) Title(s, 30, Text(0, 27));
  Title(s, 92, AxisLabelText());
  for (int16_t item : kMainTabOrder) AppendTabOrderItem(s, item);
  for (const EditSetUp& e : kMainEdits) LoadItem(e.item);
  // The group's items are reloaded last, so what the group shows for them stands over what
  // LoadItem put there.
  for (int16_t item : kZLevelMainItems) group_->ReloadItem(item);
  // Step-over and scallop agree with each other from the start.
  BringStepOverInLine(r);
  Store(r);
  // With the preference off, a process that has no tolerances of its own is switched over to them.
  // The change also goes to the common defaults, so it carries over to processes that start from
  // those.
  if (!qvi_GetWorkFromSolidsPref() && !r.get(kOwnTolerances)) {
    r.set(kOwnTolerances, uint8_t(1));
    Store(r);
    SaveProcessDefaults(r, kCommonSection);
  }
  SelectText(s, 6);
  // Tab 2 is made before this tab and shows the record as it was before the lines above.
  if (CMillFeatTab* feat = FeatTabOf(kSurfFeatTabWindow)) feat->UpdateFeatTabItems();
  // Remembered so that StoreItem tells the CAM palette only about a real change of method, and not
  // about the first item stored.
  methodBefore_ = method;
  ApplyTabEnabling();
  UpdateSurfaceSolidsItems();
  // This also shows and hides items on the options page, which is open by now because the pages
  // are made from the last to the first.
  ApplyMethodVisibility();
  group_->Refresh();
  DrawDepthPictures();
}

void SurfMainTab::SelectCSEntry(int16_t entry, bool enabled) {
  if (MachineHasRotaryAxis()) return;
  const int16_t s = GetWindowNumber();
  TKSetPopUpValue(s, 67, entry, true);
  TKEnableItem(s, 67, enabled);
}

void SurfMainTab::RebuildCSPopUp() {
  if (MachineHasRotaryAxis()) return;
  const int16_t s = GetWindowNumber();
  // The old popup is disposed of first, so that the new one is built from the present coordinate
  // systems.
  TKDisposePopUp(s, 67);
  InitCSPopUp(s, 67, CSEntryText());
}

// Item 151 needs check 60 off and radio 84 on. The clicks on 60 and 85 switch it off, and
// StoreItem clears its byte at 3353 for them, so a disabled check does not leave its flag set.
void SurfMainTab::Enable151() {
  const int16_t s = GetWindowNumber();
  Enable(s, 151, !On(s, 60) && On(s, 84));
}

// The step mode says which value leads. In mode 0 the step-over is kept and the scallop is worked
// out from it; otherwise the scallop is kept and gives the step-over. Only r is changed, so the
// caller has to store it. Without a mill tool no conversion runs and the dependent value becomes
// that of an empty result.
void SurfMainTab::BringStepOverInLine(trOpInfo& r) {
  double R = 0, cr = 0;
  if (r.get(kStepMode) == 0) {
    SurfConversion c;
    if (ToolRadii(&R, &cr)) c = ScallopFromStepOver(R, cr, r.get(kStepOver));
    r.set(kScallop, c.value);
    ShowConversion(GetWindowNumber(), 35, c);
  } else {
    SurfConversion c;
    if (ToolRadii(&R, &cr)) c = StepOverFromScallop(R, cr, r.get(kScallop), GetRealPrecision());
    r.set(kStepOver, c.value);
    // Items 32 and 118 both show the step-over. An error text goes only to the one in view, and
    // the other follows only when there is a valid number.
    const int16_t target = TKIsItemVisible(GetWindowNumber(), 32) ? 32 : 118;
    ShowConversion(GetWindowNumber(), target, c);
    if (c.code == 0) ShowReal(GetWindowNumber(), target == 32 ? 118 : 32, c.value);
  }
}

void SurfMainTab::ApplyTabEnabling() {
  if (!Has(kSrfFrame, kTabBar)) return;
  const int16_t entry = TKGetPopUpValue(GetWindowNumber(), 95);
  // Tab 3 is offered for entries 1 and 3, which are methods 0 and 3, the two methods for which the
  // options table shows items. The popup is read rather than the record, so it must already show
  // the right entry.
  TKSetTabEnabled(kSrfFrame, kTabBar, 3, entry == 1 || entry == 3);
  TKSetTabEnabled(kSrfFrame, kTabBar, 4, SelectedToolIsTypeTwo() && entry == 1);
}

// Fits both pages to the method in the record, so a new method must be stored before this is
// called. A method outside 0 to 3 has no column in the tables and leaves the pages as they are.
void SurfMainTab::ApplyMethodVisibility() {
  const int16_t s = GetWindowNumber();
  const trOpInfo r = Record();
  const int32_t m = r.get(kMethod);
  if (m < 0 || m > 3) return;
  for (const MethodItems& g : kMainByMethod)
    for (int16_t item : g.items) ShowIt(s, item, g.shown[m]);
  for (const MethodItems& g : kOptByMethod)
    for (int16_t item : g.items) ShowIt(kOpt, item, g.shown[m]);
  if (m == 2) {
    // In method 2 radio 111 decides whether the step-over items can be used, so it must show the
    // record's value before this runs. Items 34 and 35 are out of use here.
    const bool on = On(s, 111);
    for (int16_t item : {115, 117, 113, 31, 32, 112}) Enable(s, item, on);
    Enable(s, 34, false);
    Enable(s, 35, false);
  } else {
    // The toolkit shows an edit item it enables: 118 only where the method shows it.
    for (int16_t item : {34, 35, 30}) Enable(s, item, true);
    if (m != 1) Enable(s, 118, true);
    SelectText(s, r.get(kStepMode) == 0 ? int16_t(32) : int16_t(35));
  }
  if (m == 0) {
    // Pattern 2 has no use for the depth step, so item 53 and its axis label are disabled.
    // ApplyPatternEnabling follows the same rule for their twins on the options page.
    const bool eight = r.get(kPattern) == 2;
    if (SurfOptionsTab* opt = SurfaceOptionsTab()) opt->ApplyPatternEnabling(r.get(kPattern));
    for (int16_t item : {53, 92}) Enable(s, item, !eight);
  }
}

void SurfMainTab::DrawDepthPictures() {
  const int16_t s = GetWindowNumber();
  const int16_t first = group_->MainPictureId(), second = group_->FocusPictureId();
  // This runs after each click and each store, so it draws only when a picture number has changed.
  // A second number of 0 or less means there is no second picture, and item 156 is hidden.
  if (first == pictures_[0] && second == pictures_[1]) return;
  pictures_[0] = first;
  pictures_[1] = second;
  if (Has(s, 155)) TKSetItemPicture(s, 155, first, false);
  ShowIt(s, 156, second > 0);
  if (second > 0 && Has(s, 156)) TKSetItemPicture(s, 156, second, false);
}

// Called when another page has changed the choice. It sets the radios directly and stores nothing,
// so the two pages do not keep calling each other.
void SurfMainTab::SyncZLevelChoice(bool on) {
  const int16_t s = GetWindowNumber();
  SetRadio(s, 130, on);
  SetRadio(s, 131, !on);
  for (int16_t item : kZLevelMainItems) group_->ReloadItem(item);
  group_->Refresh();
  DrawDepthPictures();
}

void SurfMainTab::Refresh() { Slot23(1); }
void SurfMainTab::Slot23(int value) {
  (void)value;
  group_->Refresh();
  DrawDepthPictures();
}

int16_t SurfMainTab::GetHelpIndex(int16_t item, int16_t defaultIndex) {
  (void)defaultIndex;
  // The toolkit keeps help indexes in 16 bits.
  return int16_t(SurfMainHelpIndex(item, On(GetWindowNumber(), 130)));
}

int16_t SurfMainTab::GetItemPictID(int16_t item, int16_t variant) {
  (void)variant;
  return SurfMainPicture(item, Record());
}

// Loads only the items of the record's own method, because the bytes from 3340 on mean different
// things from method to method. The lines for the options page have no effect while that page is
// closed.
void SurfMainTab::LoadMethodItems(const trOpInfo& r) {
  const int16_t s = GetWindowNumber();
  const uint8_t b489 = r.get(k489);
  const int32_t v3256 = r.get(k3256), pattern = r.get(kPattern), v3340 = r.get(k3340), v3344 = r.get(k3344);
  const int32_t v3348 = r.get(k3348), v3360 = r.get(k3360);
  switch (r.get(kMethod)) {
    case 0:
      SetRadio(s, 89, !b489 && v3256 == 0);
      SetRadio(s, 90, !b489 && v3256 == 1);
      SetRadio(s, 91, b489 != 0);
      SetRadio(kOpt, 2, pattern == 0);
      SetRadio(kOpt, 5, pattern == 1);
      SetRadio(kOpt, 8, pattern == 2);
      SetRadio(kOpt, 6, v3340 == 0);
      SetRadio(kOpt, 7, v3340 == 1);
      SetRadio(kOpt, 10, v3348 == 0);
      SetRadio(kOpt, 11, v3348 == 1);
      SetRadio(kOpt, 36, v3360 == 0);
      SetRadio(kOpt, 37, v3360 == 1);
      SetRadio(kOpt, 41, v3360 == 2);
      SetRadio(kOpt, 51, v3344 == 0);
      SetRadio(kOpt, 9, v3344 == 1);
      SetRadio(kOpt, 56, r.get(k3374) == 0);
      SetRadio(kOpt, 80, r.get(k3374) == 1);
      if (Has(kOpt, 57)) TKSetItemValue(kOpt, 57, r.get(F<uint8_t>(3378)) ? 1 : 0, true);
      if (Has(kOpt, 58)) TKSetItemValue(kOpt, 58, r.get(F<uint8_t>(3379)) ? 1 : 0, true);
      ShowReal(kOpt, 39, r.get(F<double>(3364)));
      ShowReal(kOpt, 13, r.get(k3352));
      break;
    case 1:
      SetRadio(s, 76, b489 == 0);
      SetRadio(s, 77, b489 != 0);
      SetRadio(s, 52, pattern == 0);
      SetRadio(s, 56, pattern == 1);
      // Method 1 keeps a one-byte check at 3340, where the other three methods keep a four-byte
      // choice.
      TKSetItemValue(s, 129, r.get(F<uint8_t>(3340)) ? 1 : 0, true);
      break;
    case 2:
      SetRadio(s, 81, pattern == 0);
      SetRadio(s, 82, pattern == 1);
      SetRadio(s, 115, v3340 == 0);
      SetRadio(s, 117, v3340 == 1);
      SetRadio(s, 116, v3344 == 0);
      SetRadio(s, 111, v3344 == 1);
      ShowReal(s, 113, r.get(k3352));
      ShowReal(s, 72, r.get(F<double>(3362)));
      break;
    case 3:
      SetRadio(s, 84, pattern == 0);
      SetRadio(s, 85, pattern == 1);
      SetRadio(s, 86, v3340 == 0);
      SetRadio(s, 87, v3340 == 1);
      // Check 57 is inverted: it is on when the field is 0, and StoreItem writes it back the same
      // way round.
      TKSetItemValue(s, 57, v3256 == 0 ? 1 : 0, true);
      TKSetItemValue(s, 60, b489 ? 1 : 0, true);
      TKSetItemValue(s, 151, r.get(k3353) ? 1 : 0, true);
      // The loop index is the field value, so values 0 to 2 match items 72 to 74, and in the next
      // line items 75 to 77.
      for (int16_t i = 0; i < 3; ++i) SetRadio(kOpt, int16_t(72 + i), v3344 == i);
      for (int16_t i = 0; i < 3; ++i) SetRadio(kOpt, int16_t(75 + i), v3348 == i);
      break;
    default:
      break;
  }
}

// Changes what the page shows and which items are enabled. Saving is mostly left to StoreItem; the
// exceptions are the lookups, the entry mode and the method, where other values have to be in the
// record first.
void SurfMainTab::ItemHit(int16_t item, EventRecord& event) {
  (void)event;
  const int16_t s = GetWindowNumber();
  auto flip = [&](int16_t i) { TKSetItemValue(s, i, On(s, i) ? 0 : 1, true); };
  switch (item) {
    case 4:
      TKToggleTextPictItem(s, 4);
      // The switch has already been turned when this is tested. If the material database answers
      // 0, it is turned back, so it shows on only after a successful call.
      if (On(s, 4)) {
        if (CallMaterialDBCallback(0, nullptr, 0) == 0) TKToggleTextPictItem(s, 4);
      } else {
        CallMaterialDBCallback(0, nullptr, 1);
      }
      break;
    case 5:
    case 8:
    case 11:
      HandleMaterialLookupItem(item);
      // Each lookup button stands one number before its edit: 5 serves 6, 8 serves 9 and 11 serves
      // 12. The edit is stored here because the click was on the button.
      StoreItem(int16_t(item + 1));
      break;
    case 25:
      SelectText(s, 32);
      TKSetRadio(s, 25);
      break;
    case 26:
      SelectText(s, 35);
      TKSetRadio(s, 26);
      break;
    case 70: case 71: case 86: case 87: case 89: case 90: case 91: case 115: case 117: case 124: case 125:
      TKSetRadio(s, item);
      break;
    case 32:
    case 118:
      // Keeps the two step-over items equal, with 5 decimals for parts in inches and 3 otherwise.
      if (Has(s, item == 32 ? 118 : 32))
        SetItemRealPrec(s, item == 32 ? 118 : 32, GetItemReal(s, item), PartUnitsInches() ? 5 : 3);
      break;
    case 52: case 56: case 76: case 77:
      TKSetRadio(s, item);
      // Check 129 applies only while 76 and 52 are both on, so each click on these items has to
      // work it out again.
      Enable(s, 129, On(s, 76) && On(s, 52));
      break;
    case 129:
      flip(129);
      Enable(s, 129, On(s, 76) && On(s, 52));
      break;
    case 57:
    case 60:
    case 84:
    case 85: {
      if (item == 57 || item == 60) flip(item); else TKSetRadio(s, item);
      // Item 151 cannot stay on together with 60 or 85. It is switched off as if clicked, with an
      // empty event, and stored at once. The nested call ends there, because the case for 151 only
      // flips the check.
      if ((On(s, 60) || On(s, 85)) && On(s, 151)) {
        EventRecord e{};
        ItemHit(151, e);
        StoreItem(151);
      }
      Enable151();
      break;
    }
    case 61: case 62: case 151:
      flip(item);
      break;
    case 63:
      flip(63);
      Enable(s, 64, On(s, 63));
      break;
    case 65:
      flip(65);
      Enable(s, 66, On(s, 65));
      break;
    case 64:
    case 66:
      TKTrackPopUp(s, item, true, nullptr);
      break;
    case 67:
      DoCSPopUp(s, 67);
      // The tracking may change the coordinate system, so the texts that name its plane and axis
      // are rebuilt before the other tabs receive the same entry.
      RefreshSurfaceCSTexts();
      SetCSPopUpOnTabs(TKGetPopUpValue(s, 67));
      break;
    case 68: {
      // The record says what was chosen before: the popup may already show the new entry.
      const int16_t before = Record().get(kEntryMode) == 1 ? 2 : 1;
      TKTrackPopUp(s, 68, true, nullptr);
      const int16_t entry = TKGetPopUpValue(s, 68);
      if (entry != before) {
        // The windows that belong to the entry choice are closed before a new one takes effect, so
        // none stays open with the settings of the old choice.
        for (int16_t w : kEntryWindows) CloseByNumber(w);
        if (entry == 2) {
          trOpInfo r = Record();
          // The defaults are stored before StoreItem runs, because StoreItem starts from the
          // process's record and would otherwise miss them. It then sets the entry mode itself.
          if (LoadProcessDefaults(r, kUserPlungeSection) == 0) Store(r);
        }
        StoreItem(68);
      }
      // This stands outside the change test, so choosing the second entry again brings its window
      // back after the user has closed it.
      if (entry == 2 && gHooks.openUserPlungeWindow) gHooks.openUserPlungeWindow();
      break;
    }
    case 95: {
      const trOpInfo was = Record();
      const int16_t before = SurfaceMethodEntry(was.get(kMethod), was.get(kPattern));
      TKTrackPopUp(s, 95, true, nullptr);
      const int16_t entry = TKGetPopUpValue(s, 95);
      int32_t method = 0, pattern = -1;
      if (entry != before && SurfaceMethodOfEntry(entry, &method, &pattern)) {
        // The new method starts from what was last typed for it.
        trOpInfo r = Record();
        r.set(kMethod, method);
        LoadProcessDefaults(r, SurfaceMethodSection(method));
        // Set again after the load, so that the chosen method stands whatever the section brought
        // in. The pattern follows for the same reason, unless the entry leaves it open with -1.
        r.set(kMethod, method);
        if (pattern >= 0) r.set(kPattern, pattern);
        // The order matters from here: ApplyMethodVisibility reads the method from the stored
        // record and radio 111 from the page, so both must be up to date first.
        Store(r);
        LoadMethodItems(r);
        ApplyMethodVisibility();
        if (gHooks.updateCAMPaletteItems) gHooks.updateCAMPaletteItems();
      }
      break;
    }
    case 111:
    case 116:
      TKSetRadio(s, item);
      // The same items follow radio 111 in ApplyMethodVisibility; a change to one list is needed
      // in the other.
      for (int16_t i : {115, 117, 31, 32, 112, 113}) Enable(s, i, On(s, 111));
      break;
    case 121:
      // The axis page exists only on a machine with a rotary axis, so its window is passed only
      // then, and 0 otherwise.
      TrackWorkPiecePopUp(s, 121, MachineHasRotaryAxis() ? kSurfAxisTabWindow : int16_t(0), kMain);
      break;
    case 122:
      // While the switch is on a click closes the palette, and the switch itself is not turned
      // here. While it is off the switch is turned first and then the palette is opened.
      if (On(s, 122)) {
        CloseByNumber(kSrfAdvTolWindow);
      } else {
        TKToggleTextPictItem(s, 122);
        if (gHooks.openAdvTolPalette) gHooks.openAdvTolPalette();
      }
      break;
    case 130:
    case 131:
      group_->HitItem(item);
      TKSetRadio(s, item);
      group_->Refresh();
      break;
    case 149:
    case 150:
      if (On(s, item)) {
        CloseByNumber(kSrfRapidInWindow);
      } else {
        TKToggleTextPictItem(s, item);
        if (gHooks.openRapidInWindow) gHooks.openRapidInWindow();
      }
      break;
    default:
      break;
  }
  // A click may change what the group wants to show, so the pictures are checked after each one.
  DrawDepthPictures();
}

// Puts one item into the record, saves it and brings the other open pages up to date. An item it
// does not know leaves the process unsaved, but the other pages are still refreshed and the result
// is still 1.
int16_t SurfMainTab::StoreItem(int16_t item) {
  const int16_t s = GetWindowNumber();
  trOpInfo r = Record();
  // Counted before anything changes, because ApplyDepthLimitChange has to know whether there was a
  // single level under the old limits.
  const int32_t levelsBefore = Levels(r);
  bool stored = true;
  const auto real = [&] { return GetItemReal(s, item); };
  const auto flag = [&](int16_t i) { return uint8_t(On(s, i) ? 1 : 0); };
  if (In(item, kZLevelMainItems)) {
    const bool limit = In(item, {137, 146});
    group_->CommitItem(item);
    // The group writes to the process itself, so the copy taken above is out of date. Without this
    // second fetch SaveStored would put the old values back.
    r = Record();
    if (limit) {
      ApplyDepthLimitChange(r, levelsBefore);
      // Item 137 is the upper limit and 146 the lower one; their twins on the options page are
      // items 22 and 29.
      ShowReal(kOpt, item == 137 ? 22 : 29, item == 137 ? r.get(kUpper) : r.get(kLower));
    }
  } else if (const RealItem* v = MainReal(item)) {
    r.set(v->field, real());
  } else {
    switch (item) {
      case 32:
      case 118: {
        const double step = real();
        r.set(kStepOver, step);
        double R = 0, cr = 0;
        SurfConversion c;
        if (ToolRadii(&R, &cr)) c = ScallopFromStepOver(R, cr, step);
        // The scallop is stored even when the conversion reports a code, while the page shows the
        // error text instead of the number.
        r.set(kScallop, c.value);
        ShowConversion(s, 35, c);
        break;
      }
      case 35: {
        const double h = real();
        r.set(kScallop, h);
        double R = 0, cr = 0;
        SurfConversion c;
        if (ToolRadii(&R, &cr)) c = StepOverFromScallop(R, cr, h, GetRealPrecision());
        r.set(kStepOver, c.value);
        const int16_t target = TKIsItemVisible(s, 32) ? 32 : 118;
        ShowConversion(s, target, c);
        if (c.code == 0) ShowReal(s, target == 32 ? 118 : 32, c.value);
        break;
      }
      // The value has three twins on the options page: the edit 20 and the plain texts 48 and 69.
      case 38: r.set(kCP1, real()); ShowReal(kOpt, 20, r.get(kCP1)); ShowReal(kOpt, 48, r.get(kCP1)); ShowReal(kOpt, 69, r.get(kCP1)); break;
      case 43: r.set(kCP2, real()); ShowReal(kOpt, 26, r.get(kCP2)); break;
      case 40:
      case 47:
        r.set(item == 40 ? kUpper : kLower, real());
        ShowReal(kOpt, item == 40 ? 22 : 29, real());
        // Runs after the new limit is in r, because the step is taken from the new range, and with
        // the level count from before the change.
        ApplyDepthLimitChange(r, levelsBefore);
        break;
      case 53:
        // The sign is dropped, so typing -2 stores 2. A negative step would fall under the
        // smallest step in SurfaceLevelCount and count as one level.
        r.set(kDepthStep, std::fabs(real()));
        ShowReal(kOpt, 33, r.get(kDepthStep));
        break;
      case 72: r.set(F<double>(3362), real()); break;
      case 113: r.set(k3352, real()); break;
      // The count is cut and not rounded, so 3.9 becomes 3.
      case 28: r.set(k3360Count, int16_t(std::trunc(real()))); break;
      case 25: case 26: r.set(kStepMode, item == 26 ? 1 : 0); break;
      case 70: case 71: r.set(kEntryMode, item == 70 ? 2 : 3); break;
      case 89: r.set(k489, uint8_t(0)); r.set(k3256, 0); break;
      case 90: r.set(k489, uint8_t(0)); r.set(k3256, 1); break;
      // The choice at 3256 is left alone here. While the byte at 489 is set, radio 91 is shown on
      // whatever 3256 holds.
      case 91: r.set(k489, uint8_t(1)); break;
      case 76: case 77: r.set(k489, uint8_t(item == 77)); break;
      case 52: case 56: r.set(kPattern, item == 56 ? 1 : 0); break;
      case 81: case 82: r.set(kPattern, item == 82 ? 1 : 0); break;
      case 84: r.set(kPattern, 0); break;
      // Radio 85 rules out item 151, so its flag is cleared in the same store; check 60 below does
      // the same.
      case 85: r.set(kPattern, 1); r.set(k3353, uint8_t(0)); break;
      case 86: case 87: r.set(k3340, item == 87 ? 1 : 0); break;
      case 115: case 117: r.set(k3340, item == 117 ? 1 : 0); break;
      case 116: case 111: r.set(k3344, item == 111 ? 1 : 0); break;
      case 124: case 125: r.set(k3171, item == 125 ? 1 : 0); break;
      case 129: r.set(F<uint8_t>(3340), flag(129)); break;
      case 57: r.set(k3256, On(s, 57) ? 0 : 1); break;
      case 60: r.set(k489, flag(60)); if (On(s, 60)) r.set(k3353, uint8_t(0)); break;
      case 61: r.set(F<uint8_t>(490), flag(61)); break;
      case 62: r.set(F<uint8_t>(491), flag(62)); break;
      case 151: r.set(k3353, flag(151)); break;
      case 63: r.set(kCoolant, On(s, 63) ? 1 : 0); Enable(s, 64, On(s, 63)); break;
      case 64: r.set(kCoolant, CoolMenuToCode(TKGetPopUpValue(s, 64))); break;
      case 65: r.set(kUseWorkgroup, flag(65)); break;
      case 66: {
        const int16_t n = GetWGListCount();
        // With an empty workgroup list there is nothing to point at, so the record is left as it
        // was.
        if (n <= 0) { stored = false; break; }
        const int16_t e = TKGetPopUpValue(s, 66);
        // A popup value outside the list falls back on the first workgroup.
        r.set(OpInfoMill::WorkgroupField(r), uint16_t(GetWGListEntry(e >= 1 && e <= n ? e : int16_t(1))));
        break;
      }
      case 68: r.set(kEntryMode, TKGetPopUpValue(s, 68) == 2 ? 1 : 0); break;
      case 95: {
        int32_t method = 0, pattern = -1;
        // When the popup shows no entry, as with a method it does not list, the stored method is
        // kept.
        if (!SurfaceMethodOfEntry(TKGetPopUpValue(s, 95), &method, &pattern)) { stored = false; break; }
        r.set(kMethod, method);
        if (pattern >= 0) r.set(kPattern, pattern);
        break;
      }
      default:
        stored = false;
        break;
    }
  }
  if (stored) SaveStored(r);
  ShareCommonProcessDefaults(r, true, true, true, true, !stored);
  if (IsOpen(kSurfCamTabWindow))
    if (auto* cam = dynamic_cast<CSrfCamTab*>(DialogObjectOf(kSurfCamTabWindow))) {
      // The rules of that page depend on the record, so it is loaded and its rules applied again
      // after each store here.
      cam->LoadValues();
      cam->ApplyRules();
    }
  ApplyTabEnabling();
  const bool zOn = On(s, 130);
  // The Z-level choice is shown on several pages. It is passed on with each store, whichever item
  // was stored, so radio 84 on the options page always follows 130 after one.
  SyncOptionsZLevelChoice(zOn);
  if (CMillFeatTab* feat = FeatTabOf(kSurfFeatTabWindow)) feat->ReloadFeatTab(zOn);
  if (r.get(kMethod) != methodBefore_) {
    methodBefore_ = r.get(kMethod);
    if (gHooks.updateCAMPaletteItems) gHooks.updateCAMPaletteItems();
  }
  DrawDepthPictures();
  return 1;
}

// The counterpart of StoreItem: it shows one item from the record. It returns 1 for an item it
// knows and 0 otherwise. When the group declines one of its own items, the search goes on below.
int16_t SurfMainTab::LoadItem(int16_t item) {
  const int16_t s = GetWindowNumber();
  const trOpInfo r = Record();
  if (In(item, kZLevelMainItems) && group_->ReloadItem(item)) return 1;
  if (const RealItem* v = MainReal(item)) {
    ShowReal(s, item, r.get(v->field));
    return 1;
  }
  // Items 28, 72 and 113 are loaded only for method 2, because for another method the same bytes
  // hold other values and would show as a meaningless number. The result is still 1.
  const bool two = r.get(kMethod) == 2;
  switch (item) {
    case 32: case 118: ShowReal(s, item, r.get(kStepOver)); break;
    case 35: ShowReal(s, 35, r.get(kScallop)); break;
    case 38: ShowReal(s, 38, r.get(kCP1)); ShowReal(kOpt, 48, r.get(kCP1)); break;
    case 40: ShowReal(s, 40, r.get(kUpper)); break;
    case 43: ShowReal(s, 43, r.get(kCP2)); break;
    case 47: ShowReal(s, 47, r.get(kLower)); break;
    case 53: ShowReal(s, 53, r.get(kDepthStep)); break;
    case 28: if (two) ShowReal(s, 28, double(r.get(k3360Count))); break;
    case 72: if (two) ShowReal(s, 72, r.get(F<double>(3362))); break;
    case 113: if (two) ShowReal(s, 113, r.get(k3352)); break;
    default: return 0;
  }
  return 1;
}

// ---- The options tab ---------------------------------------------------------------------------

namespace {

const EditSetUp kOptEdits[] = {{13, 14, nullptr},  {59, 60, nullptr},  {33, 34, nullptr},  {39, 40, nullptr},
                               {17, 18, nullptr},  {86, 87, nullptr},  {88, 89, nullptr},  {106, 107, StoreOnChange},
                               {94, 95, StoreOnChange},  {91, 92, StoreOnChange},  {100, 101, StoreOnChange},
                               {97, 98, StoreOnChange},  {20, 21, StoreOnChange},  {26, 27, StoreOnChange},
                               {22, 23, StoreOnChange},  {29, 30, StoreOnChange}};
constexpr int16_t kOptTabOrder[] = {94, 86, 91, 88, 106, 100, 97, 13, 20, 22, 26, 29, 33, 39, 59, 17};
constexpr int16_t kOptHiddenAtStart[] = {3,  4,  15, 16, 20, 22, 24, 26, 28, 29, 31, 32, 59, 61, 78, 42,
                                         43, 44, 45, 46, 47, 48, 49, 63, 64, 65, 66, 67, 68, 69, 70};
// The options page's share of the Z-level group, with its radios 84 and 85 included; StoreItem and
// LoadItem test this list before their switches.
constexpr int16_t kZLevelOptItems[] = {84, 85, 86, 88, 91, 94, 97, 100, 106};

}  // namespace

SurfOptionsTab::SurfOptionsTab(int16_t windowNumber)
    : CDlog(kSurfOptionsTabDlog, windowNumber, false),
      group_(std::make_unique<CHeightsGroup>(windowNumber, kSurfOptionsTabHeights)) {
  if (!HasWindow()) return;
  SetUpItems();
}

SurfOptionsTab::~SurfOptionsTab() = default;

void SurfOptionsTab::SetUpItems() {
  const int16_t s = GetWindowNumber();
  const trOpInfo r = Record();
  const int32_t pattern = r.get(kPattern), v3340 = r.get(k3340), v3344 = r.get(k3344), v3348 = r.get(k3348);
  const int32_t v3360 = r.get(k3360), v3252 = r.get(k3252), v3374 = r.get(k3374);
  struct Radio {
    int16_t group, item;
    bool on;
  };
  // Several groups show the same field: 3344 feeds groups 6 and 9, 3348 feeds groups 3, 10 and 12,
  // and 3252 feeds groups 5 and 8. ItemHit and StoreItem deal only with the group that was
  // clicked.
  const Radio radios[] = {
      {1, 2, pattern == 0},  {1, 5, pattern == 1},  {1, 8, pattern == 2},  {1, 52, false},       {1, 50, false},
      {2, 6, v3340 == 0},    {2, 7, v3340 == 1},    {3, 10, v3348 == 0},   {3, 11, v3348 == 1},
      {4, 36, v3360 == 0},   {4, 37, v3360 == 1},   {4, 41, v3360 == 2},   {5, 43, v3252 == 0},
      {5, 44, v3252 == 1},   {5, 45, v3252 == 2},   {6, 51, v3344 == 0},   {6, 9, v3344 == 1},
      {8, 64, v3252 == 0},   {8, 65, v3252 == 1},   {8, 66, v3252 == 2},   {9, 72, v3344 == 0},
      {9, 73, v3344 == 1},   {9, 74, v3344 == 2},   {10, 75, v3348 == 0},  {10, 76, v3348 == 1},
      {10, 77, v3348 == 2},  {11, 56, v3374 == 0},  {11, 80, v3374 == 1},  {12, 81, v3348 == 0},
      {12, 82, v3348 == 1},  {13, 85, r.get(F<uint8_t>(570)) == 0}, {13, 84, r.get(F<uint8_t>(570)) != 0}};
  for (const Radio& x : radios) TKInitRadio(true, x.group, x.on, s, x.item, 0);
  ShowIt(s, 52, false);
  ShowIt(s, 50, false);
  TKInitCheck(false, 0, s, 3, 0);
  TKInitCheck(false, 0, s, 4, 0);
  const struct {
    int16_t item;
    bool on;
  } checks[] = {{57, r.get(F<uint8_t>(3378)) != 0}, {58, r.get(F<uint8_t>(3379)) != 0},
                {54, r.get(F<uint8_t>(3372)) != 0}, {55, r.get(F<uint8_t>(3373)) != 0},
                {83, r.get(k3352Byte) != 0}};
  for (const auto& c : checks) TKInitCheck(true, c.on ? 1 : 0, s, c.item, 0);
  for (const EditSetUp& e : kOptEdits)
    TKInitNumericEditText(e.item != 17, s, e.item, e.label, kTKCheckAny, 0, 0, 0, 0,
                          reinterpret_cast<void*>(e.callback), nullptr, nullptr);
  for (int16_t item : {46, 67, 48, 69, 1, 35, 38, 53, 71, 79}) TKInitStaticText(true, s, item, 0);
  for (int16_t item : {47, 49, 68, 70}) TKInitStaticFrame(true, s, item, 0);
  for (int16_t item : {31, 103, 104}) InitTextSwitch(s, item, Text(25, 19), IsOpen(kSrfRapidInWindow));
  TKInitBGPict(true, s, 108, 3800, 0, false, false);
  TKInitBGPict(true, s, 109, 3800, 0, false, false);
  for (int16_t item : {110, 112, 114}) TKInitBGPict(true, s, item, 3803, 0, false, false);
  for (int16_t item : {111, 113}) TKInitBGPict(true, s, item, 3804, 0, false, false);
  for (int16_t item : kOptHiddenAtStart) ShowIt(s, item, false);
  const double zOffset = GetWPPartOffsetCoord(GetCurOpCSWP(), 2);
  ShowReal(s, 46, zOffset);
  ShowReal(s, 67, zOffset);
  ShowReal(s, 48, r.get(kCP1));
  ShowReal(s, 69, r.get(kCP1));
  const std::string plane = GetCSPlaneName(int16_t(GetCurOpCS()));
  // The plane's name is put between two texts of list 0. RefreshSurfaceCSTexts builds the same
  // titles after a change of coordinate system, so both places must stay alike.
  Title(s, 2, Text(0, 28) + " " + plane + " " + Text(0, 29));
  Title(s, 5, plane + " " + Text(0, 30));
  Title(s, 6, Text(0, 28) + " " + plane + " " + Text(0, 31));
  // The field at 3348 has two sets of radios here. Items 81 and 82 can be used while 73 is on, and
  // items 75 to 77 while 74 is on.
  Enable(s, 81, On(s, 73));
  Enable(s, 82, On(s, 73));
  for (int16_t item : {75, 76, 77}) Enable(s, item, On(s, 74));
  Enable(s, 56, On(s, 55));
  Enable(s, 80, On(s, 55));
  for (const EditSetUp& e : kOptEdits) LoadItem(e.item);
  for (int16_t item : kZLevelOptItems) group_->ReloadItem(item);
  for (int16_t item : kOptTabOrder) AppendTabOrderItem(s, item);
  Title(s, 79, AxisLabelText());
  if (r.get(kMethod) == 0) ApplyPatternEnabling(pattern);
  // This must come after ApplyPatternEnabling, which switches 38 and 39 on without looking at
  // 3360. They are of use only when that field is 1.
  Enable(s, 38, v3360 == 1);
  Enable(s, 39, v3360 == 1);
  group_->Refresh();
  DrawDepthPictures();
}

// Enables the method 0 items by pattern. Pattern 1 opens 6 and 7, and pattern 2 opens 51 and 9 and
// takes away the depth step on both pages. Items 10 to 13 also need radio 9, so that radio must be
// up to date before the call.
void SurfOptionsTab::ApplyPatternEnabling(int32_t pattern) {
  const int16_t s = GetWindowNumber();
  const bool two = pattern == 2;
  Enable(s, 6, pattern == 1);
  Enable(s, 7, pattern == 1);
  Enable(s, 33, !two);
  Enable(s, 79, !two);
  Enable(kMain, 53, !two);
  Enable(kMain, 92, !two);
  // The cursor goes to the depth step only when that edit is enabled, which it is not for pattern
  // 2.
  if (!two) SelectText(s, 33);
  Enable(s, 51, two);
  Enable(s, 9, two);
  for (int16_t item = 10; item <= 13; ++item) Enable(s, item, two && On(s, 9));
  for (int16_t item : {3, 4, 59, 61}) Enable(s, item, false);
  for (int16_t item : {35, 36, 37, 38, 39, 41, 53, 54, 55, 57, 58}) Enable(s, item, true);
  Enable(s, 56, On(s, 55));
  Enable(s, 80, On(s, 55));
}

void SurfOptionsTab::DrawDepthPictures() {
  const int16_t s = GetWindowNumber();
  const int16_t first = group_->MainPictureId(), second = group_->FocusPictureId();
  // As on the main page, nothing is drawn while both picture numbers stay the same.
  if (first == pictures_[0] && second == pictures_[1]) return;
  pictures_[0] = first;
  pictures_[1] = second;
  if (Has(s, 108)) TKSetItemPicture(s, 108, first, false);
  ShowIt(s, 109, second > 0);
  if (second > 0 && Has(s, 109)) TKSetItemPicture(s, 109, second, false);
}

// The counterpart of the main page's method, with 84 for 130 and 85 for 131. It only shows the
// choice and does not store it.
void SurfOptionsTab::SyncZLevelChoice(bool on) {
  const int16_t s = GetWindowNumber();
  SetRadio(s, 84, on);
  SetRadio(s, 85, !on);
  for (int16_t item : kZLevelOptItems) group_->ReloadItem(item);
  group_->Refresh();
  DrawDepthPictures();
}

void SurfOptionsTab::Refresh() { Slot23(1); }
void SurfOptionsTab::Slot23(int value) {
  (void)value;
  group_->Refresh();
  DrawDepthPictures();
}

int16_t SurfOptionsTab::GetHelpIndex(int16_t item, int16_t defaultIndex) {
  (void)defaultIndex;
  return int16_t(SurfOptionsHelpIndex(item, On(GetWindowNumber(), 84)));
}

int16_t SurfOptionsTab::GetItemPictID(int16_t item, int16_t variant) {
  (void)variant;
  return SurfOptionsPicture(item, Record());
}

void SurfOptionsTab::ItemHit(int16_t item, EventRecord& event) {
  (void)event;
  const int16_t s = GetWindowNumber();
  auto flip = [&](int16_t i) { TKSetItemValue(s, i, On(s, i) ? 0 : 1, true); };
  switch (item) {
    case 6: case 7: case 10: case 11: case 43: case 44: case 45: case 56: case 64: case 65: case 66:
    case 75: case 76: case 77: case 80: case 81: case 82:
      TKSetRadio(s, item);
      break;
    case 2: case 5: case 8:
      // Only a real change of pattern goes on, because ApplyPatternEnabling also moves the cursor
      // and resets the enabling of many items.
      if (!On(s, item)) {
        TKSetRadio(s, item);
        ApplyPatternEnabling(item == 2 ? 0 : item == 5 ? 1 : 2);
      }
      break;
    case 3: case 4:
      flip(item);
      // The items form a chain: 4 needs 3, and 59 and 61 need both of them.
      Enable(s, 4, On(s, 3));
      Enable(s, 59, On(s, 3) && On(s, 4));
      Enable(s, 61, On(s, 3) && On(s, 4));
      break;
    case 9: case 51: {
      // The old state has to be read before TKSetRadio, since afterwards the clicked radio is on
      // in any case. A click on a radio that was already on then leaves the cursor and the
      // enabling alone.
      const bool before = On(s, item);
      TKSetRadio(s, item);
      if (!before)
        for (int16_t i = 10; i <= 13; ++i) Enable(s, i, item == 9);
      if (!before && item == 9) SelectText(s, 13);
      break;
    }
    case 36: case 37: case 41: {
      const bool before = On(s, item);
      TKSetRadio(s, item);
      if (!before) {
        // Only radio 37, the value 1 at 3360, makes use of the number in item 39 and its label 38.
        Enable(s, 38, item == 37);
        Enable(s, 39, item == 37);
        if (item == 37) SelectText(s, 39);
      }
      break;
    }
    case 54: case 55:
      flip(item);
      Enable(s, 56, On(s, 55));
      Enable(s, 80, On(s, 55));
      break;
    case 57: case 58: case 83:
      flip(item);
      break;
    case 72: case 73: case 74:
      TKSetRadio(s, item);
      // The radio just clicked decides which set for 3348 can be used: 73 opens items 81 and 82,
      // 74 opens 75 to 77, and 72 opens neither.
      Enable(s, 81, item == 73);
      Enable(s, 82, item == 73);
      for (int16_t i : {75, 76, 77}) Enable(s, i, item == 74);
      break;
    case 31: case 103: case 104:
      if (On(s, item)) {
        CloseByNumber(kSrfRapidInWindow);
      } else {
        TKToggleTextPictItem(s, item);
        if (gHooks.openRapidInWindow) gHooks.openRapidInWindow();
      }
      break;
    case 84: case 85:
      group_->HitItem(item);
      TKSetRadio(s, item);
      group_->Refresh();
      break;
    default:
      break;
  }
  DrawDepthPictures();
}

// Stores one item of this page. The Z-level choice goes to the other pages first, and the record
// is fetched only afterwards, so r starts from whatever they left in it.
int16_t SurfOptionsTab::StoreItem(int16_t item) {
  const int16_t s = GetWindowNumber();
  DrawDepthPictures();
  const bool zOn = On(s, 84);
  SyncMainZLevelChoice(zOn);
  if (CMillFeatTab* feat = FeatTabOf(kSurfFeatTabWindow)) feat->ReloadFeatTab(zOn);
  trOpInfo r = Record();
  const int32_t levelsBefore = Levels(r);
  const auto real = [&] { return GetItemReal(s, item); };
  const auto flag = [&](int16_t i) { return uint8_t(On(s, i) ? 1 : 0); };
  // Stores the place in the list of the radio that is on. With {36, 37, 41} and 41 switched on it
  // stores 2. When none is on the field keeps its value. The order of the items in each call
  // therefore defines the stored numbers.
  const auto radio = [&](OpInfoField<int32_t> f, std::initializer_list<int16_t> items) {
    int32_t v = 0;
    for (int16_t i : items) {
      if (On(s, i)) r.set(f, v);
      ++v;
    }
  };
  if (In(item, kZLevelOptItems)) {
    group_->CommitItem(item);
    // Fetched again because the group has just written to the process, and the older copy would
    // overwrite that.
    r = Record();
    if (In(item, {91, 100})) {
      ApplyDepthLimitChange(r, levelsBefore);
      // Item 91 is the upper limit and 100 the lower one, shown on the main page as 40 and 47.
      ShowReal(kMain, item == 91 ? 40 : 47, item == 91 ? r.get(kUpper) : r.get(kLower));
    }
  } else {
    switch (item) {
      case 2: case 5: case 8: radio(kPattern, {2, 5, 8}); break;
      case 6: case 7: radio(k3340, {6, 7}); break;
      case 10: case 11: radio(k3348, {10, 11}); break;
      case 36: case 37: case 41: radio(k3360, {36, 37, 41}); break;
      case 43: case 44: case 45: radio(k3252, {43, 44, 45}); break;
      case 64: case 65: case 66: radio(k3252, {64, 65, 66}); break;
      case 51: case 9: radio(k3344, {51, 9}); break;
      case 72: case 73: case 74: radio(k3344, {72, 73, 74}); break;
      case 75: case 76: case 77: radio(k3348, {75, 76, 77}); break;
      case 81: case 82: radio(k3348, {81, 82}); break;
      case 56: case 80: radio(k3374, {56, 80}); break;
      case 54: r.set(F<uint8_t>(3372), flag(54)); break;
      case 55: r.set(F<uint8_t>(3373), flag(55)); break;
      case 57: r.set(F<uint8_t>(3378), flag(57)); break;
      case 58: r.set(F<uint8_t>(3379), flag(58)); break;
      // Writes one byte at 3352, where item 13 writes a whole double. Item 83 belongs to method 3
      // and item 13 to method 0, so the two do not meet in one method.
      case 83: r.set(k3352Byte, flag(83)); break;
      case 13: r.set(k3352, real()); break;
      case 39: r.set(F<double>(3364), real()); break;
      case 33:
        // Kept positive as on the main page, so that the level count stays right.
        r.set(kDepthStep, std::fabs(real()));
        ShowReal(kMain, 53, r.get(kDepthStep));
        break;
      case 20: r.set(kCP1, real()); ShowReal(kMain, 38, r.get(kCP1)); ShowReal(s, 48, r.get(kCP1)); ShowReal(s, 69, r.get(kCP1)); break;
      case 26: r.set(kCP2, real()); ShowReal(kMain, 43, r.get(kCP2)); break;
      case 22:
      case 29:
        r.set(item == 22 ? kUpper : kLower, real());
        ShowReal(kMain, item == 22 ? 40 : 47, real());
        ApplyDepthLimitChange(r, levelsBefore);
        break;
      default:
        // An unknown item leaves before SaveStored, so neither the process nor the defaults are
        // written, although the Z-level choice has already been passed on.
        return 1;  // nothing stored
    }
  }
  SaveStored(r);
  ShareCommonProcessDefaults(r, true, true, true, true, false);
  return 1;
}

int16_t SurfOptionsTab::LoadItem(int16_t item) {
  const int16_t s = GetWindowNumber();
  const trOpInfo r = Record();
  if (In(item, kZLevelOptItems) && group_->ReloadItem(item)) return 1;
  // The doubles behind items 13 and 39 exist only in method 0. For another method their bytes hold
  // other fields, so the edits are left as they are.
  const bool zero = r.get(kMethod) == 0;
  switch (item) {
    case 20: ShowReal(s, 20, r.get(kCP1)); ShowReal(s, 48, r.get(kCP1)); break;
    case 22: ShowReal(s, 22, r.get(kUpper)); break;
    case 26: ShowReal(s, 26, r.get(kCP2)); break;
    case 29: ShowReal(s, 29, r.get(kLower)); break;
    case 33: ShowReal(s, 33, r.get(kDepthStep)); break;
    case 13: if (zero) ShowReal(s, 13, r.get(k3352)); break;
    case 39: if (zero) ShowReal(s, 39, r.get(F<double>(3364))); break;
    default: return 0;
  }
  return 1;
}

// ---- The dialog --------------------------------------------------------------------------------

void SyncMainZLevelChoice(bool on) {
  if (SurfMainTab* t = SurfaceMainTab()) t->SyncZLevelChoice(on);
}
void SyncOptionsZLevelChoice(bool on) {
  if (SurfOptionsTab* t = SurfaceOptionsTab()) t->SyncZLevelChoice(on);
}

void UpdateSurfaceSolidsItems() {
  if (!IsOpen(kMain)) return;
  // The solids items can be used only while the process does not have tolerances of its own.
  const bool clear = Record().get(kOwnTolerances) == 0;
  for (int16_t item : {123, 124, 125}) Enable(kMain, item, clear);
}

// Rebuilds the titles that name the plane or the axis, for whichever of the two pages is open. It
// has to run after the coordinate system has changed, because it reads the current one.
void RefreshSurfaceCSTexts() {
  const int16_t cs = int16_t(GetCurOpCS());
  const std::string plane = GetCSPlaneName(cs);
  if (IsOpen(kOpt)) {
    Title(kOpt, 2, Text(0, 28) + " " + plane + " " + Text(0, 29));
    Title(kOpt, 5, plane + " " + Text(0, 30));
    Title(kOpt, 6, Text(0, 28) + " " + plane + " " + Text(0, 31));
    Title(kOpt, 79, AxisLabelText());
  }
  if (IsOpen(kMain)) {
    Title(kMain, 92, AxisLabelText());
    if (HasLiveTooling()) {
      Title(kMain, 30, Text(0, 27));
      Title(kMain, 46, Text(0, 23) + " " + plane);
    }
  }
}

void ShowSurfaceTab(int16_t tab) {
  if (tab < 1 || tab > 5) return;
  // The page windows are numbered in a row from the main page, so tab 4 is three above it. The
  // pages are created by the same rule.
  const int16_t window = int16_t(kMain + tab - 1);
  // Leaving a page with the cursor in a twin item ends its editing.
  const auto endEditing = [](int16_t page, std::initializer_list<int16_t> twins) {
    // An edit left active on the hidden page could still hold an old number after its twin was
    // changed on the page now in view. Setting the dialog's edit field to -1 leaves it with no
    // active edit.
    if (!IsOpen(page)) return;
    const int16_t item = GetCurEditItem(page);
    if (item && In(item, twins))
      if (WindowPtr w = GetWindowOfNumber(page); w && IsDialog(w)) reinterpret_cast<DialogPeek>(w)->editField = -1;
  };
  if (tab == 1) endEditing(kOpt, {20, 22, 26, 29, 33});
  if (tab == 3) endEditing(kMain, {38, 40, 43, 47, 53});
  int16_t item = 0;
  // The main page opens with the cursor in item 6 and the axis page names its own item. For the
  // other pages 0 is passed.
  if (tab == 1) item = 6;
  if (tab == 5)
    if (CDlog* axis = DialogObjectOf(kSurfAxisTabWindow)) item = axis->GetDefaultItem();
  for (int16_t other : kProcessTabPages)
    if (other != window)
      if (WindowPtr o = GetWindowOfNumber(other)) HideWindow(o);
  ShowTabWindow(window, item);
  // The bar is set only when it shows another tab, for calls that did not come from a click on the
  // bar.
  if (Has(kSrfFrame, kTabBar) && TKGetSelectedTab(kSrfFrame, kTabBar) != tab) TKSetSelectedTab(kSrfFrame, kTabBar, tab);
  gCurrentTab = tab;
}

// Either shows the tab the bar already has selected or follows the mouse to a new one. A result of
// 0 or the current tab changes nothing, so window 23 stays open in that case and closes only on a
// real switch.
void HandleSurfaceTabBar(Point click, bool chooseCurrent) {
  if (!IsOpen(kSrfFrame)) return;
  int16_t current = TKGetSelectedTab(kSrfFrame, kTabBar);
  if (chooseCurrent) return ShowSurfaceTab(current);
  int16_t chosen = 0;
  TKTrackTabs(kSrfFrame, kTabBar, click, &current, &chosen);
  if (chosen == 0 || chosen == current) return;
  CloseByNumber(kSrfMaterialWindow);
  ShowSurfaceTab(chosen);
}

void InstallSurfaceTabDispatch() {
  // The handlers are registered for process type 4, the kind that the surface cam page also tests
  // for.
  SetProcessTypeTabHandlers(4, [](int16_t tab, bool) { ShowSurfaceTab(tab); }, HandleSurfaceTabBar);
}

void OpenSurfaceProcessDialog(int16_t process, int16_t mode) {
  (void)mode;
  // The pages read the current process's record while they are being made, so the process has to
  // be current before the first one is created.
  if (GetCurrentProcess() != process) SetCurrentProcess(process);
  // A frame that is already open is used again. Without a frame the dialog cannot go on, because
  // the pages need it as their parent.
  if (!IsOpen(kSrfFrame) && !NewDlogWindow(kSurfaceFrameDlog, kSrfFrame)) {
    KvLogInfo("OpenSurfaceProcessDialog: dialog %d could not be made", int(kSurfaceFrameDlog));
    return;
  }
  SetProcDlogTitle(process);
  ResetProcTabBar(kSrfFrame);
  const bool rotary = MachineHasRotaryAxis();
  // The fifth tab is the axis page, which is made only for a machine with a rotary axis.
  const int16_t count = rotary ? 5 : 4;
  TKInitTabs(true, kSrfFrame, kTabBar, count, 1, kTabTitles, 1, kProcTabBarStyle);
  WindowPtr parent = GetWindowOfNumber(kSrfFrame);
  // The pages are made from the last to the first, each a child of window 131.
  for (int16_t tab = count; tab >= 1; --tab) {
    TKSetSelectedTab(kSrfFrame, kTabBar, tab);
    // The parent applies to the windows created next, so it is set for each page and cleared again
    // below. Otherwise a window opened later could become a child of the frame.
    ZMKXSetCreationParent(0, parent);
    ZMKXSetResizeFlags(nullptr, -3100, 0);
    const int16_t window = int16_t(kMain + tab - 1);
    bool made = true;
    switch (tab) {
      case 5: made = OpenAxisTab(window, false); break;
      case 4: made = OpenSrfCamTab(window); break;
      case 3: made = OpenNewDialog(new SurfOptionsTab(window)); break;
      case 2: made = OpenMillFeatTab(window); break;
      // The main page comes last because its set-up shows, hides and enables items on the options
      // page and updates the feature page; on a page not yet made those calls would be lost.
      case 1: made = OpenNewDialog(new SurfMainTab(window)); break;
      default: break;
    }
    ZMKXSetCreationParent(0, nullptr);
    // A page that fails is only logged, and the remaining tabs are still made. The helpers skip a
    // page that is not open.
    if (!made) KvLogDebug("OpenSurfaceProcessDialog: tab %d made no page", tab);
  }
  if (!SelectedToolIsTypeTwo()) TKSetTabEnabled(kSrfFrame, kTabBar, 4, false);
  ShowWindowSlot(kSrfFrame, true);
  TKSetSelectedTab(kSrfFrame, kTabBar, 1);
  OpenTabGroup(kSrfFrame);
  // Applied once more now that the bar is complete, as the main page's entry also decides whether
  // tabs 3 and 4 are offered.
  if (SurfMainTab* main = SurfaceMainTab()) main->ApplyTabEnabling();
  ShowSurfaceTab(1);
  if (CallMaterialDBCallback(kMaterialDBQuery, nullptr, 0) != 0)
    if (gHooks.enableMaterialDBItems) gHooks.enableMaterialDBItems(true);
  if (IsOpen(13) && gHooks.updateCAMPaletteItems) gHooks.updateCAMPaletteItems();
  UpdateProcDlogItems();
}
