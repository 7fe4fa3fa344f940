// The process numbering of the information record: processes of the process list by number, the
// process item an operation was made from or the operation's own record read as a process, and
// the named values of five-axis drill operations.
#include "plugins/api/qv_plugin.h"

#include <cstring>
#include <vector>

#include "document/custom_fields.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_utility_command.h"
#include "document/operations.h"
#include "document/process_class.h"
#include "document/process_groups.h"
#include "document/process_selection.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "platform/memory.h"
#include "plugins/api/app_queries.h"
#include "plugins/api/info_params_int.h"
#include "plugins/api/info_params_real.h"
#include "plugins/api/opinfo/field_engine.h"
#include "services/res_access.h"

namespace opinfo {

namespace {

constexpr int32_t kItemHead = kStoredProcessSize - kOpInfoSize;  // 24 bytes before the record

// ---- The process family ----

// The process a plug-in names (the low 16 bits) when it is complete; 0 otherwise.
int16_t ReadyProcess(int32_t process) {
  const int16_t n = int16_t(uint16_t(uint32_t(process) & 0xFFFFu));
  if (n < 1 || n > kMaxProcesses) return 0;
  return GetProcessStatus(n) == 2 ? n : 0;
}

int16_t ProcessNumber(int32_t process) {
  const int16_t n = int16_t(uint16_t(uint32_t(process) & 0xFFFFu));
  return n >= 1 && n <= kMaxProcesses ? n : 0;
}

// Lathe utility processes carry their command; one without it is not usable.
int32_t ProcessUsable(int16_t n) {
  OpUtilityCommand cmd;
  if (n <= 0) return 0;
  return IsLatheUtilityProcess(n) && !GetProcessUtilityCommand(n, cmd) ? 0 : 1;
}

// The item number a stored process carries (the int16 at byte 2 of its head).
int16_t StoredProcessItem(const uint8_t* item) {
  return int16_t(uint16_t(item[2] | (item[3] << 8)));
}

// ---- The operation-process family ----

// Makes the operation's CSs current for one call and puts the earlier ones back on every way out.
class OpCSScope {
 public:
  explicit OpCSScope(int16_t op) : op_(GetCurOpCS()), path_(GetCurPathCSSetting()) {
    SetCurOpCS(uint16_t(GetOpCS(op)));
    SetCurPathCS(uint16_t(GetOpEffectiveCS(op)));
  }
  ~OpCSScope() {
    SetCurOpCS(op_);
    SetCurPathCS(path_);
  }
  OpCSScope(const OpCSScope&) = delete;
  OpCSScope& operator=(const OpCSScope&) = delete;

 private:
  uint16_t op_, path_;
};

struct Resolved {
  int16_t op = 0;
  bool own = true;  // the operation's own record, else a 'prcs' item
  trOpInfo work{}, ref{};
  int16_t tool = 0;
  int32_t listClass = 12;
  Handle res = nullptr;
  size_t at = 0;  // the record's offset in the resource
};

int32_t Resolve(int32_t op, int32_t source, Resolved& r) {
  r.op = VisibleInfoOp(op);
  if (r.op == 0) return -1;
  r.tool = int16_t(GetOpTool(r.op));
  r.own = (source & 0xFF) == 0;
  if (r.own) {
    GetOpInfo(&r.work, r.op);
    r.ref = r.work;
    return 0;
  }
  if (!ApiPartOpen()) return -11;
  // Without the stored process the call fails with its code; the user is not alerted.
  r.res = GetDocRes(FourCC("prcs"), GetOpProcessID(r.op), true);
  if (!r.res || !*r.res) return -12;
  const size_t count = size_t(GetHandleSize(r.res)) / kStoredProcessSize;
  const int16_t item = GetOpProcessItem(r.op);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(*r.res);
  size_t j = 0;
  while (j < count && StoredProcessItem(bytes + j * kStoredProcessSize) != item) ++j;
  int64_t index = int64_t(j);
  if (j < count) {
    trOpInfo own;
    GetOpInfo(&own, r.op);
    // A chained lathe process keeps one item per step: the operation names its step.
    if (own.machineType() == 1 && own.get(OpInfoLathe::kChained) != 0 && own.kind() != 4)
      index += GetOpProcessOffset(r.op);
  }
  if (index < 0 || index >= int64_t(count)) return -13;
  std::vector<trOpInfo> before;
  for (int64_t k = 0; k < index; ++k) {
    trOpInfo info;
    std::memcpy(&info, bytes + size_t(k) * kStoredProcessSize + kItemHead, sizeof info);
    before.push_back(info);
  }
  r.listClass = ClassifyProcessInfos(before);
  r.at = size_t(index) * kStoredProcessSize + kItemHead;
  std::memcpy(&r.work, bytes + r.at, sizeof r.work);
  r.ref = r.work;
  HNoPurge(r.res);
  return 0;
}

// The operation's record goes back when the call changed the copy; a process item was changed
// in the loaded resource itself, which may be purged again.
void WriteBack(Resolved& r) {
  if (r.own) {
    if (std::memcmp(&r.work, &r.ref, sizeof r.work) != 0) SetOpInfo(r.op, r.work);
    return;
  }
  if (std::memcmp(&r.work, &r.ref, sizeof r.work) != 0)
    std::memcpy(reinterpret_cast<uint8_t*>(*r.res) + r.at, &r.work, sizeof r.work);
  HPurge(r.res);
}

template <class Call>
int32_t WithOpProcess(int32_t op, int32_t source, Call call) {
  const int16_t n = VisibleInfoOp(op);
  if (n == 0) return -1;
  OpCSScope scope(n);
  Resolved r;
  if (const int32_t rc = Resolve(op, source, r); rc) {
    if (r.res) HPurge(r.res);
    return rc;
  }
  const int32_t rc = call(r);
  WriteBack(r);
  return rc;
}

}  // namespace

}  // namespace opinfo

using namespace opinfo;

// ---- The process family ----

int32_t qv_GetProcInfoD(int32_t process, int32_t field, double* out) {
  const int16_t n = ReadyProcess(process);
  if (n == 0) return -1;
  const trOpInfo info = ProcessOpInfo(n);
  return GetInfoParamD(n, field, out, GetProcessTool(n), info, true);
}

int32_t qv_GetProcInfoI(int32_t process, int32_t field, int32_t* out) {
  if (field == 430) {
    out[0] = ProcessUsable(ProcessNumber(process));
    return 0;
  }
  if (field == 20) {
    const int16_t n = ProcessNumber(process);
    if (n == 0) return -1;
    out[0] = GetProcessTool(n);
    return 0;
  }
  const int16_t n = ReadyProcess(process);
  if (n == 0) return -1;
  const trOpInfo info = ProcessOpInfo(n);
  return GetInfoParamI(n, field, out, GetProcessTool(n), info);
}

int32_t qv_GetProcInfoS(int32_t process, int32_t field, char* out) {
  const int16_t n = ReadyProcess(process);
  if (n == 0) return -1;
  const trOpInfo info = ProcessOpInfo(n);
  return GetInfoParamS(n, field, out, GetProcessTool(n), info);
}

int32_t qv_GetProcInfoWS(int32_t process, int32_t field, char16_t* out) {
  const int16_t n = ReadyProcess(process);
  if (n == 0) return -1;
  const trOpInfo info = ProcessOpInfo(n);
  return GetInfoParamWS(n, field, out, GetProcessTool(n), info);
}

int32_t qv_SetProcInfoD(int32_t process, int32_t field, const double* in) {
  const int16_t n = ReadyProcess(process);
  if (n == 0) return -1;
  trOpInfo info = ProcessOpInfo(n);
  const int32_t rc = SetInfoParamD(n, field, in, GetProcessTool(n), info);
  if (rc == 0) SetProcessOpInfo(n, info);
  return rc;
}

int32_t qv_SetProcInfoI(int32_t process, int32_t field, const int32_t* in) {
  if (field == 430) return -1;
  if (field == 20) {
    const int16_t n = ProcessNumber(process);
    if (n == 0) return -1;
    const int16_t t = int16_t(uint16_t(uint32_t(in[0]) & 0xFFFFu));
    if (t > 0 && GetToolStatus(t) == 0) return -1;
    SetProcessTool(n, t);
    if (GetProcessMachineType(n) == 2)
      SetProcessStatus(n, t > 0 ? 1 : 0);
    else
      SetProcessStatus(n, 2);
    return 0;
  }
  const int16_t n = ReadyProcess(process);
  if (n == 0) return -1;
  trOpInfo info = ProcessOpInfo(n);
  const int32_t rc = SetInfoParamI(n, field, in[0], GetProcessTool(n), info);
  if (rc == 0) SetProcessOpInfo(n, info);
  return rc;
}

int32_t qv_SetProcInfoS(int32_t process, int32_t field, const char* text) {
  const int16_t n = ReadyProcess(process);
  if (n == 0) return -1;
  trOpInfo info = ProcessOpInfo(n);
  return SetInfoParamS(n, field, text, GetProcessTool(n), info);
}

int32_t qv_SetProcInfoWS(int32_t process, int32_t field, const char16_t* text) {
  const int16_t n = ReadyProcess(process);
  if (n == 0) return -1;
  trOpInfo info = ProcessOpInfo(n);
  const int32_t rc = SetInfoParamWS(n, field, text, GetProcessTool(n), info);
  if (rc == 0) SetProcessOpInfo(n, info);
  return rc;
}

// ---- The operation-process family ----

int32_t qv_GetOpProcInfoD(int32_t op, int32_t source, int32_t field, double* out) {
  return WithOpProcess(op, source, [&](Resolved& r) {
    return GetInfoParamD(-1, field, out, r.tool, r.work, true);
  });
}

int32_t qv_GetOpProcInfoI(int32_t op, int32_t source, int32_t field, int32_t* out) {
  return WithOpProcess(op, source, [&](Resolved& r) {
    if (field == 20) {
      out[0] = r.tool;
      return r.tool != 0 ? 0 : -1;
    }
    if (field == 402) {
      out[0] = r.listClass;
      return r.listClass != 0 ? 0 : -1;
    }
    return GetInfoParamI(-1, field, out, r.tool, r.work);
  });
}

int32_t qv_GetOpProcInfoS(int32_t op, int32_t source, int32_t field, char* out) {
  return WithOpProcess(op, source,
                       [&](Resolved& r) { return GetInfoParamS(-1, field, out, r.tool, r.work); });
}

int32_t qv_GetOpProcInfoWS(int32_t op, int32_t source, int32_t field, char16_t* out) {
  return WithOpProcess(op, source,
                       [&](Resolved& r) { return GetInfoParamWS(-1, field, out, r.tool, r.work); });
}

int32_t qv_SetOpProcInfoD(int32_t op, int32_t source, int32_t field, const double* in) {
  return WithOpProcess(op, source,
                       [&](Resolved& r) { return SetInfoParamD(-1, field, in, r.tool, r.work); });
}

int32_t qv_SetOpProcInfoI(int32_t op, int32_t source, int32_t field, const int32_t* in) {
  return WithOpProcess(op, source,
                       [&](Resolved& r) { return SetInfoParamI(-1, field, in[0], r.tool, r.work); });
}

int32_t qv_SetOpProcInfoS(int32_t op, int32_t source, int32_t field, const char* text) {
  return WithOpProcess(op, source,
                       [&](Resolved& r) { return SetInfoParamS(-1, field, text, r.tool, r.work); });
}

int32_t qv_SetOpProcInfoWS(int32_t op, int32_t source, int32_t field, const char16_t* text) {
  return WithOpProcess(op, source,
                       [&](Resolved& r) { return SetInfoParamWS(-1, field, text, r.tool, r.work); });
}

// The name of the stored process item the operation was made from, cut to 255 characters.
int32_t qv_SetOpProcCustomName(int32_t op, const char* name) {
  if (!name) return -1;
  const int32_t rc = WithOpProcess(op, 1, [&](Resolved& r) {
    r.work.setCustomName(name);
    return 0;
  });
  return rc == 0 ? 0 : -1;
}

// ---- Five-axis drill values ----

int32_t qv_GetOp5AxisDrillInfoD(int32_t op, int32_t field, double* out) {
  const int16_t n = VisibleInfoOp(op);
  return n == 0 ? -1 : ::GetOp5AxisDrillInfoD(n, field, out);
}
int32_t qv_GetOp5AxisDrillInfoI(int32_t op, int32_t field, int32_t* out) {
  const int16_t n = VisibleInfoOp(op);
  return n == 0 ? -1 : ::GetOp5AxisDrillInfoI(n, field, out);
}
