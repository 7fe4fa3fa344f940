/*
 * Fills, shows, enables and titles the items of a handful of numbered windows so that they match
 * the part and the current selection. Two hook tables, gHooks and gMat, supply answers from other
 * layers, and an unset yes/no hook counts as no. In the material editor, FillMatEditItems splits
 * the entry, writes the items, then has UpdateMatEditItems set the layout and the focus before the
 * labels are set. In the material window, UpdateMaterialItems decides on or off and
 * EnableMaterialItems applies it, asking LatheSpeedsAllowed for the lathe items. The last CS seen
 * by the palette drawing and the prompt picture flag are kept between calls.
 */
#include "ui/framework/shell_updates.h"

#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/plane_geom.h"
#include "platform/dialogs.h"
#include "platform/quickdraw.h"
#include "services/alerts.h"
#include "services/log.h"
#include "toolkit/draw/item_drawing.h"
#include "toolkit/draw/item_looks.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/text_style.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/cs_create_dialogs.h"

#include <cstdlib>
#include <cstring>

namespace {

ShellUpdateHooks gHooks;

bool Ask(bool (*hook)()) { return hook && hook(); }
bool IsOpen(int16_t window) { return GetWindowOfNumber(window) != nullptr; }

constexpr int16_t kLabels = 5;  // string list 5: speed labels and the chamfer/fillet texts

// The entry's text between two offsets, trailing blanks dropped; empty past the end.
std::string Field(const std::string& entry, size_t from, size_t to, bool* truncated) {
  // The flag is set here and not cleared, so one flag can gather the result of several calls. A
  // field that starts exactly at the end counts as missing too.
  if (from >= entry.size()) {
    *truncated = true;
    return {};
  }
  // A field that begins inside the text but is cut short is returned as far as it goes, without
  // setting the flag: with 30 characters, the field 25 to 33 gives the last five.
  std::string s = entry.substr(from, to == std::string::npos ? std::string::npos : to - from);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  // Leading blanks go as well, so a right-aligned "  7" and a left-aligned "7  " both come out as
  // "7".
  size_t lead = 0;
  while (lead < s.size() && (s[lead] == ' ' || s[lead] == '\t')) ++lead;
  return s.substr(lead);
}

double Number(const std::string& s) { return s.empty() ? 0.0 : std::strtod(s.c_str(), nullptr); }
// Base 10 is fixed so that a padded "010" reads as 10 and not as an octal 8.
int32_t Whole(const std::string& s) { return s.empty() ? 0 : int32_t(std::strtol(s.c_str(), nullptr, 10)); }

void Text(int16_t window, int16_t item, const char* text) { TKSetItemText(window, item, text ? text : ""); }

void Enable(int16_t window, std::initializer_list<int16_t> items, bool on) {
  for (int16_t item : items) TKEnableItem(window, item, on);
}
void Show(int16_t window, std::initializer_list<int16_t> items, bool on) {
  for (int16_t item : items) TKSetItemVisible(window, item, on);
}

// The range 0 to 32767 covers the whole text, so typing replaces it.
void SelectText(int16_t window, int16_t item) {
  if (WindowPtr w = GetWindowOfNumber(window)) SelectDialogItemText(w, item, 0, 32767);
}

// The material types whose cutting data are turning data.
bool IsLatheMaterialType(int32_t type) { return type >= 9 && type <= 11; }

// 0 means that no CS has been seen yet; it can't satisfy the "both above 1" test, so the next
// drawing for a nonzero CS goes through.
int16_t gLastPicturesCS = 0;
bool gFRIBPictureFlag = false;

}  // namespace

void SetShellUpdateHooks(const ShellUpdateHooks& hooks) { gHooks = hooks; }
const ShellUpdateHooks& GetShellUpdateHooks() { return gHooks; }

// ---- Material editor ------------------------------------------------------------------------------

MatEntryFields ReadMatEntryFields(const char* entry) {
  MatEntryFields f;
  // A null entry becomes an empty one, which gives blank texts, zeros and the truncated flag.
  const std::string e = entry ? entry : "";
  // Worked example: an entry of 45 characters is complete up to numbers[1], gives numbers[2] only
  // characters 43 and 44, and leaves numbers[3] at 0 with truncated set.
  f.first = Field(e, 0, 12, &f.truncated);
  f.second = Field(e, 12, 22, &f.truncated);
  f.type = Whole(Field(e, 22, 25, &f.truncated));
  f.numbers[0] = Number(Field(e, 25, 33, &f.truncated));
  f.popUp15 = Whole(Field(e, 33, 36, &f.truncated));
  f.numbers[1] = Number(Field(e, 36, 43, &f.truncated));
  f.numbers[2] = Number(Field(e, 43, 48, &f.truncated));
  f.numbers[3] = Number(Field(e, 48, std::string::npos, &f.truncated));
  return f;
}

void FillMatEditItems(const char* name1, const char* name2, const char* entry, const char* further,
                      int16_t mode) {
  const int16_t w = kMatEditWindow;
  if (!IsOpen(w)) return;
  Text(w, 1, name1);
  Text(w, 4, name2);
  TKSetItemTitle(w, 31, name1 ? name1 : "");
  TKSetItemTitle(w, 32, name2 ? name2 : "");
  const MatEntryFields f = ReadMatEntryFields(entry);
  // A short entry is still shown; the missing fields appear as blanks and zeros.
  if (f.truncated) KvLogInfo("FillMatEditItems: the material entry \"%s\" is shorter than its fields", entry ? entry : "");
  Text(w, 9, f.first.c_str());
  Text(w, 12, f.second.c_str());
  const bool metric = !PartUnitsInches();
  static constexpr double kMetric[4] = {25.4, 25.4, 0.3048, 25.4};
  static constexpr int16_t kNumberItems[4] = {18, 21, 24, 27};
  // The entry holds inch values, so the conversion is for display only: in a metric part a stored
  // 2 shows as 50.8 in item 18, and a stored 100 as 30.48 in item 24.
  for (int i = 0; i < 4; ++i) SetItemReal(w, kNumberItems[i], f.numbers[i] * (metric ? kMetric[i] : 1.0));
  Text(w, 33, further);
  // Type 0 selects entry 1 here, while the number for pop-up 15 is passed on unshifted.
  TKSetPopUpValue(w, 7, int16_t(f.type + 1), true);
  TKSetPopUpValue(w, 15, int16_t(f.popUp15), true);
  // The layout and the labels follow the entry's kind itself; the pop-up shows it one up.
  UpdateMatEditItems(f.type, mode);
  SetMatEditSpeedLabels(f.type);
}

void UpdateMatEditItems(int32_t t, int16_t mode) {
  const int16_t w = kMatEditWindow;
  if (!IsOpen(w)) return;
  // Here a governs items 21 and 22, b items 27 and 28, and c items 18 and 19. Type 3 satisfies all
  // three, type 1 only b, and type 8 none.
  const bool a = t == 2 || t == 3 || t == 4 || t == 6;
  const bool b = t != 8 && t != 11;
  const bool c = t == 0 || t == 3 || t == 4 || t == 5 || t == 9 || t == 10 || t == 11;
  // Items 1 and 31 carry the same name, as do 4 and 32. The three modes show exactly one of each
  // pair, so a change to one list needs the matching change in the other. An unknown mode leaves
  // the visibility alone.
  switch (mode) {
    case 0:
      Show(w, {1, 4}, true);
      Show(w, {31, 32}, false);
      Enable(w, {4, 5, 6}, false);
      break;
    case 1:
      Show(w, {1}, false);
      Show(w, {31, 4}, true);
      Show(w, {32}, false);
      Enable(w, {5}, true);
      break;
    case 2:
      Show(w, {1, 4}, false);
      Show(w, {31, 32}, true);
      Enable(w, {5}, true);
      break;
    default:
      break;
  }
  const bool e = mode == 2;
  // Passing e rather than testing it also disables these items again when the editor leaves mode
  // 2.
  Enable(w, {8, 7, 10, 9, 13, 12, 16, 15, 25, 24, 35, 33}, e);
  Enable(w, {19, 18}, e && c);
  Enable(w, {22, 21}, e && a);
  Enable(w, {28, 27}, e && b);
  SelectMatEditField(mode);
}

void GetMaterialSpeedLabels(int32_t t, char* first, char* second) {
  // Entry 5 is the default for the second label; it is written first and overwritten at the end
  // only if another entry applies.
  getlocalresstr(second, kLabels, 5);
  const bool latheType = IsLatheMaterialType(t);
  // A metric part reads entry 1 for types 9 to 11 and entry 2 otherwise; an inch part reads entry
  // 3 or 56.
  const int16_t firstEntry = !PartUnitsInches() ? (latheType ? 1 : 2) : (latheType ? 3 : 56);
  getlocalresstr(first, kLabels, firstEntry);
  int16_t secondEntry = 5;
  if (t == 4 || t == 5) secondEntry = 4;
  // Types 9 to 11 get their own second label only in a lathe part: type 10 reads entry 11 there
  // and keeps entry 5 elsewhere.
  if (Ask(gHooks.lathePart)) {
    if (t == 9) secondEntry = 10;
    if (t == 10) secondEntry = 11;
    if (t == 11) secondEntry = 12;
  }
  if (secondEntry != 5) getlocalresstr(second, kLabels, secondEntry);
}

void SetMatEditSpeedLabels(int32_t t) {
  const int16_t w = kMatEditWindow;
  if (!IsOpen(w)) return;
  char first[256] = {}, second[256] = {};
  GetMaterialSpeedLabels(t, first, second);
  // The labels cross over: the second belongs to item 19, the first to item 28.
  TKSetItemTitle(w, 19, second);
  TKSetItemTitle(w, 28, first);
}

void SelectMatEditField(int16_t mode) {
  // The item is the first field shown or opened for that mode; 0 means there is nothing to select.
  const int16_t item = mode == 0 ? 1 : mode == 1 ? 4 : mode == 2 ? 9 : 0;
  if (item && IsOpen(kMatEditWindow)) SelectText(kMatEditWindow, item);
}

// ---- Material window ------------------------------------------------------------------------------

namespace {
// This table has its own lathePart, separate from the one in gHooks that GetMaterialSpeedLabels
// asks, so both must be installed.
MaterialWindowHooks gMat;
constexpr int16_t kLatheRoughWindow = 69, kLatheThreadWindow = 70, kLatheDrillWindow = 71;
constexpr int16_t kProcessMainWindow = 131;
}  // namespace

void SetMaterialWindowHooks(const MaterialWindowHooks& hooks) { gMat = hooks; }
const MaterialWindowHooks& GetMaterialWindowHooks() { return gMat; }

bool LatheSpeedsAllowed() {
  if (!Ask(gMat.lathePart)) return false;
  // The contour module takes precedence: while it has the process, item 49 of the roughing window
  // isn't consulted, and an unset parameter hook gives no.
  if (Ask(gMat.contourModuleHasProcess)) return gMat.processParameter93 && gMat.processParameter93() == 0;
  if (IsOpen(kLatheRoughWindow)) return TKGetItemValue(kLatheRoughWindow, 49) == 0;
  return false;
}

void EnableMaterialItems(bool on) {
  const int16_t w = kMaterialWindowNumber;
  if (!IsOpen(w)) return;
  Enable(w, {3, 4, 19, 13, 16, 14, 17}, on);
  Enable(w, {28, 29, 31}, on && LatheSpeedsAllowed());
  // Switching off leaves the speed labels as they were.
  if (!on) return;
  int32_t type = 0;
  if (gMat.readSelection && gMat.readSelection(&type) && gMat.setSpeedLabels) gMat.setSpeedLabels(type);
}

void UpdateMaterialItems() {
  if (gMat.databaseCallback4 && gMat.databaseCallback4() == 0) return;
  bool on = false;
  int32_t answer = 0;
  // A custom answer overrides the window tests, and only 1 means on: an answer of 2 disables the
  // items even with a process window open.
  if (gMat.customProcessAnswer && gMat.customProcessAnswer(&answer)) {
    on = answer == 1;
  } else if (Ask(gMat.lathePart)) {
    // In a lathe part, window 131 counts only together with live tooling; in other parts it alone
    // decides.
    on = IsOpen(kLatheRoughWindow) || IsOpen(kLatheThreadWindow) || IsOpen(kLatheDrillWindow) ||
         Ask(gMat.contourModuleHasProcess) || (Ask(gMat.liveTooling) && IsOpen(kProcessMainWindow));
  } else {
    on = IsOpen(kProcessMainWindow);
  }
  EnableMaterialItems(on);
}

// ---- CS palette and CAD palette pictures --------------------------------------------------------

void RefreshCSPaletteItems() {
  const bool may = CanModifyCS(GetCurCS());
  if (IsOpen(kCSPaletteWindow))
    for (int16_t item = 1; item <= 9; ++item)
      if (item != 5) TKEnableItem(kCSPaletteWindow, item, may);
  // These calls stand outside the palette test, so the creation dialogs are updated even when the
  // palette is closed.
  CSOriginEnable(may);
  CSAxisEnable(may);
  CSSetEnable(may);
}

void ForgetCADPalettePicturesCS() { gLastPicturesCS = 0; }

void DrawCADPalettePictures(int16_t window) {
  WindowPtr win = GetWindowOfNumber(window);
  if (!win) return;
  const int16_t cs = GetCurCS();
  const int16_t last = gLastPicturesCS;
  // The CS is remembered before the test below, even if nothing is painted. Going 1, 2, 3, 1
  // paints for 2, skips 3, and paints again for the last 1.
  gLastPicturesCS = cs;
  if (cs == last || (cs > 1 && last > 1)) return;
  CPortContext keep;
  SetPort(win);
  const RGBColor grey{0x4444, 0x4444, 0x4444};
  RGBForeColor(&grey);
  const Rect all = win->portRect;
  PaintRect(&all);
  const RGBColor black{0, 0, 0};
  // QuickDraw draws with the port's foreground colour, so it goes back to black before the
  // pictures instead of staying at the grey of the face.
  RGBForeColor(&black);
  for (int16_t item = 1; item <= 9; ++item) {
    const Rect box = TKGetItemRecRect(window, item);
    if (PicHandle pic = GetPictFromResFiles(int16_t(29820 + item)); pic && *pic) DrawPicture(pic, &box);
    // Dimming follows the picture so that it lies over it; an item whose picture is missing is
    // dimmed on the bare face.
    if (!TKIsItemEnabled(window, item)) TKDimRect(&box);
  }
}

// ---- Chamfer/fillet, shrinkage, transfer ------------------------------------------------------------

void SetChamferFilletMode(int32_t state) {
  const int16_t w = kChamferFilletWindow;
  if (!IsOpen(w) || state < 0 || state > 3) return;
  // The entries run backwards: state 0 reads entry 9 and state 3 entry 6, which is why the state
  // is range-checked first.
  SetItemTextFromStrList(w, 7, kLabels, int16_t(9 - state));
  TKSetItemPicture(w, 1, state == 0 ? 3066 : 3064, true);
}

void UpdateShrinkageItems() {
  const int16_t w = kShrinkageWindow;
  if (!IsOpen(w)) return;
  // Item 2 chooses between the single field 4 and the three fields 6, 8 and 10; the focus below
  // goes to a field that was just enabled.
  const bool uniform = TKGetItemValue(w, 2) != 0;
  TKEnableItem(w, 4, uniform);
  Enable(w, {6, 8, 10}, !uniform);
  TKEnableItem(w, 1, Ask(gHooks.partOpen) && Ask(gHooks.geometryOrSolidsSelected));
  SelectText(w, uniform ? 4 : 6);
}

void UpdateComSendItem() {
  const int16_t w = kComWindowNumber;
  if (!IsOpen(w)) return;
  TKEnableItem(w, 1, Ask(gHooks.comFileNameSet) && Ask(gHooks.validProtocol));
}

// ---- Prompt window ------------------------------------------------------------------------------

bool FRIBPictureFlag() { return gFRIBPictureFlag; }

void SetUpFRIBItemPair(int16_t item, int16_t textPictItem, const char* text, int16_t kind, int32_t limit1,
                       int16_t limit2, bool pictureFlag) {
  gFRIBPictureFlag = pictureFlag;
  const int16_t w = kFRIBWindow;
  WindowPtr win = GetWindowOfNumber(w);
  if (!win) return;
  const TextStyleBlock style = TKTextStyle(text, win->txFont, win->txSize);
  TKInitTextPictCOCO(true, false, w, textPictItem, &style, 0, 0);
  // The limits are ignored for a text field.
  if (kind == kFRIBTextKind)
    TKInitEditText(true, w, item, 0, kTKCheckAny, 0);
  else
    TKInitNumericEditText(true, w, item, 0, kTKCheckAny, 0, 0, limit1, limit2, nullptr, nullptr, nullptr);
}

void HideFRIBItems(int16_t item1, int16_t item2, int16_t item3) {
  if (IsOpen(kFRIBWindow)) Show(kFRIBWindow, {item1, item2, item3}, false);
}
