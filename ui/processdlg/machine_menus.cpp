/*
 * Translates between menu positions and the coolant codes and cycle types that records store.
 * Coolants are read straight from the machine definition at each call. The drill-cycle menu,
 * counts and names come from the custom cycle list instead, so LoadCustomDrillCycles has to run
 * before them and again when the machine changes. IsDrillCycleAvailable looks past that list, so a
 * custom cycle dropped for missing files still counts there.
 */
#include "ui/processdlg/machine_menus.h"

#include <cstring>
#include <string>

#include "document/op_kinds.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "services/alerts.h"
#include "services/plugin_registries.h"
#include "toolkit/items/item_values.h"

namespace {

constexpr int32_t kCustomCycle = 14;
constexpr int16_t kCoolantNames = 532;
constexpr int16_t kDrillCycleNames = 531;

// A fixed 64-byte name up to its first zero byte.
std::string NameOf(const char (&name)[64]) { return std::string(name, strnlen(name, sizeof name)); }

// The entry's own name, or the default of the list for its number.
std::string EntryText(const std::string& text, int16_t list, int32_t number) {
  if (!text.empty()) return text;
  char fallback[256] = {};
  // Code 0 reads list entry 1. The upper bound keeps number + 1 inside int16_t (32766 gives
  // 32767); a number out of range leaves the text empty.
  if (number >= 0 && number < 32767) getlocalresstr(fallback, list, int16_t(number + 1));
  return fallback;
}

// The list keeps at most 63 characters of a name: it fits the caller's 64 bytes.
void CopyName(const std::string& text, char* destination) {
  const size_t n = text.size() < kDrillCycleNameMax ? text.size() : kDrillCycleNameMax;
  std::memcpy(destination, text.data(), n);
  destination[n] = 0;
}

// Whether the plug-in that runs a custom cycle has the files its macro needs.
bool MacroFilesExist(const char* macro) {
  NamedCallbackProc proc = nullptr;
  if (qv_GetNamedCallback("cbCustomDrillCycleFilesExist", &proc) != 0 || !proc) return false;
  // The registry hands out a generic pointer, so the call is defined only if the callback really
  // has this signature.
  return reinterpret_cast<int32_t (*)(const char*)>(proc)(macro) == 0;
}

const CustomDrillCycle* CycleAt(int32_t position) { return GetCustomDrillCycle(position); }

}  // namespace

void BuildCoolantMenu(int16_t window, int16_t item) {
  for (const CCoolant* c = the_machine_def.coolant_begin(); c != the_machine_def.coolant_end(); ++c)
    TKAppendPopUpItem(window, item, EntryText(NameOf(c->name), kCoolantNames, c->code).c_str());
}

int32_t CoolCodeToMenu(int32_t code) {
  for (int32_t i = 0; i < the_machine_def.coolant_count(); ++i)
    if (the_machine_def.coolant_begin()[i].code == code) return i + 1;
  // An unknown code does not survive a round trip: CoolMenuToCode turns this 1 into the first
  // coolant's code, or into 0 when the machine has no coolants.
  return 1;
}

int32_t CoolMenuToCode(int32_t position) {
  if (position < 1 || position > the_machine_def.coolant_count()) return 0;
  return the_machine_def.coolant_begin()[position - 1].code;
}

void LoadCustomDrillCycles() {
  ClearCustomDrillCycles();
  for (const CDrillCycle* c = the_machine_def.drill_begin(); c != the_machine_def.drill_end(); ++c) {
    // Cut to the length CopyName hands out, so a macro name read with GetDrillCycleMacroName still
    // compares equal in FindDrillCycle.
    const std::string macro = NameOf(c->macro).substr(0, kDrillCycleNameMax);
    // A custom cycle without a macro has no files to look for and stays in the list.
    if (c->type == kCustomCycle && !macro.empty() && !MacroFilesExist(macro.c_str())) continue;
    RegisterCustomDrillCycle(c->type, macro, NameOf(c->name));
  }
}

void BuildDrillCycleMenu(int16_t window, int16_t item) {
  for (int32_t n = 1; n <= CountCustomDrillCycles(); ++n) {
    const CustomDrillCycle& c = *GetCustomDrillCycle(n);
    TKAppendPopUpItem(window, item, EntryText(c.name, kDrillCycleNames, c.type).c_str());
  }
}

bool HasDrillCycles() { return CountCustomDrillCycles() > 0; }
int32_t CountDrillCycles() { return CountCustomDrillCycles(); }

bool HasDrillCycleType(int32_t type) {
  for (int32_t n = 1; n <= CountCustomDrillCycles(); ++n)
    if (GetCustomDrillCycle(n)->type == type) return true;
  return false;
}

bool IsDrillCycleAvailable(int32_t cycle) {
  for (const CDrillCycle* c = the_machine_def.drill_begin(); c != the_machine_def.drill_end(); ++c)
    if (c->type == cycle) return true;
  return false;
}

int32_t DrillCycleMenuToType(int32_t position) {
  const CustomDrillCycle* c = CycleAt(position);
  return c ? c->type : 0;
}

// A null macro is searched for as an empty one.
int32_t FindDrillCycle(int32_t type, const char* macro) { return FindCustomDrillCycle(type, macro ? macro : ""); }

void GetDrillCycleName(int32_t position, char* destination) {
  if (!destination) return;
  destination[0] = 0;
  if (const CustomDrillCycle* c = CycleAt(position)) CopyName(c->name, destination);
}

bool IsCustomCycleType(int32_t type) { return type == kCustomCycle; }
bool IsBasicCycleType(int32_t type) { return !((type >= 6 && type <= 11) || type == kCustomCycle); }

bool GetDrillCycleMacroName(int32_t position, char* destination) {
  const CustomDrillCycle* c = CycleAt(position);
  if (!c || !destination || c->type != kCustomCycle || c->macro.empty()) return false;
  CopyName(c->macro, destination);
  return true;
}
