/*
 * Forwards calls to the machine-simulation module by asking the model manager for the entry at
 * each call and casting it to its signature; a null entry gives the caller a fixed answer instead.
 * LoadModel and UnloadModel keep one path for the whole program in step with the module, and
 * GetQSXModelVersion reads the version from the file at that path. A SimState owns one opaque
 * pointer of the module, which starts null and comes from Reset or from another SimState.
 */
#include "machine/simbridge/qsx_bridge.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "services/machine_model_mgr.h"
#include "services/version.h"

namespace QSX {

namespace {

using LoadFn = int32_t (*)(const char*);
using VoidFn = void (*)();
using StateFn = void (*)(void**);
using CopyFn = void (*)(void**, void**);
using ItrFn = void (*)(ProgItr*);
using AxisSetFn = int32_t (*)(int32_t, ProgItr*, void*, char*);
using NodesFn = int32_t (*)(int32_t, ProgItr*, void*, int32_t*, int32_t*);
using AxesFn = int32_t (*)(int32_t, ProgItr*, void*, int32_t*, char (*)[kInterpAxisNameSize]);
using DeduceFn = int32_t (*)(int32_t, ProgItr*, void*);
using ParkFn = int32_t (*)(const char*, const char*, int32_t, ProgItr*, void*, PathBuffer*);
using ToolPosFn = int32_t (*)(int32_t, int32_t, ProgItr*, PathBuffer*);
using UtilFn = void (*)(int32_t, int32_t);
using IntFn = void (*)(int32_t);
using MatchFn = int32_t (*)(const char*);

// The cast is unchecked: Fn has to match the signature the module gives entry e, or the call is
// undefined.
template <class Fn>
Fn Entry(MachineModelEntry e) {
  return reinterpret_cast<Fn>(GetMachineModelMgr().Entry(e));
}

// The static inside the function is built at first use, so it is ready even for a call made during
// static initialisation.
std::string& Path() {
  static std::string path;
  return path;
}

}  // namespace

bool ModuleLoaded() { return GetMachineModelMgr().IsLoaded(); }

int32_t LoadQSX(const char* modelPath) {
  auto fn = Entry<LoadFn>(MachineModelEntry::LoadQSX);
  return fn ? fn(modelPath ? modelPath : "") : -1;
}

int32_t UnloadQSX() {
  auto fn = Entry<VoidFn>(MachineModelEntry::UnloadQSX);
  if (!fn) return -1;
  fn();
  return 0;
}

int32_t CreateQSXStateData(void** state) {
  auto fn = Entry<StateFn>(MachineModelEntry::CreateQSXStateData);
  if (!fn || !state) return -1;
  fn(state);
  return 0;
}

int32_t CopyQSXStateData(void** dst, void** src) {
  auto fn = Entry<CopyFn>(MachineModelEntry::CopyQSXStateData);
  if (!fn || !dst || !src) return -1;
  fn(dst, src);
  return 0;
}

int32_t DisposeQSXStateData(void** state) {
  auto fn = Entry<StateFn>(MachineModelEntry::DisposeQSXStateData);
  if (!fn || !state) return -1;
  fn(state);
  *state = nullptr;
  return 0;
}

int32_t OnProgItrReset(ProgItr* itr) {
  auto fn = Entry<ItrFn>(MachineModelEntry::OnProgItrReset);
  if (!fn) return -1;
  fn(itr);
  return 0;
}

int32_t CheckMTKMatch(const char* machineKey) {
  // The holder keeps the match entry under either of its exported names.
  auto fn = Entry<MatchFn>(MachineModelEntry::CheckMDDMatch);
  return fn ? fn(machineKey ? machineKey : "") : -1;
}

// n is the flow for the initial axis set and the operation for the other. The module is not told
// the buffer's size, so the reference to an array of exactly kAxisSetTextSize holds callers to it
// at compile time.
static bool AxisSet(MachineModelEntry e, int32_t n, ProgItr* itr, void* state, char (&axisSet)[kAxisSetTextSize]) {
  auto fn = Entry<AxisSetFn>(e);
  if (!fn) return false;
  const bool set = fn(n, itr, state, axisSet) != 0;
  axisSet[kAxisSetTextSize - 1] = 0;  // whatever the module wrote, the text ends in the buffer
  return set;
}

bool OverrideInitialAxisSet(int32_t flow, ProgItr* itr, void* state, char (&axisSet)[kAxisSetTextSize]) {
  return AxisSet(MachineModelEntry::OverrideInitialAxisSet, flow, itr, state, axisSet);
}

bool OverrideAxisSet(int16_t op, ProgItr* itr, void* state, char (&axisSet)[kAxisSetTextSize]) {
  return AxisSet(MachineModelEntry::OverrideAxisSet, op, itr, state, axisSet);
}

bool SetInterpNodes(int16_t op, ProgItr* itr, void* state, int32_t& tg, int32_t& wp) {
  auto fn = Entry<NodesFn>(MachineModelEntry::SetInterpNodes);
  if (!fn) return false;
  // The module writes copies: a false answer leaves the caller's numbers as they were.
  int32_t t = tg, w = wp;
  if (fn(op, itr, state, &t, &w) == 0) return false;
  tg = t;
  wp = w;
  return true;
}

bool SetInterpAxes(int16_t op, ProgItr* itr, void* state, int32_t& count,
                   char (&names)[kInterpAxisNames][kInterpAxisNameSize]) {
  // Cleared ahead of every return, so a caller that ignores a false answer still loops over no
  // names.
  count = 0;
  auto fn = Entry<AxesFn>(MachineModelEntry::SetInterpAxes);
  if (!fn) return false;
  // The module counts into n, and count takes the number only after a true answer, held to the
  // range: 7 becomes 5 and -1 becomes 0.
  int32_t n = 0;
  const bool set = fn(op, itr, state, &n, names) != 0;
  // All the names are terminated, even on a false answer, because the module may have written some
  // of them before it declined.
  for (auto& name : names) name[kInterpAxisNameSize - 1] = 0;
  if (!set) return false;
  // The caller reads count names: never more than the buffer holds.
  count = n < 0 ? 0 : n > kInterpAxisNames ? kInterpAxisNames : n;
  return true;
}

bool ForceDeduceInterpAxes(int16_t op, ProgItr* itr, void* state) {
  auto fn = Entry<DeduceFn>(MachineModelEntry::ForceDeduceInterpAxes);
  return fn && fn(op, itr, state) != 0;
}

bool MoveToParkLoc(const char* parkLoc, const char* axisSet, int32_t flow, ProgItr* itr, void* state,
                   PathBuffer* path) {
  auto fn = Entry<ParkFn>(MachineModelEntry::MoveToParkLoc);
  return fn && fn(parkLoc ? parkLoc : "", axisSet ? axisSet : "", flow, itr, state, path) != 0;
}

bool MakeToolPosChangeAxisMoves(int16_t tool, int32_t flow, ProgItr* itr, PathBuffer* path) {
  auto fn = Entry<ToolPosFn>(MachineModelEntry::MakeToolPosChangeAxisMoves);
  return fn && fn(tool, flow, itr, path) != 0;
}

int32_t ShowUtilDlog(int16_t process, bool inchPart) {
  // The answer is 0 with or without the entry, so it does not tell whether a dialog was opened.
  if (auto fn = Entry<UtilFn>(MachineModelEntry::ShowUtilDlog)) fn(process, inchPart ? 1 : 0);
  return 0;
}

int32_t CloseUtilDlog(int32_t window) {
  if (auto fn = Entry<IntFn>(MachineModelEntry::CloseUtilDlog)) fn(window);
  return 0;
}

int32_t InitForQSXReflection(int32_t flag) {
  if (auto fn = Entry<IntFn>(MachineModelEntry::InitForQSXReflection)) fn(flag);
  return 0;
}

// ---- The model ----

const std::string& ModelPath() { return Path(); }

int32_t LoadModel(const char* path) {
  UnloadQSX();
  // Cleared before the load, so a failed load cannot leave the previous model's path behind. The
  // path argument must not point into ModelPath()'s own text, which is emptied here.
  Path().clear();
  const int32_t result = LoadQSX(path);
  if (result == 0) Path() = path ? path : "";
  // Sent after a failed load too; the caller still gets the answer of LoadQSX.
  InitForQSXReflection(1);
  return result;
}

void UnloadModel() {
  UnloadQSX();
  Path().clear();
}

namespace {

// "6, 0, 12, 3" or "6.0.12.3": up to four numbers; false when the text starts with none.
bool ParseFourNumbers(const std::string& text, int32_t v[4]) {
  // Parts the text leaves out stay 0, so "6.1" gives 6, 1, 0, 0.
  v[0] = v[1] = v[2] = v[3] = 0;
  const char* p = text.c_str();
  int found = 0;
  while (found < 4) {
    while (*p == ' ') ++p;
    char* end = nullptr;
    const long n = std::strtol(p, &end, 10);
    // An end equal to p means that strtol found no number. The parts read before a bad one stand:
    // "6, 70000" gives 6, 0, 0, 0.
    if (end == p || n < 0 || n > 0xFFFF) break;  // each part is a 16-bit number
    v[found++] = static_cast<int32_t>(n);
    p = end;
    while (*p == ' ') ++p;
    if (*p != ',' && *p != '.') break;
    ++p;
  }
  return found > 0;
}

}  // namespace

int32_t GetQSXModelVersion(char* out, size_t outSize) {
  if (!out || outSize == 0) return -1;
  out[0] = 0;
  if (!ModuleLoaded()) return -1;
  // From here on a failure leaves "N.A." in out, while a missing module leaves it empty.
  std::snprintf(out, outSize, "%s", "N.A.");
  if (Path().empty()) return -1;
  VersionInfo info;
  if (!ReadFileVersionInfo(Path().c_str(), &info)) return -1;
  for (const VersionTranslation& t : info.translations) {
    char name[64];
    // Version strings are stored by language and code page in hexadecimal: 0x0409 with 1200 looks
    // up 040904b0. The first translation whose text starts with a number gives the answer.
    std::snprintf(name, sizeof name, "\\StringFileInfo\\%04x%04x\\FileVersion", t.language, t.codePage);
    const std::string* value = QueryVersionValue(info, name);
    int32_t v[4];
    if (value && ParseFourNumbers(*value, v)) {
      std::snprintf(out, outSize, "%d.%d.%d.%d", v[0], v[1], v[2], v[3]);
      return 0;
    }
  }
  return -1;
}

// ---- Per-iterator state ----

SimState::SimState(const SimState& o) {
  if (!o.state_) return;
  // The module receives the new slot holding the source pointer, as its callers always did.
  void* src = o.state_;
  state_ = o.state_;
  // An entry that leaves the slot as it was would give two objects the same pointer, and both
  // would dispose it. Such an answer counts as a failure, and the copy stays null.
  if (CopyQSXStateData(&state_, &src) != 0 || state_ == o.state_) state_ = nullptr;
}

SimState& SimState::operator=(const SimState& o) {
  if (this != &o) {
    // The copy is made before the old state is disposed, since the move assignment below releases
    // that one.
    SimState copy(o);
    *this = std::move(copy);
  }
  return *this;
}

SimState& SimState::operator=(SimState&& o) noexcept {
  if (this != &o) {
    // The old state goes back to the module before its pointer is overwritten. Clearing the source
    // afterwards leaves a single owner.
    Dispose();
    state_ = o.state_;
    o.state_ = nullptr;
  }
  return *this;
}

void SimState::Reset(ProgItr* itr) {
  // The old state is released before the module hears of the reset. It also leaves the slot null,
  // which is what remains when the module has no create entry.
  Dispose();
  OnProgItrReset(itr);
  CreateQSXStateData(&state_);
}

void SimState::Dispose() {
  if (state_) DisposeQSXStateData(&state_);
  state_ = nullptr;  // a module without the entry keeps no state we could release
}

}  // namespace QSX
