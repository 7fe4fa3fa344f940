/*
 * Turns the current process's record, its tool and a tab's items into picture numbers for the hole
 * diagrams and the focus highlight. The tool is first reduced to a class from 0 to 5, and the link
 * radio, the record's modes or the item being edited then decide what is added to a base number. A
 * selector maps each tab's own item numbers to shared positions, so both tabs run the same code.
 * No result is kept between calls.
 */
#include "ui/processdlg/drill_pictures.h"

#include <cmath>

#include "document/op_info.h"
#include "document/op_link_queries.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "platform/dialogs.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/dlog_item_rec.h"

namespace {

DrillPictureHooks gHooks;

constexpr int32_t kFlatTipAngle = 180;
constexpr double kFlatTipTolerance = 5e-5;
constexpr OpInfoField<int32_t> kHoleTopSource{3433};
constexpr OpInfoField<int32_t> kHoleDepthSource{3337};
constexpr int32_t kCP1ModeInBlock = 37;
constexpr int32_t kFlyCutter = 14, kBackBore = 16;

trOpInfo CurrentInfo() {
  trOpInfo info{};
  const int16_t process = GetCurrentProcess();
  if (GetProcessStatus(process) != 0) GetProcessOpInfo(&info, process);
  return info;
}

// The field's place depends on the record, so the offset is worked out per call.
int32_t CP1Mode(const trOpInfo& info) {
  return info.get(OpInfoField<int32_t>{OpInfoMill::FeatureBindingOffset(info) + kCP1ModeInBlock});
}

// An entry of 0 or less counts as off, and the dialog is not asked.
bool RadioOn(const DrillPictureSelector& s) {
  return s.items[7] > 0 && TKGetItemValue(int16_t(s.window), s.items[7]) != 0;
}

bool IsPointedKind(int32_t kind) {
  switch (kind) {
    case 6: case 7: case 8: case 10: case 11: case 17: return true;
    default: return false;
  }
}

}  // namespace

void SetDrillPictureHooks(const DrillPictureHooks& hooks) { gHooks = hooks; }

DrillPictureSelector MainDrillTabSelector() {
  return DrillPictureSelector{{80, 74, 76, 78, 72, 84, 64, 66, 67, 86}, 132, 0};
}

DrillPictureSelector DrillFeatureTabSelector() {
  return DrillPictureSelector{{28, 40, 38, 19, -1, 25, -1, 1, 2, 16}, 136, 0};
}

// Classes 0 to 2 are pointed, flat and back bore; 3 to 5 repeat them for a lathe part whose work
// piece axis lies in the CS plane. Without a mill tool the answer is 4 on either kind of part.
int32_t GetDrillToolPictureClass(bool* flagA, bool* flagB) {
  *flagA = false;
  *flagB = false;
  const int32_t tool = GetProcessTool(GetCurrentProcess());
  const QVTools::QV_MillTool* mill = QVTools::GetMillTool(tool);
  if (!mill) return 4;
  const bool lathe = LathePart() && IsWPAxisInCSPlane(int16_t(GetCurOpCS()));
  const int32_t kind = int32_t(mill->GetType());
  // A pointed kind with a 180 degree tip falls through to the flat class, while a fly cutter
  // counts as pointed at any angle.
  const bool pointed =
      (IsPointedKind(kind) && std::fabs(GetMTlTipAngle(tool) - kFlatTipAngle) > kFlatTipTolerance) || kind == kFlyCutter;
  if (pointed) {
    *flagA = true;
    *flagB = true;
    return lathe ? 3 : 0;
  }
  if (kind == kBackBore) return lathe ? 5 : 2;
  return lathe ? 4 : 1;
}

int16_t GetDrillPictureID(const DrillPictureSelector& selector) {
  bool a = false, b = false;
  static constexpr int16_t kBase[6] = {13000, 13700, 13775, 13100, 13800, 13875};
  const int32_t cls = GetDrillToolPictureClass(&a, &b);
  // Class 0 with the radio on and mode 2 gives 13000 + 50 + 10 = 13060.
  int16_t id = cls >= 0 && cls < 6 ? kBase[cls] : 0;
  if (RadioOn(selector)) id += 50;
  if (CP1Mode(CurrentInfo()) == 2) id += 10;
  return id;
}

int16_t GetDrillHolePictureID(const DrillPictureSelector& selector) {
  (void)selector;
  const trOpInfo info = CurrentInfo();
  if (info.machineType() == 1) return -1;
  int16_t id = 0;
  switch (info.get(kHoleTopSource)) {
    case 0: case 1: id = 14101; break;
    case 2: case 3: id = 14131; break;
    default: return -1;
  }
  // The offsets do not follow the source numbers: 3 comes last. Top source 2 with depth source 3
  // gives 14131 + 5 = 14136, which class 1 and mode 2 raise to 14736.
  switch (info.get(kHoleDepthSource)) {
    case 0: break;
    case 1: id += 1; break;
    case 2: id += 2; break;
    case 4: id += 3; break;
    case 5: id += 4; break;
    case 3: id += 5; break;
    default: return -1;
  }
  bool a = false, b = false;
  const int32_t cls = GetDrillToolPictureClass(&a, &b);
  if (cls == 1 || cls == 4) id += 100;
  else if (cls == 2 || cls == 5) id += 200;
  else if ((cls == 0 || cls == 3) && gHooks.holeTabPictureFlag && gHooks.holeTabPictureFlag()) id += 50;
  if (CP1Mode(info) == 2) id += 500;
  return id;
}

// Answers 0 when the hole tab hides the pictures, but -1 when the item is read-only or has no
// highlight.
int16_t GetDrillFocusPictureID(const DrillPictureSelector& selector) {
  if (gHooks.holeTabHidesPictures && gHooks.holeTabHidesPictures()) return 0;
  const int16_t window = int16_t(selector.window);
  const int16_t item = GetCurEditItem(window);
  if (item > 0) {
    DialogPtr d = TKDialogOf(window);
    if (d && ZMKXGetDialogItemReadOnlyFlag(d, item)) return -1;
  }
  bool a = false, b = false;
  const int32_t cls = GetDrillToolPictureClass(&a, &b);
  const bool pointed = cls == 0 || cls == 3;
  const int16_t base = pointed ? 13000 : (cls >= 0 && cls <= 5 ? 13700 : 0);
  const bool linked = RadioOn(selector);
  const int16_t* e = selector.items;
  if (item <= 0) return -1;
  if (item == e[1]) return int16_t(base + 1);
  // Item 78 of the main tab with a pointed tool gives 13007 when linked and 13002 when not; a flat
  // tool has a highlight here only when linked, 13707.
  if (item == e[3]) return linked ? int16_t(base + 7) : pointed ? int16_t(base + 2) : int16_t(-1);
  if (item == e[9]) return linked ? int16_t(base + 3) : int16_t(-1);
  if (item == e[5]) return linked ? int16_t(base + 6) : int16_t(-1);
  if (item == e[2]) return int16_t(base + 4);
  if (item == e[0]) return pointed ? int16_t(base + 5) : int16_t(-1);
  return -1;
}
