/*
 * Answers questions about operations, the part, the machine and the post variables by calling the
 * program's own queries and turning the outcome into a result code. The calls that take an
 * operation number test it with OpExists before they read a field, so a free slot gives -1 and not
 * stale data. Data of variable length goes in two steps: the caller asks for the size, provides
 * the room, then asks for the content. No state is kept here between calls, so each answer
 * reflects the document at that moment.
 */
#include "post/flow/emulation/plugin_post_services.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "document/custom_data.h"
#include "document/custom_fields.h"
#include "document/lathe_clearance_settings.h"
#include "document/op_services.h"
#include "document/op_link_queries.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "document/partio/part_document.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_queries.h"
#include "machine/machlist/machine_select.h"
#include "machine/progitr/flow_itr.h"
#include "machine/workpieces/wp_table.h"
#include "platform/vecmat.h"
#include "post/engine/post_variables.h"
#include "services/version.h"

namespace {
// The range test stands first so that GetOpStatus is not asked about a number outside 1..kMaxOps.
bool OpExists(int16_t op) { return op >= 1 && op <= kMaxOps && GetOpStatus(op) != 0; }
}  // namespace

// Writes out only together with result 0, so the caller's value survives a negative result.
int32_t EmulationOpInfoI(int16_t op, int32_t code, int32_t* out) {
  if (!out || !OpExists(op)) return -1;
  switch (code) {
    case 1:
      *out = GetOpTool(op);
      return 0;
    case 6:
      *out = GetOpCS(op);
      return 0;
    case 10: {
      trOpInfo info{};
      GetOpInfo(&info, op);
      // The machine type is tested before the kind: a record of another machine type gives -2 even
      // when its kind is 5.
      if (info.machineType() != 0) return -2;
      if (info.kind() == 5) return -3;
      *out = info.kind();
      return 0;
    }
    default:
      return -1;
  }
}

int32_t EmulationOpInfoD(int16_t op, int32_t code, double* out) {
  if (!out) return -1;
  *out = 0.0;
  if (!OpExists(op) || (code != 12 && code != 13)) return -1;
  trOpInfo info{};
  GetOpInfo(&info, op);
  *out = info.get(OpInfoField<double>{code == 12 ? 49 : 57});
  const bool off = code == 12 ? OpStartsOffPart(op) : OpEndsOffPart(op);
  // The conditional binds more loosely than ||, so the whole left side is its condition. The value
  // is already in out at this point, so a caller that gets -2 can still read it.
  return off || (info.machineType() == 0 && OpPathHasIJK(op)) ? -2 : 0;
}

int32_t EmulationNumOps() { return int32_t(EmulationOpIndexList().size()); }

// The list comes out in ascending operation number, with free slots skipped. The int16_t counter
// must be able to pass kMaxOps for the loop to end, so that limit has to stay below 32767.
std::vector<int16_t> EmulationOpIndexList() {
  std::vector<int16_t> ops;
  for (int16_t op = 1; op <= kMaxOps; ++op)
    if (GetOpStatus(op) != 0) ops.push_back(op);
  return ops;
}

// Gives a number, not a count: with operations 3 and 7 in use it returns 7 while EmulationNumOps
// returns 2.
int32_t qv_GetLastOp() {
  for (int16_t op = kMaxOps; op >= 1; --op)
    if (GetOpStatus(op) != 0) return op;
  return 0;
}

int32_t EmulationOpCustomName(int16_t op, char* buf) {
  if (!buf) return -1;
  buf[0] = 0;
  if (!OpExists(op) || !HasOpCustomName(op)) return -1;
  const std::string name = GetOpCustomName(op);
  // Cuts at 255 bytes to leave room for the terminator: a 300-byte name is stored as 255 bytes
  // with the zero at index 255.
  const size_t n = std::min<size_t>(name.size(), 255);
  std::memcpy(buf, name.data(), n);
  buf[n] = 0;
  return 0;
}

int32_t EmulationOpCustomDataSize(int16_t op, int32_t* size) {
  if (!size || !OpExists(op)) return -1;
  *size = GetOpCustomDataSizeEx(op, nullptr);
  return 0;
}

int32_t EmulationOpCustomData(int16_t op, void* dst) {
  if (!dst || !OpExists(op)) return -1;
  GetOpCustomDataEx(op, nullptr, dst);
  return 0;
}

int32_t EmulationPartInfoI(int32_t code, int32_t* out) {
  if (!out) return -1;
  switch (code) {
    case 6:
      *out = PartUnitsInches() ? 1 : 0;
      return 0;
    case 18:
      *out = GetAxisCount();
      return 0;
    case 12:
      *out = GetLatheClearanceSettings().autoClearance ? 1 : 0;
      return 0;
    case 87:
    // Both codes query the list afresh, so the spinning work pieces must not change between the
    // two calls. An empty list gives 0 for code 87 and leaves out unwritten for code 88.
    case 88: {
      std::vector<int32_t> wps;
      GetSpinningWPIDs(wps);
      if (code == 87) *out = int32_t(wps.size());
      else std::copy(wps.begin(), wps.end(), out);  // the caller sized out by code 87
      return 0;
    }
    default:
      return -3;
  }
}

int32_t EmulationPartInfoD(int32_t code, double* out) {
  if (!out) return -1;
  switch (code) {
    case 8:
      out[0] = GetWP1PartOffsetZ();
      return 0;
    case 21: {
      TPt3d d{};
      if (!GetWPFirstRotAxisDir(1, d)) return -2;
      out[0] = d.x;
      out[1] = d.y;
      out[2] = d.z;
      return 0;
    }
    default:
      return -3;
  }
}

int32_t EmulationPartCustomDataSize(const char* name, int32_t* size) {
  std::vector<uint8_t> block;
  if (!name || !size || !GetPartCustomData(name, block)) return -1;
  *size = int32_t(block.size());
  return 0;
}

int32_t EmulationPartCustomDataBlock(const char* name, std::vector<uint8_t>& out) {
  out.clear();
  if (!name || !GetPartCustomData(name, out)) return -1;
  return 0;
}

int32_t qv_CSTransformPos(int16_t from, int16_t to, double* p) {
  if (!p) return -1;
  if (GetCSCount() == 0) return -1;
  if (!IsValidCS(from) || !IsValidCS(to)) return -2;
  const trMatrix* m = GetMatrixCSToCS(from, to, false);
  if (!m) return -2;
  // Works on a copy and stores it back last, so p keeps its input on every failing path.
  TPt3d q{p[0], p[1], p[2]};
  TransformPos(q, *m);
  p[0] = q.x;
  p[1] = q.y;
  p[2] = q.z;
  return 0;
}

void EmulationVersionString(std::string& out) {
  // Filled with zeros, so out becomes an empty text if nothing is written into the buffer.
  char text[kVersionTextSize] = {};
  GetProductVersionText(text, sizeof text);
  out = text;
}

int32_t qv_GetMachinePath(std::string& out) {
  out.clear();
  const std::string& entry = GetCurrentMachinePath();
  if (entry.empty()) return -1;
  std::error_code ec;
  // The entry names the machine's file or its folder; the settings files sit in the folder.
  const std::filesystem::path p(entry);
  // With the error code passed in, a path that cannot be examined counts as no folder and its
  // parent is taken. An entry "mills/a.def" gives "mills"; a bare file name has an empty parent
  // and ends in -1.
  out = std::filesystem::is_directory(p, ec) ? p.string() : p.parent_path().string();
  return out.empty() ? -1 : 0;
}

// The plug-in exports' own bodies, with the emulations' types.
int32_t EmulationPostVarGetD(const char* name, double* out) { return PostVarGetD(name, out); }

int32_t EmulationPostVarGetB(const char* name, bool* out) {
  int32_t v = 0;
  const int32_t rc = PostVarGetB(name, out ? &v : nullptr);
  if (rc == 0) *out = v != 0;
  return rc;
}

void EmulationPostVarSetD(const char* name, double value) { PostVarSetD(name, value); }
void EmulationPostVarSetB(const char* name, bool value) { PostVarSetB(name, value ? 1 : 0); }

bool EmulationOpInstanceSchemeInstalled() { return OpInstanceSchemeInstalled(); }
void EmulationOpInstanceSchemeIdentity(std::string& out) { out = OpInstanceSchemeName(); }
