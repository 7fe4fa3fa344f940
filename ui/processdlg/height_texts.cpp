/*
 * Works out the clearance, depth and selected-Z texts of the current drilling process and writes
 * them to whichever of the three tabs are open. ShowDrillHeightTexts takes the depth from the main
 * tab's item 13, while RecalcDrillDepth first puts the work piece's offset there. Both do nothing
 * when the current process is not a drilling one.
 */
#include "ui/processdlg/height_texts.h"

#include <string>

#include "document/op_info.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "machine/workpieces/wp_table.h"
#include "platform/toolbox_util.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolpaths/holes/hole_levels.h"
#include "ui/processdlg/tab_marks.h"

namespace {

constexpr int16_t kMainTab = 132, kHoleTab = 133, kFeatureTab = 136;
constexpr int32_t kCP1AttrName = 57;
constexpr int32_t kHoleCSMode = 4;

// Null when window 133 has no dialog object or one of another class, so callers test the result
// before use.
ProcHoleTabTexts* HoleTab() { return dynamic_cast<ProcHoleTabTexts*>(DialogObjectOf(kHoleTab)); }
bool Open(int16_t window) { return DialogObjectOf(window) != nullptr; }

std::string Number(double v) {
  Str255 p;
  RealToPStr(p, v, -1);
  return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

bool CurrentDrill(trOpInfo* info) {
  const int16_t process = GetCurrentProcess();
  ProcessRecord record{};
  if (GetProcessStatus(process) == 0 || !GetProcessRecord(&record, process)) return false;
  *info = record.info;
  // The record has already been copied to info here, so on a false result its content must not be
  // taken for a drill's.
  return info->machineType() == 0 && info->kind() == 0;
}

// The attribute name of the clearance plane 1, narrowed to the characters the attribute lists use.
std::string CP1AttrName(const trOpInfo& info) {
  const int32_t at = OpInfoMill::FeatureBindingOffset(info) + kCP1AttrName;
  std::string out;
  // Characters are 16-bit units, low byte first. Reading stops at a zero unit, at the record's end
  // or at 255 characters. The bytes 41 00 give 'A', and a unit of 80 hex or above gives '?'.
  for (int32_t i = at; i + 1 < kOpInfoSize && out.size() < 255; i += 2) {
    const uint16_t c = uint16_t(info.bytes[i] | (info.bytes[i + 1] << 8));
    if (c == 0) break;
    out.push_back(c < 0x80 ? char(c) : '?');
  }
  return out;
}

void SetReal(int16_t window, int16_t item, double v) {
  if (Open(window)) SetItemReal(window, item, v);
}

void ShowDepth(double depth) {
  const std::string text = Number(depth);
  if (ProcHoleTabTexts* hole = HoleTab()) hole->ShowDepthText(text.c_str());
  SetReal(kFeatureTab, 61, depth);
}

bool SelectionBottomFlag(const trOpInfo& info) {
  return GetFeatHeightsMode(info, FeatHeightsMode::cs) == kHoleCSMode;
}

}  // namespace

double SelectionZForTop(bool bottom) {
  const int16_t process = GetCurrentProcess();
  return bottom ? SelectionBottomZ(process, nullptr) : SelectionTopZ(process, nullptr);
}

double WorkpieceOffsetZ(int32_t wp, int16_t, int32_t, int16_t) { return GetWPPartOffsetCoord(wp, 2); }

void ShowDrillHeightTexts() {
  trOpInfo info{};
  if (!CurrentDrill(&info)) return;
  // Modes 1 and 4 show the record's clearance and mode 3 the attribute's value; in other modes the
  // items are emptied, not set to 0.
  const int32_t mode = GetFeatHeightsMode(info, FeatHeightsMode::cp1);
  const double clearance = info.get(OpInfoCommon::kClearance0);
  bool shown = true;
  double value = 0;
  if (mode == 1 || mode == 4) value = clearance;
  else if (mode == 3) value = GetFeatureAttrValue(CP1AttrName(info).c_str());
  else shown = false;
  if (Open(kFeatureTab)) {
    for (const auto& [window, item] : {std::pair{kFeatureTab, int16_t(60)}, std::pair{kMainTab, int16_t(11)}}) {
      if (!Open(window)) continue;
      if (shown) SetItemReal(window, item, value);
      else TKSetItemText(window, item, "");
    }
  }
  if (ProcHoleTabTexts* hole = HoleTab())
    hole->ShowClearanceText(mode == 1 || mode == 3 || mode == 4 ? Number(clearance).c_str() : "");
  // The depth is read back from the main tab, so it shows as 0 while that tab is closed.
  ShowDepth(Open(kMainTab) ? GetItemReal(kMainTab, 13) : 0.0);
  const double z = SelectionZForTop(SelectionBottomFlag(info));
  if (ProcHoleTabTexts* hole = HoleTab()) hole->ShowBottomText(Number(z).c_str());
  SetReal(kFeatureTab, 68, z);
}

void RecalcDrillDepth() {
  trOpInfo info{};
  if (!CurrentDrill(&info)) return;
  const int16_t process = GetCurrentProcess();
  const int16_t cs = int16_t(GetCurOpCS());
  const double offset = WorkpieceOffsetZ(GetCSWorkpiece(cs), process, GetProcessTool(process), cs);
  SetReal(kMainTab, 13, offset);
  // The offset is passed on directly and not read back from item 13, so the depth texts are right
  // even with the main tab closed.
  ShowDepth(offset);
  if (Open(kMainTab)) SetItemRealPrec(kMainTab, 107, SelectionZForTop(SelectionBottomFlag(info)), PartUnitsInches() ? 5 : 3);
}

double SelectedZPlus84() {
  const double z = SelectionBottomZ(GetCurrentProcess(), nullptr);
  // With the main tab closed nothing is added and the plain Z is returned.
  return z + (Open(kMainTab) ? GetItemReal(kMainTab, 84) : 0.0);
}
