/*
 * Gives plug-ins numbered answers, 0 for success and a negative code for a refusal, around calls
 * on the program's operations, processes and utility tools. The lock functions go through
 * CheckLockType, which finds the parameter codes of a lock type and asks whether the operation can
 * read them, before they touch the lock word. qv_CalcFeeds makes the asked process current, looks
 * up its cutting data and lets FeedOutputsFor decide which outputs are written. The two query
 * pointers are the state kept here between calls.
 */
#include "plugins/api/api_op_functions.h"

#include <cstring>
#include <vector>

#include "document/op_info.h"
#include "document/operations.h"
#include "document/processes.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/curves/curve_fit.h"
#include "platform/vecmat.h"
#include "plugins/api/api_op_support.h"
#include "plugins/api/qv_plugin.h"
#include "tools/material/cutting_data_lookup.h"
#include "tools/material/speeds_feeds.h"
#include "tools/utility/utool.h"

namespace {

bool (*gReadableQuery)(int16_t, int32_t, bool) = nullptr;
bool (*gUtilDialogQuery)() = nullptr;

// Every field of the operation numbering, as the field functions answer it.
bool KnownCodeReadable(int16_t op, int32_t code, bool real) {
  double values[3] = {0, 0, 0};
  int32_t ints[3] = {0, 0, 0};
  return real ? qv_GetOpInfoD(op, code, values) == 0 : qv_GetOpInfoI(op, code, ints) == 0;
}

// The parameters of each accepted lock type: up to two codes, integer or real.
struct LockParam {
  // The lock type is also its bit number in the lock word.
  int32_t type;
  int32_t code[2];
  bool real[2];
  int32_t count;
};
// Types 17, 18, 21, 23 and 26 are absent and so refused, as is anything above 28, which keeps the
// shifts by lock type inside the 32-bit word. Types 1 and 14 share code 99; type 24 needs integer
// code 30 and real code 31.
constexpr LockParam kLockParams[] = {
    {0, {6}, {false}, 1},     {1, {99}, {true}, 1},     {2, {18}, {false}, 1},
    {3, {101}, {false}, 1},   {4, {17}, {false}, 1},    {5, {98}, {true}, 1},
    {6, {100}, {false}, 1},   {7, {12}, {true}, 1},     {8, {13}, {true}, 1},
    {9, {24}, {true}, 1},     {10, {40}, {false}, 1},   {11, {260}, {false}, 1},
    {12, {19}, {true}, 1},    {13, {20}, {true}, 1},    {14, {99}, {true}, 1},
    {15, {45}, {true}, 1},    {16, {261, 262}, {false, false}, 2},
    {19, {46}, {true}, 1},    {20, {44}, {false}, 1},   {22, {72}, {false}, 1},
    {24, {30, 31}, {false, true}, 2},
    {25, {103}, {true}, 1},   {27, {340}, {false}, 1},  {28, {339}, {false}, 1},
};

const LockParam* FindLockParam(int32_t type) {
  for (const LockParam& p : kLockParams)
    if (p.type == type) return &p;
  return nullptr;
}

// The current process for the time of one call; the previous one back on every way out.
class CurrentProcessScope {
 public:
  explicit CurrentProcessScope(int16_t n) : previous_(GetCurrentProcess()) {
    if (previous_ != n) SetCurrentProcess(n);
  }
  ~CurrentProcessScope() {
    // Compared with the process current now, so a change made inside the scope is undone too.
    if (GetCurrentProcess() != previous_) SetCurrentProcess(previous_);
  }
  CurrentProcessScope(const CurrentProcessScope&) = delete;
  CurrentProcessScope& operator=(const CurrentProcessScope&) = delete;

 private:
  int16_t previous_;
};

template <class T>
T At(const trOpInfo& info, size_t offset) {
  // Copied bytewise because record offsets such as 3325 are not aligned for a double.
  T v;
  std::memcpy(&v, info.bytes + offset, sizeof v);
  return v;
}

}  // namespace

bool OpInfoCodeReadable(int16_t op, int32_t code, bool real) {
  return gReadableQuery ? gReadableQuery(op, code, real) : KnownCodeReadable(op, code, real);
}
void SetOpInfoReadableQuery(bool (*query)(int16_t op, int32_t code, bool real)) { gReadableQuery = query; }

int32_t CheckLockType(int32_t lockType, int16_t op) {
  const LockParam* p = FindLockParam(lockType);
  if (!p) return -1;
  // Both codes of a two-code type must be readable: type 16 answers -2 when 261 can be read but
  // 262 cannot.
  for (int32_t i = 0; i < p->count; ++i)
    if (!OpInfoCodeReadable(op, p->code[i], p->real[i])) return lockType == 0 ? -1 : -2;
  return 0;
}

bool UtilMarkerDialogOpen() { return gUtilDialogQuery && gUtilDialogQuery(); }
void SetUtilMarkerDialogOpenQuery(bool (*query)()) { gUtilDialogQuery = query; }

// An output with neither its feed nor its zero flag set keeps the caller's value in qv_CalcFeeds.
// On machine type 0, kind 0, sub kind 2 gives the speed and two zeros, 12 the computed feed twice,
// and 1 the feed and then a zero. On machine type 1, kind 0 leaves the first feed alone.
FeedOutputs FeedOutputsFor(int32_t machineType, int32_t kind, int32_t drillSubKind) {
  FeedOutputs o;
  if (machineType == 1) {
    if (kind == 2) {
      o.speed = o.zero1 = o.zero2 = true;
    } else if (kind == 0 || kind == 1 || kind == 3) {
      o.speed = o.feed2 = true;
    }
    return o;
  }
  if (machineType != 0) return o;
  if (kind == 0) {
    o.speed = true;
    if (drillSubKind == 2 || drillSubKind == 3) {
      o.zero1 = o.zero2 = true;
    } else if (drillSubKind == 12 || drillSubKind == 13 || drillSubKind == 15) {
      o.feed1 = o.feed2 = true;
    } else {
      o.feed1 = o.zero2 = true;
    }
  } else if (kind >= 1 && kind <= 4) {
    o.speed = o.feed1 = o.feed2 = true;
  }
  return o;
}

extern "C" {

int32_t QV_GetLockVal(int32_t lockType, int32_t op, const uint32_t* word, uint8_t* value) {
  // Checked before the pointers, so an unreadable parameter of type 2 answers -2 even with a null
  // word, and the shift below meets listed types only.
  const int32_t check = CheckLockType(lockType, int16_t(op));
  if (check != 0) return check;
  if (!word || !value) return -1;
  *value = uint8_t((*word >> lockType) & 1u);
  return 0;
}

int32_t QV_SetLockVal(int32_t lockType, int32_t op, uint32_t* word, int32_t value) {
  const int32_t check = CheckLockType(lockType, int16_t(op));
  if (check != 0) return check;
  if (!word) return -1;
  // Any value but 0 sets the bit: type 2 with value 5 turns word 0 into 4, and value 0 turns it
  // back into 0.
  uint32_t w = *word;
  if (value != 0)
    w |= 1u << lockType;
  else
    w &= ~(1u << lockType);
  // Only bits 0 to 29 are lock bits.
  *word = w & 0x3fffffffu;
  return 0;
}

int32_t qv_AdjustPredrillDepth(int32_t, int32_t op, double* depth) {
  // Reading a record that is not there would alert and give zeros: refused instead.
  if (!depth || op < 1 || op > kMaxOps || GetOpStatus(int16_t(op)) == 0) return -1;
  trOpInfo info{};
  GetOpInfo(&info, int16_t(op));
  // With byte 3324 at 0 the record's value replaces the caller's; otherwise the caller's is the
  // base. A given 5, a recorded 10 and an addition of 2 make 12 in the first case and 7 in the
  // second.
  if (info.bytes[3324] == 0) *depth = At<double>(info, 402);
  *depth += At<double>(info, 3325);
  return 0;
}

int32_t qv_CalcProcess(void) { return CalcCurrentProcessGroup(false) ? 0 : -1; }
// Nothing in the creation starts a thread: the asynchronous form has finished when it returns.
int32_t qv_CalcProcessAsync(void) { return CalcCurrentProcessGroup(true) ? 0 : -1; }

int32_t qv_AnyPartStationSpins(int32_t* spins) {
  if (!spins) return -1;
  *spins = AnyWPSpinsPart() ? 1 : 0;
  return 0;
}

// speed is read as well as written: with computeSpeed 0 the value passed in is the spindle speed
// the feeds are computed from.
int32_t qv_CalcFeeds(int32_t process, double* speed, double* feed1, double* feed2, int32_t computeSpeed) {
  double rpm = speed ? *speed : 0;
  if (!speed && !feed1 && !feed2) return -1;
  if (process < 0) return -4;
  // The list has entries 0 to 99: another number is no process in use.
  if (process > kMaxProcesses || GetProcessStatus(int16_t(process)) != 2) return -3;
  // The range tests come before the narrowing, which would otherwise turn 65537 into process 1.
  const int16_t n = int16_t(process);
  trOpInfo info{};
  GetProcessOpInfo(&info, n);
  const int32_t machine = info.machineType();
  if (machine != 0 && machine != 1) return -3;

  // LookupCuttingData takes no process number, so the asked process is made current before it
  // runs; the early return below restores the former one too.
  CurrentProcessScope current(n);
  CuttingDataRow row{};
  double surfaceSpeed = 0, chipLoad = 0;
  if (!LookupCuttingData(&row, &surfaceSpeed, &chipLoad)) return -1;
  // The speed is computed only for a caller that gave a place for it; whether it is written
  // is the process kind's, as for the feeds.
  if (computeSpeed != 0 && speed) rpm = CalcSpindleSpeedAlerting(surfaceSpeed);
  const double feed = CalcFeedRate(rpm, chipLoad, CuttingDataUsesFlutes(row, machine == 1));
  const FeedOutputs o = FeedOutputsFor(machine, info.kind(), At<int32_t>(info, 3109));
  if (o.speed && speed) *speed = rpm;
  if (feed1 && (o.feed1 || o.zero1)) *feed1 = o.feed1 ? feed : 0;
  if (feed2 && (o.feed2 || o.zero2)) *feed2 = o.feed2 ? feed : 0;
  return 0;
}

int32_t qv_CalcParams(int32_t count, const double* points, int32_t kind, double* params) {
  // Tested before the vector is sized, since a negative count would become a huge size_t. points
  // must hold three doubles per point, x, y and z in turn.
  if (count <= 0 || !points || !params) return -1;
  std::vector<TPt3d> pts(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) pts[size_t(i)] = {points[3 * i], points[3 * i + 1], points[3 * i + 2]};
  const int32_t method = kind == 1 ? kParamChord : (kind == 2 || kind == 3) ? kParamCentripetal : kParamUniform;
  return ComputeParams(method, pts.data(), count, params) ? 0 : -1;
}

int32_t qv_AddUtilToolEx(int32_t flow, int32_t kind, int32_t subKind, int32_t number, double first, double second,
                         int32_t option, const char* text, int32_t* position) {
  if (UtilMarkerDialogOpen()) return -10;
  if (kind < kUFeedRate || kind > kUAngleMin || flow < 0 || flow > kMaxUToolOp) return -1;
  // The set's count after the append: the new tool is the last one.
  const int32_t count = AddOpUTool(int16_t(flow), kind, subKind, number, first, second, option, text);
  if (count < 1) return -1;
  if (position) *position = count - 1;
  return 0;
}

int32_t qv_AddUtilTool(int32_t flow, int32_t subKind, int32_t number, double first, double second,
                       int32_t* position) {
  // Asked here as well, because a -10 from qv_AddUtilToolEx would come back as -1 below.
  if (UtilMarkerDialogOpen()) return -10;
  int32_t raw = -1;
  if (qv_AddUtilToolEx(flow, kUFeedRate, subKind, number, first, second, 0, nullptr, &raw) != 0) return -1;
  // The caller gets the position among listed items: raw 2 becomes 1 when raw item 1 is not a
  // listed one.
  const int32_t listed = UtilToolRawToListIndex(flow, raw);
  if (listed < 0) return -1;
  if (position) *position = listed;
  return 0;
}

int32_t qv_CheckAllowSortProcess(void) {
  const ApiProcessHooks& h = GetApiProcessHooks();
  if (h.refreshSortProcessItem) h.refreshSortProcessItem();
  return 0;
}

int32_t qv_CheckAllowMaterialItems(void) {
  const ApiProcessHooks& h = GetApiProcessHooks();
  // A closed window and a missing query both answer -1; a missing refresh hook alone still answers
  // 0.
  if (!h.materialWindowOpen || !h.materialWindowOpen()) return -1;
  if (h.refreshMaterialItems) h.refreshMaterialItems();
  return 0;
}

int32_t qv_AllowedToInitiatePosting(void) { return -1; }
int32_t qv_CheckAllowedToInitiatePosting(void) { return -1; }

}  // extern "C"
