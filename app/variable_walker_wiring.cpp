/*
 * Puts the Variable Walker and Formula windows into the program's shared key, click, update, idle
 * and opening handlers. Each handler picks its window by number and acts only while that window is
 * open; the key, click and update handlers return true when they took the event and false
 * otherwise. The wiring function at the end installs them all, and keeps the opener that was there
 * before.
 */
#include "app/variable_walker_wiring.h"

#include "app/event_pending.h"
#include "app/hook_chain.h"
#include "app/key_commands.h"
#include "app/window_helpers.h"
#include "app/window_openers.h"
#include "platform/textedit.h"
#include "platform/windows.h"
#include "ui/expr/expression.h"
#include "ui/expr/number_text.h"
#include "toolkit/table/window_table.h"
#include "ui/framework/variable_walker.h"
#include "ui/spreadsheet/cell_references.h"

#include <cstring>

namespace {

void (*gNextInitWindow)(int16_t) = nullptr;

// Adapts the evaluator to the walker's hook: the name and the start and end positions it also
// reports are dropped, and the caller gets the value and the result code.
int16_t Evaluate(char text[256], double* value) {
  char name[256];
  int16_t start = 0, end = 0;
  return EvaluateExpression(text, value, name, &start, &end);
}

// The walker's and the formula window's cells are typed into: every key that reaches the
// front window's key slot is theirs (Delete included).
bool WalkerKey(int16_t window, char key, EventRecord& event) {
  // The walker is also told whether the command key was down; the formula window gets the bare
  // character.
  if (window == kVariableWalkerWindow && IsVariableWalkerOpen()) {
    VariableWalkerTypeKey(key, (event.modifiers & cmdKey) != 0);
    return true;
  }
  if (window == kFormulaWindow && IsFormulaWindowOpen()) {
    FormulaKey(key);
    return true;
  }
  return false;
}

bool ContentClick(EventRecord* event, int16_t n) {
  if (!event) return false;
  if (n == kVariableWalkerWindow && IsVariableWalkerOpen()) {
    VariableWalkerClick(event->where);
    return true;
  }
  if (n == kFormulaWindow && IsFormulaWindowOpen()) {
    FormulaClick(event->where);
    return true;
  }
  return false;
}

bool Update(WindowPtr w, int16_t n) {
  if (n == kVariableWalkerWindow && IsVariableWalkerOpen()) {
    VariableWalkerUpdate();
    return true;
  }
  if (n == kFormulaWindow && IsFormulaWindowOpen()) {
    FormulaUpdate();
    return true;
  }
  (void)w;
  return false;
}

// The caret of the front window's edited cell blinks.
// The caret blinks in whichever text is in front: the step goes on to the other texts.
bool IdleStep(const char* name) {
  if (std::strcmp(name, "IdleTextCaret") == 0) {
    const int16_t front = GetWindowNumber(FrontWindow());
    if (front == kVariableWalkerWindow && IsVariableWalkerOpen()) TEIdle(VariableWalkerTE());
    else if (front == kFormulaWindow && IsFormulaWindowOpen()) TEIdle(FormulaTE());
  }
  return false;
}

// These two windows are opened here and not passed on. Another number, say 16, goes to the
// previously installed opener, or nowhere if there was none.
void InitWindow(int16_t n) {
  if (n == kVariableWalkerWindow) OpenVariableWalker();
  else if (n == kFormulaWindow) OpenFormulaWindow();
  else if (gNextInitWindow) gNextInitWindow(n);
}

}  // namespace

void WireVariableWalker() {
  VariableWalkerHooks h;
  h.evaluate = Evaluate;
  h.formatNumber = FormatMacroNumber;
  h.spreadWalkerRow = GetSpreadWalkerRow;
  SetVariableWalkerHooks(h);
  // The current hooks are fetched, one field is changed and the whole set is stored again, so the
  // fields others have filled in survive.
  SpreadCellHooks cells = GetSpreadCellHooks();
  cells.variable = LookupVariable;
  SetSpreadCellHooks(cells);
  EventPendingHooks events = GetEventPendingHooks();
  RegisterIdleStepHandler(IdleStep);
  SetEventPendingHooks(events);
  RegisterWindowKeyHandler(kVariableWalkerWindow, KeyStage::kKeySlot, WalkerKey);
  RegisterWindowKeyHandler(kFormulaWindow, KeyStage::kKeySlot, WalkerKey);
  for (int16_t n : {kVariableWalkerWindow, kFormulaWindow}) {
    RegisterContentClickHandler(n, ContentClick);
    RegisterWindowContentDrawer(n, Update);
  }
  WindowOpenerHooks open = GetWindowOpenerHooks();
  // Chaining works on the fetched copy, so it must come before the copy is stored below.
  ChainHook(open.initWindow, InitWindow, gNextInitWindow);
  SetWindowOpenerHooks(open);
}
