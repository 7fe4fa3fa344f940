#include "ui/processdlg/machine_menus.h"

#include <cstring>
#include <string>
#include <vector>

#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "services/alerts.h"
#include "services/plugin_registries.h"
#include "toolkit/items/item_values.h"

namespace {

constexpr int32_t kCustomCycle = 14;
constexpr int16_t kCoolantNames = 532;
constexpr int16_t kDrillCycleNames = 531;

std::vector<CDrillCycle>& Cycles() {
  static std::vector<CDrillCycle> cycles;
  return cycles;
}

// A fixed 64-byte name up to its first zero byte.
std::string NameOf(const char (&name)[64]) { return std::string(name, strnlen(name, sizeof name)); }

// The entry's own name, or the default of the list for its number.
std::string EntryText(const char (&name)[64], int16_t list, int32_t number) {
  std::string text = NameOf(name);
  if (!text.empty()) return text;
  char fallback[256] = {};
  if (number >= 0 && number < 32767) getlocalresstr(fallback, list, int16_t(number + 1));
  return fallback;
}

void CopyName(const char (&name)[64], char* destination) {
  const std::string text = NameOf(name);
  const size_t n = text.size() < 63 ? text.size() : 63;
  std::memcpy(destination, text.data(), n);
  destination[n] = 0;
}

// Whether the plug-in that runs a custom cycle has the files its macro needs.
bool MacroFilesExist(const char* macro) {
  NamedCallbackProc proc = nullptr;
  if (qv_GetNamedCallback("cbCustomDrillCycleFilesExist", &proc) != 0 || !proc) return false;
  return reinterpret_cast<int32_t (*)(const char*)>(proc)(macro) == 0;
}

const CDrillCycle* CycleAt(int32_t position) {
  if (position < 1 || position > CountDrillCycles()) return nullptr;
  return &Cycles()[size_t(position - 1)];
}

}  // namespace

void BuildCoolantMenu(int16_t window, int16_t item) {
  for (const CCoolant* c = the_machine_def.coolant_begin(); c != the_machine_def.coolant_end(); ++c)
    TKAppendPopUpItem(window, item, EntryText(c->name, kCoolantNames, c->code).c_str());
}

int32_t CoolCodeToMenu(int32_t code) {
  for (int32_t i = 0; i < the_machine_def.coolant_count(); ++i)
    if (the_machine_def.coolant_begin()[i].code == code) return i + 1;
  return 1;
}

int32_t CoolMenuToCode(int32_t position) {
  if (position < 1 || position > the_machine_def.coolant_count()) return 0;
  return the_machine_def.coolant_begin()[position - 1].code;
}

void LoadCustomDrillCycles() {
  std::vector<CDrillCycle>& cycles = Cycles();
  cycles.clear();
  for (const CDrillCycle* c = the_machine_def.drill_begin(); c != the_machine_def.drill_end(); ++c) {
    const std::string macro = NameOf(c->macro);
    if (c->type == kCustomCycle && !macro.empty() && !MacroFilesExist(macro.c_str())) continue;
    cycles.push_back(*c);
  }
}

void BuildDrillCycleMenu(int16_t window, int16_t item) {
  for (const CDrillCycle& c : Cycles()) TKAppendPopUpItem(window, item, EntryText(c.name, kDrillCycleNames, c.type).c_str());
}

bool HasDrillCycles() { return !Cycles().empty(); }
int32_t CountDrillCycles() { return static_cast<int32_t>(Cycles().size()); }

bool HasDrillCycleType(int32_t type) {
  for (const CDrillCycle& c : Cycles())
    if (c.type == type) return true;
  return false;
}

bool IsDrillCycleAvailable(int32_t cycle) {
  for (const CDrillCycle* c = the_machine_def.drill_begin(); c != the_machine_def.drill_end(); ++c)
    if (c->type == cycle) return true;
  return false;
}

int32_t DrillCycleMenuToType(int32_t position) {
  const CDrillCycle* c = CycleAt(position);
  return c ? c->type : 0;
}

int32_t FindDrillCycle(int32_t type, const char* macro) {
  const std::string wanted = macro ? macro : "";
  for (size_t i = 0; i < Cycles().size(); ++i) {
    const CDrillCycle& c = Cycles()[i];
    if (c.type != type) continue;
    if (type == kCustomCycle && NameOf(c.macro) != wanted) continue;
    return static_cast<int32_t>(i + 1);
  }
  return -1;
}

void GetDrillCycleName(int32_t position, char* destination) {
  if (!destination) return;
  destination[0] = 0;
  if (const CDrillCycle* c = CycleAt(position)) CopyName(c->name, destination);
}

bool IsCustomCycleType(int32_t type) { return type == kCustomCycle; }
bool IsBasicCycleType(int32_t type) { return !((type >= 6 && type <= 11) || type == kCustomCycle); }

bool GetDrillCycleMacroName(int32_t position, char* destination) {
  const CDrillCycle* c = CycleAt(position);
  if (!c || !destination || c->type != kCustomCycle || c->macro[0] == 0) return false;
  CopyName(c->macro, destination);
  return true;
}
