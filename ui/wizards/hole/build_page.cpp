/*
 * Drives the wizard's closing page, where one button creates the hole's processes and the other
 * finishes the wizard. UpdateBuildPage reads the selection of processes and operations anew and
 * adjusts the texts, the notes and the second button to it. It runs when the page opens, after
 * either button, and through UpdateBuildPageIfOpen for callers outside the page. The remembered
 * states keep it from setting a text again when nothing has changed.
 */
#include "ui/wizards/hole/build_page.h"

#include "document/op_tile_list_state.h"
#include "document/processes.h"
#include "services/font_resources.h"
#include "toolkit/draw/item_drawing.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/table/window_table.h"
#include "toolkit/text/wizard_strings.h"
#include "ui/wizards/hole/drill_page.h"
#include "ui/wizards/hole/step_processes.h"

namespace {

constexpr int16_t kMakeProcesses = 8, kMakeOperations = 9, kProcessText = 11, kOperationText = 12;
constexpr int16_t kNoOperationsYet = 13, kProcessNote = 14, kOperationNote = 15;
constexpr int16_t kStateFontRec = 32, kNoteFontRec = 33;
constexpr int32_t kLastProcess = 99, kLastOperation = 16000;

// Sets the item up anew as user text and invalidates it so that it is redrawn. The font record
// starts as font 0, size 12, before GetFontRes is asked to fill it.
void SetText(int16_t window, int16_t item, int16_t text, int16_t fontRec, const RGBColor& colour) {
  TextStyleBlock style;
  MakeTextItemStyle(&style, GetWizardString0(text, nullptr));
  FontRec font{0, 12};
  GetFontRes(&font, fontRec);
  style.font = font.font;
  style.size = font.size;
  style.color = colour;
  TKInitUserText(true, window, item, &style, 0);
  TKInvalItem(window, item, 0, 0);
}

const RGBColor kBlue{0, 0, 0xFFFF}, kRed{0xFFFF, 0, 0};

bool AnyProcessSelected() {
  for (int32_t p = 1; p <= kLastProcess; ++p)
    if (GetProcessStatus(int16_t(p)) == 2) return true;
  return false;
}

// Stops at the first selected tile, but with none selected it makes all 16000 queries, so each
// page update can cost that much.
bool AnyOperationSelected() {
  for (int32_t op = 1; op <= kLastOperation; ++op)
    if (IsOpTileSelected(int16_t(op))) return true;
  return false;
}

}  // namespace

CBuild::CBuild() : CWizDlog(kHoleWizard, kBuildPageDialog, kBuildWindow, 4, 25) {
  if (!HasWindow()) return;
  const int16_t n = GetWindowNumber();
  TKInitButton(true, n, kMakeProcesses, 0);
  TKInitButton(true, n, kMakeOperations, 0);
  SetText(n, kProcessText, 22, kStateFontRec, kBlue);
  SetText(n, kOperationText, 23, kStateFontRec, kBlue);
  SetText(n, kProcessNote, 122, kNoteFontRec, kRed);
  SetText(n, kOperationNote, 124, kNoteFontRec, kRed);
  TKInitGenericItem(true, n, kNoOperationsYet, 0);
  EnableNext(false);
}

void CBuild::ItemHit(int16_t item, EventRecord& event) {
  CWizDlog::ItemHit(item, event);
  if (item == kMakeProcesses) CreateCurrentHoleProcesses();
  else if (item == kMakeOperations) FinishHoleWizard();
  else return;
  // The processes' Do-It may have ended the wizard: the page is then gone.
  if (auto* page = dynamic_cast<CBuild*>(GetWizardPage(kHoleWizard, 3))) page->UpdateBuildPage();
}

// Item 8 gives picture 18046, or 18146 for variant 1.
int16_t CBuild::GetItemPictID(int16_t item, int16_t variant) { return int16_t(18038 + item + (variant == 1 ? 100 : 0)); }

void CBuild::Open() {
  UpdateBuildPage();
  Show();
}

void CBuild::UpdateBuildPage() {
  if (!HasWindow()) return;
  const int16_t n = GetWindowNumber();
  const int32_t p = AnyProcessSelected() ? 1 : 0;
  TKSetItemVisible(n, kMakeOperations, p != 0);
  TKSetItemVisible(n, kNoOperationsYet, p == 0);
  // The first-update flag is needed because the remembered state starts at 0: with no process
  // selected, the comparison alone would skip the first update and leave the note's visibility
  // unset.
  if (firstProcessUpdate_ || p != lastProcessState_) {
    SetText(n, kProcessText, p ? 121 : 22, kStateFontRec, kBlue);
    TKSetItemVisible(n, kProcessNote, p != 0);
    lastProcessState_ = p;
    firstProcessUpdate_ = 0;
    ++processTextUpdates_;
  }
  const int32_t o = AnyOperationSelected() ? 1 : 0;
  if (firstOperationUpdate_ || o != lastOperationState_) {
    SetText(n, kOperationText, o ? 123 : 23, kStateFontRec, kBlue);
    TKSetItemVisible(n, kOperationNote, o != 0);
    lastOperationState_ = o;
    firstOperationUpdate_ = 0;
    ++operationTextUpdates_;
  }
}

void UpdateBuildPageIfOpen() {
  // The cast gives null when the window has no dialog or holds another class, and the call then
  // does nothing.
  if (auto* page = dynamic_cast<CBuild*>(DialogObjectOf(kBuildWindow))) page->UpdateBuildPage();
}
