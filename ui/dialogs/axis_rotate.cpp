#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "platform/window_slots.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/process_options.h"

namespace {

ProcessOptionHooks gHooks;

enum : int16_t {
  kAngle = 1,
  kAngleFrame = 2,
  kAxisLabel1 = 3,
  kAngleLabel = 4,
  kCount = 5,
  kCountFrame = 6,
  kCountLabel = 7,
  kStep = 8,
  kStepFrame = 9,
  kAxisLabel2 = 10,
  kBlockFrame = 11,
  kNote = 12,
};

int16_t Decimals() { return PartUnitsInches() ? 5 : 3; }

// The value with the part's decimals, trailing zeros dropped: the angle field's own format
// would show five decimals in a metric part too.
void ShowValue(int16_t window, int16_t item, double value, int16_t decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", int(decimals), value);
  std::string t = text;
  if (t.find('.') != std::string::npos) {
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
  }
  if (t == "-0") t = "0";
  TKSetItemText(window, item, t.c_str());
}

std::string ListString(int16_t list, int16_t index) {
  Str255 s{};
  GetIndString(s, list, index);
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

}  // namespace

void SetProcessOptionHooks(const ProcessOptionHooks& hooks) { gHooks = hooks; }
const ProcessOptionHooks& GetProcessOptionHooks() { return gHooks; }

bool qvi_GetWorkFromSolidsPref() { return gHooks.workFromSolidsPref && gHooks.workFromSolidsPref(); }

std::string GetRotaryAxisLabel() {
  if (!gHooks.rotaryAxisLabel) return {};
  char buf[256] = {};
  gHooks.rotaryAxisLabel(buf);
  buf[255] = 0;
  return buf;
}

std::string FormatRotationText(double angle) {
  char number[64];
  std::snprintf(number, sizeof number, " %.1f", angle);
  return ListString(kProcessOptionStrings, 17) + GetRotaryAxisLabel() + number;
}

std::string FormatRotationSetting(int16_t process) {
  AxisRotateBlock block{};
  ReadAxisRotateBlock(&block, process);
  return FormatRotationText(block.value1);
}

CAxisRotate::CAxisRotate(int16_t ownerWindow, int16_t ownerItem)
    : CDlog(kAxisRotateDialog, kAxisRotateWindow, false), ownerWindow_(ownerWindow), ownerItem_(ownerItem) {
  if (!HasWindow()) return;
  const int16_t s = GetWindowNumber();
  TKInitNumericEditText(true, s, kAngle, kAngleFrame, kTKCheckAny, 3, 1, 9, 0, nullptr, nullptr, nullptr);
  TKInitNumericEditText(true, s, kCount, kCountFrame, kTKCheckAny, 3, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitNumericEditText(true, s, kStep, kStepFrame, kTKCheckAny, 3, 0, 0, 0, nullptr, nullptr, nullptr);
  for (int16_t item : {int16_t(kAxisLabel1), int16_t(kAngleLabel), int16_t(kCountLabel), int16_t(kAxisLabel2),
                       int16_t(kNote)}) TKInitStaticText(true, s, item, 6);
  TKInitFrame(true, s, kBlockFrame, 0);
  // The note's box follows its text in the dialog's font, whatever width the resource gave it.
  FitItemToText(s, kNote);
  const std::string axis = GetRotaryAxisLabel();
  TKSetItemTitle(s, kAxisLabel1, axis.c_str());
  TKSetItemTitle(s, kAxisLabel2, axis.c_str());
  block_ = ReadAxisRotateBlock(nullptr, GetCurrentProcess());
  ShowValue(s, kAngle, block_.value1, Decimals());
  ShowValue(s, kCount, double(block_.index2), 0);
  ShowValue(s, kStep, block_.value2, Decimals());
  if (WindowPtr w = GetWindow()) {
    SelectDialogItemText(reinterpret_cast<DialogPtr>(w), kAngle, 0, 32767);
    ShowWindow(w);
  }
}

CAxisRotate::~CAxisRotate() {
  if (GetWindowOfNumber(ownerWindow_) && TKGetItemValue(ownerWindow_, ownerItem_) != 0)
    TKToggleTextPictItem(ownerWindow_, ownerItem_);
}

void CAxisRotate::ItemHit(int16_t item, EventRecord&) {
  const int16_t s = GetWindowNumber();
  switch (item) {
    case kAngle: {
      block_.value1 = GetItemReal(s, kAngle);
      if (GetWindowOfNumber(ownerWindow_))
        TKSetItemTitle(ownerWindow_, ownerItem_, FormatRotationText(block_.value1).c_str());
      break;
    }
    case kCount: block_.index2 = int16_t(std::lround(GetItemReal(s, kCount))); break;
    case kStep: block_.value2 = GetItemReal(s, kStep); break;
    default: return;
  }
  WriteAxisRotateBlock(GetCurrentProcess(), block_);
}

void CloseProcessOptionDialog(int16_t window) {
  CDlog* d = DialogObjectOf(window);
  if (!d) return;
  CloseSlot(window);
  if (DialogObjectOf(window) == d) delete d;  // no shell took the window down
}

bool OpenAxisRotate(int16_t ownerWindow, int16_t ownerItem) {
  CloseProcessOptionDialog(kAxisRotateWindow);
  return OpenNewDialog(new CAxisRotate(ownerWindow, ownerItem));
}

bool OpenAdvTol(int32_t ownerKind) {
  CloseProcessOptionDialog(kAdvTolWindow);
  return OpenNewDialog(new CAdvTol(ownerKind));
}
