// Simple questions about the open part and the program a plug-in asks, the run id, and the
// one operation instance scheme a run may have.
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "document/part_io.h"
#include "geometry/machine_def_seam.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/progitr/flow_itr.h"
#include "plugins/api/api_op_support.h"
#include "plugins/api/file/part_queries.h"
#include "plugins/api/qv_plugin.h"
#include "services/version.h"
#include "tools/material/material_callbacks.h"

std::string PluginVersionText(const std::string& version) {
  // At most four parts, split at commas and dots, each without one leading blank.
  std::vector<std::string> parts;
  std::string cur;
  for (char c : version) {
    if (c == ',' || c == '.') {
      parts.push_back(cur);
      cur.clear();
      if (parts.size() == 4) break;
    } else {
      cur.push_back(c);
    }
  }
  if (parts.size() < 4) parts.push_back(cur);
  for (std::string& p : parts)
    if (!p.empty() && p[0] == ' ') p.erase(0, 1);
  std::string out = parts[0];
  if (parts.size() >= 2) {
    out += "." + parts[1];
    const bool fourth = parts.size() >= 4 && parts[3] != "0";
    const bool third = parts.size() >= 3 && (parts[2] != "0" || fourth);
    if (third) out += "." + parts[2];
    if (fourth) out += "." + parts[3];
  }
  return out + " 64 Bit";
}

int32_t qv_GetVersionString(char* text) {
  if (!text) return -1;
  char version[kVersionTextSize] = {};
  GetProductVersionText(version, sizeof version);
  const std::string out = PluginVersionText(version);
  std::memcpy(text, out.c_str(), out.size() + 1);
  return 0;
}

int32_t qv_GetSessionID(int32_t* id) {
  // Taken once, at the first call, so that every plug-in of the run sees the same id.
  static const int32_t run = int32_t(uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   std::chrono::steady_clock::now().time_since_epoch())
                                                   .count()));
  if (!id) return -1;
  *id = run;
  return 0;
}

int32_t qv_IsPartOpen(void) { return rPart.open != 0 ? 1 : 0; }

int32_t qv_IsLathePart(void) { return LathePart() ? 1 : 0; }

int32_t qv_InstallOpInstanceScheme(const char* name, qv_op_instance_proc proc) {
  if (!name) return -1;
  if (IsOpInstanceSchemeInstalled()) return -2;  // the first installation stays
  SetApiOpInstanceProc(proc);
  InstallOpInstanceScheme(name, [](int32_t op, bool first, OpInst& inst) {
    return OpInstanceSchemeCallback(op, first, inst, 0);
  });
  return 0;
}

int32_t qv_OpInstanceSchemeInstalled(void) { return IsOpInstanceSchemeInstalled() ? 1 : 0; }

const char* qv_OpInstanceSchemeIdentity(void) { return GetOpInstanceSchemeIdentity().c_str(); }

int32_t qv_IsGeneric(void) { return IsGeneric() ? 1 : 0; }

int32_t qv_IsMaterialWUp(void) { return MaterialWindowShowing() ? 1 : 0; }

int32_t qv_GetPartNumCoolant(int32_t* count) {
  if (!rPart.open || !count) return -1;
  *count = the_machine_def.coolant_count();
  return 0;
}

int32_t qv_GetPartCoolant(int32_t index, int32_t* code, char* name) { return qv_GetMTKCoolant(index, code, name); }
