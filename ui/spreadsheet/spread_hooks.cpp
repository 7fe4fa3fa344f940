/*
 * Holds the one hook table; setting it replaces every entry at once.
 */
#include "ui/spreadsheet/spread_hooks.h"

namespace {
SpreadSheetHooks gHooks;
}  // namespace

void SetSpreadSheetHooks(const SpreadSheetHooks& hooks) { gHooks = hooks; }
const SpreadSheetHooks& GetSpreadSheetHooks() { return gHooks; }
