// Making, resetting, stepping and copying program iterators for plug-ins, the options they
// change between steps, axis values and limits by name, turret-group aliases, axis links and the
// removal of incidental cutting rules.
#include "plugins/api/progitr/api_prog_itr.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "display/playback/render_callbacks.h"
#include "machine/progitr/flow_itr.h"
#include "machine/progitr/prog_itr_handlers.h"

namespace qvprogitr {
namespace {

// What the interface keeps beside an iterator: the cell plug-ins know it by, the plug-in's
// functions of its last reset, the flow list that reset owns, and the tags of the shared caches.
struct Binding {
  // The table is keyed by the iterator, while plug-ins hold the address of this cell; the
  // trampolines hand the cell back so that a plug-in sees the same handle it passed in.
  void* cell = nullptr;
  // The four functions are null until a reset supplies them. Each reset replaces all four, so a
  // function left out of the newest record is no longer called.
  qv_prog_itr_flow_proc flow = nullptr;
  qv_prog_itr_axis_state_proc axisState = nullptr;
  qv_prog_itr_axis_state2_proc axisState2 = nullptr;
  qv_prog_itr_reset_proc reset = nullptr;
  // Held here because the settings given to a reset carry only a bare pointer to the list, which
  // must stay valid until that reset returns.
  std::shared_ptr<std::vector<int32_t>> flows;
  uint64_t serial = 0;
  uint64_t resets = 0;
};

// Elements of an unordered_map keep their address when others are inserted, so a Binding in use
// during a plug-in call survives that plug-in making further iterators. Erasing the entry itself
// ends it. The table has no lock of its own.
std::unordered_map<const ProgItr*, Binding>& Bindings() {
  static std::unordered_map<const ProgItr*, Binding> map;
  return map;
}

// Adding before returning keeps 0 free as the mark of an iterator without a number; the first call
// gives 1.
uint64_t NextSerial() {
  static uint64_t serial = 0;
  return ++serial;
}

// Creates the entry at first sight of the iterator and otherwise keeps it: binding again changes
// the cell but not the serial, the functions or the reset count.
Binding& Bind(const ProgItr* itr, void* cell) {
  Binding& b = Bindings()[itr];
  if (b.serial == 0) b.serial = NextSerial();
  b.cell = cell;
  return b;
}

// Looks up without inserting, unlike operator[], so asking about an unknown iterator leaves the
// table as it is. Only the address is compared; the iterator is not dereferenced.
const Binding* Find(const void* itr) {
  auto it = Bindings().find(static_cast<const ProgItr*>(itr));
  return it == Bindings().end() ? nullptr : &it->second;
}

// The playback's iterator is lent to plug-ins through a cell of the interface's own.
ProgItr* gRenderCell = nullptr;

// ---- Trampolines: the iterator calls them with itself, the plug-in gets its handle ----

static_assert(sizeof(qv_NextProgItrOpInfo) == sizeof(CallBackFlowRecord));

// The record is copied into the plug-in's type and back instead of being cast, so the two structs
// must agree in layout; the assertion above checks only their size. Whatever the plug-in leaves in
// its copy becomes the flow's answer.
void FlowTrampoline(void* itr, int32_t flow, int32_t first, CallBackFlowRecord* record) {
  const Binding* b = Find(itr);
  if (!b || !b->flow) {
    record->op = 0;  // no one to ask: the flow has no further operation
    return;
  }
  qv_NextProgItrOpInfo next;
  std::memcpy(&next, record, sizeof next);
  b->flow(b->cell, flow, first, &next);
  std::memcpy(record, &next, sizeof next);
}

static_assert(sizeof(StepLimitRecord) == 48);

// The plug-in gets two pointers, one to linear and one to the double right behind it, so the order
// of the record's fields matters. Without a function the answer is false.
bool AxisState2Trampoline(ProgItr* itr, int32_t flow, StepLimitRecord* state) {
  const Binding* b = Find(itr);
  if (!b || !b->axisState2) return false;
  double* words = &state->linear;
  return b->axisState2(b->cell, flow, words, words + 1) != 0;
}

bool AxisStateTrampoline(ProgItr* itr, int32_t flow, StepLimitRecord* state) {
  const Binding* b = Find(itr);
  if (!b || !b->axisState) return false;
  return b->axisState(b->cell, flow, &state->linear) != 0;
}

bool ResetTrampoline(ProgItr* itr) {
  const Binding* b = Find(itr);
  if (b && b->reset) b->reset(b->cell);
  return true;
}

// ---- The record ----

const unsigned char* Bytes(const ProgItrResetOptions& r) { return reinterpret_cast<const unsigned char*>(&r); }

// Copies the field at its offset when the version holds it; the record may be shorter than the
// newest layout, so nothing beyond the fields of its version is read.
template <typename T>
void Take(const ProgItrResetOptions& in, int32_t version, int32_t from, size_t offset, T& field) {
  // Skipping leaves the default already in field. A version 4 record asked for TrackTime, which
  // starts at 5, is not read at that offset.
  if (version >= from) std::memcpy(&field, Bytes(in) + offset, sizeof field);
}

}  // namespace

// Builds a fully defaulted record, overlays what the version holds and writes out only at the end,
// so a refused version leaves out untouched.
bool ReadResetRecord(const ProgItrResetOptions& in, ProgItrResetOptions& out) {
  int32_t v = 0;
  // Just the version word is read before the range check, because until then nothing tells how
  // long the caller's record is.
  std::memcpy(&v, &in, sizeof v);
  if (v < 1 || v > 22) return false;
  ProgItrResetOptions r{};
  r.Version = v;
  // These limits default to -1, not to the 0 that the other fields start with. MaxThreadRevs and
  // the three on-part rapid limits are absent from the list below, so only a version 22 record can
  // change them.
  r.MaxFeedLength = r.MaxRapidLength = r.MaxThreadRevs = -1.0;
  r.MaxFeedPartAngle = r.MaxRapidPartAngle = r.MaxFeedMachAngle = r.MaxRapidMachAngle = -1.0;
  r.MaxCustomLength = r.MaxCustomAngle = -1.0;
  r.MaxOnPartRapidLength = r.MaxOnPartRapidPartAngle = r.MaxOnPartRapidMachAngle = -1.0;
  // On by default, so a record older than version 16 behaves as if it had asked for both.
  r.LazyIJKSolutions = r.CopyToolpaths = 1;
  if (v == 22) {
    std::memcpy(&r, &in, sizeof r);
    out = r;
    return true;
  }
// The number is the first version that holds the field: a version 8 record supplies FlowCallBack,
// while DrillCycleFunc, from 9, stays null.
#define KV_TAKE(from, field) Take(in, v, from, offsetof(ProgItrResetOptions, field), r.field)
  KV_TAKE(1, AllOps);
  KV_TAKE(2, OpNum);
  KV_TAKE(3, ExpandDrillOps);
  KV_TAKE(3, PreferCannedPath);
  KV_TAKE(3, PreferEdgePath);
  KV_TAKE(4, DrillExpandFunc);
  KV_TAKE(5, TrackTime);
  KV_TAKE(5, MaxFeedLength);
  KV_TAKE(5, MaxRapidLength);
  // The word at 56 exists from version 5 on but only a version-22 record means it.
  KV_TAKE(5, MinTCIndexFrames);
  KV_TAKE(5, NumFlows);
  KV_TAKE(5, Flows);
  KV_TAKE(6, OpPlaceHolders);
  KV_TAKE(7, MaxFeedPartAngle);
  KV_TAKE(7, MaxRapidPartAngle);
  KV_TAKE(7, MaxFeedMachAngle);
  KV_TAKE(7, MaxRapidMachAngle);
  KV_TAKE(8, FlowCallBack);
  KV_TAKE(8, NoLinearLimits);
  KV_TAKE(9, DrillCycleFunc);
  KV_TAKE(12, AxisStateFunc);
  KV_TAKE(13, MaxCustomLength);
  KV_TAKE(13, MaxCustomAngle);
  KV_TAKE(14, ReportErrors);
  KV_TAKE(15, SingularityLinkTol);
  KV_TAKE(16, LazyIJKSolutions);
  KV_TAKE(16, CopyToolpaths);
  KV_TAKE(16, KeepIJKSolutions);
  KV_TAKE(17, WPTransfer);
  KV_TAKE(18, ReportInterOpEvents);
  KV_TAKE(18, AxisStateFunc2);
  KV_TAKE(19, ResetFunc);
  KV_TAKE(20, ReportStateElems);
  KV_TAKE(21, OpInstances);
#undef KV_TAKE
  out = r;
  return true;
}

// The trampolines installed here look the plug-in's functions up in the Binding, so that must be
// filled before the iterator gets these settings.
ProgItrSettings SettingsFromRecord(const ProgItrResetOptions& r, const std::vector<int32_t>* flows) {
  ProgItrSettings s;
  // Any non-zero number means on. Comparing before narrowing matters: 256 cut straight to eight
  // bits would become 0.
  auto flag = [](int32_t v) { return uint8_t(v != 0 ? 1 : 0); };
  // The iterator's switches in their order: time, lazy and kept tool-axis solutions, the copy of
  // the toolpaths, then the path choices, errors, events, place-holders, the work-piece
  // transfer, state elements, instances, the selection and the linear limits.
  s.TrackTime = flag(r.TrackTime);
  // The two sides are not always named alike: KeepIJKSolutions goes to FastForward and WPTransfer
  // to OpposedSpindleStart, for example. Go by this mapping, not by the names, when using a
  // switch.
  s.Switch1 = flag(r.LazyIJKSolutions);
  s.Switch2 = flag(r.CopyToolpaths);
  s.FastForward = flag(r.KeepIJKSolutions);
  s.ExpandDrillOps = flag(r.ExpandDrillOps);
  s.PreferCannedPath = flag(r.PreferCannedPath);
  s.PreferEdgePath = flag(r.PreferEdgePath);
  s.MultiFlow = 0;
  s.ReportErrors = flag(r.ReportErrors);
  s.Switch9 = flag(r.ReportInterOpEvents);
  s.Switch10 = flag(r.OpPlaceHolders);
  s.OpposedSpindleStart = flag(r.WPTransfer);
  s.Switch12 = flag(r.ReportStateElems);
  s.UseOpInstances = flag(r.OpInstances);
  s.Switch15 = flag(r.NoLinearLimits);
  s.Version = r.Version;
  s.MinTCIndexFrames = r.MinTCIndexFrames;
  s.MaxFeedLength = r.MaxFeedLength;
  s.MaxRapidLength = r.MaxRapidLength;
  s.MaxOnPartRapidLength = r.MaxOnPartRapidLength;
  s.MaxFeedPartAngle = r.MaxFeedPartAngle;
  s.MaxRapidPartAngle = r.MaxRapidPartAngle;
  s.MaxOnPartRapidPartAngle = r.MaxOnPartRapidPartAngle;
  s.MaxFeedMachAngle = r.MaxFeedMachAngle;
  s.MaxRapidMachAngle = r.MaxRapidMachAngle;
  s.MaxOnPartRapidMachAngle = r.MaxOnPartRapidMachAngle;
  s.MaxThreadRevs = r.MaxThreadRevs;
  s.MaxCustomLength = r.MaxCustomLength;
  s.MaxCustomAngle = r.MaxCustomAngle;
  s.SingularityLinkTol = r.SingularityLinkTol;
  // An empty list becomes null, so a list without entries and no list at all are the same to the
  // iterator.
  s.FlowFilter = flows && !flows->empty() ? flows : nullptr;
  // The two drill functions are handed over as bare pointers, without a trampoline, so the Binding
  // plays no part in them.
  s.DrillPathHook = reinterpret_cast<void*>(r.DrillExpandFunc);
  s.DrillHoleHook = reinterpret_cast<void*>(r.DrillCycleFunc);
  s.ClientCallback1 = r.AxisStateFunc2 ? &AxisState2Trampoline : nullptr;
  s.ClientCallback2 = r.AxisStateFunc ? &AxisStateTrampoline : nullptr;
  s.OnReset = r.ResetFunc ? &ResetTrampoline : nullptr;

  // Which operations each flow runs, and whether the run is the whole program.
  if (r.FlowCallBack) {
    // A flow function is tested first, so with it set AllOps, OpNum and OpInstances have no say in
    // the maker or the mode.
    s.Maker = std::make_shared<CCallBackFlowItrMaker>(&FlowTrampoline);
    s.StartMode = 2;
  } else if (r.AllOps) {
    s.StartMode = 0;
  } else if (!r.OpInstances) {
    // Without instances, OpNum 7 gets a maker for operation 7, while OpNum 0 sets no maker and
    // leaves it to SelectedOnly below to narrow the run.
    s.StartMode = 2;
    if (r.OpNum > 0) s.Maker = std::make_shared<OneOpItrMaker>(int16_t(r.OpNum));
  } else if (r.OpNum > 0) {
    // With instances a positive OpNum is handled the same way, but OpNum 0 takes mode 0 instead of
    // 2.
    s.Maker = std::make_shared<OneOpItrMaker>(int16_t(r.OpNum));
    s.StartMode = 2;
  } else {
    s.StartMode = 0;
  }
  // Set when nothing else names the operations: no flow function, AllOps 0 and OpNum exactly 0. A
  // negative OpNum does not count as a selection.
  s.SelectedOnly = uint8_t(!r.FlowCallBack && !r.AllOps && r.OpNum == 0 ? 1 : 0);
  return s;
}

uint64_t ItrSerial(const ProgItr* itr) {
  const Binding* b = Find(itr);
  return b ? b->serial : 0;
}

uint64_t ItrResetCount(const ProgItr* itr) {
  const Binding* b = Find(itr);
  return b ? b->resets : 0;
}

}  // namespace qvprogitr

using qvprogitr::ItrOf;

namespace {

// The named axis of the iterator's machine, else its custom axis of that name.
MachTree::AxisNode* FindAxis(ProgItr& itr, const char* name) {
  // An entry with a null pointer counts as not found and falls through to the custom axes.
  auto& d = itr.get_impl();
  auto it = d.AxisNodes.find(name);
  if (it != d.AxisNodes.end() && it->second) return it->second.get();
  auto c = d.CustomAxes.find(name);
  return c != d.CustomAxes.end() && c->second ? c->second.get() : nullptr;
}

enum class AxisField { Value, MaxFeed, MaxStep };

// A null out is accepted and still gives 0 when the axis exists, so the call can serve as a test
// for a name. -1 covers a null handle or name, -2 an unknown axis.
int32_t GetAxis(void* handle, const char* name, double* out, AxisField field) {
  ProgItr* itr = ItrOf(handle);
  if (!itr || !name) return -1;
  MachTree::AxisNode* a = FindAxis(*itr, name);
  if (!a) return -2;
  if (out) *out = field == AxisField::Value ? a->state() : field == AxisField::MaxFeed ? a->max_feed : a->max_step;
  return 0;
}

// The position goes through set_state, while the two limits are written straight into the node; no
// range is checked here.
int32_t SetAxis(void* handle, const char* name, double value, AxisField field) {
  ProgItr* itr = ItrOf(handle);
  if (!itr || !name) return -1;
  MachTree::AxisNode* a = FindAxis(*itr, name);
  if (!a) return -2;
  if (field == AxisField::Value)
    a->set_state(value);
  else if (field == AxisField::MaxFeed)
    a->max_feed = value;
  else
    a->max_step = value;
  return 0;
}

// The axis nodes of a list of names; -3 when one is not an axis of the iterator.
int32_t AxisList(ProgItr& itr, int32_t count, const char** names, std::vector<MachTree::NodePtr>& out) {
  // Appends in the order of the names and keeps duplicates. On -3 the list may be partly filled,
  // so callers must drop it.
  auto& d = itr.get_impl();
  for (int32_t i = 0; i < count; ++i) {
    if (!names[i]) return -3;
    auto it = d.AxisNodes.find(names[i]);
    MachTree::NodePtr node;
    if (it != d.AxisNodes.end() && it->second)
      node = it->second;
    else if (auto c = d.CustomAxes.find(names[i]); c != d.CustomAxes.end() && c->second)
      node = c->second;
    if (!node) return -3;
    out.push_back(node);
  }
  return 0;
}

// Each successful aliasing takes the next number, starting with 1, so groups made on different
// iterators do not share one.
int32_t AliasCounter = 0;  // shared by every iterator

template <typename T>
int32_t GetOption(void* handle, T* out, T ProgItrSettings::*field) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!out) return -2;
  *out = itr->get_impl().Settings.*field;
  return 0;
}
// Changes the iterator's settings in place, without a reset or a check of the value. A later reset
// builds its settings from its record alone, so nothing set here is carried into them.
template <typename T>
int32_t SetOption(void* handle, T value, T ProgItrSettings::*field) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  itr->get_impl().Settings.*field = value;
  return 0;
}
int32_t GetFlag(void* handle, int32_t* out, uint8_t ProgItrSettings::*field) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!out) return -2;
  *out = itr->get_impl().Settings.*field != 0 ? 1 : 0;
  return 0;
}
int32_t SetFlag(void* handle, int32_t value, uint8_t ProgItrSettings::*field) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  itr->get_impl().Settings.*field = value != 0 ? 1 : 0;
  return 0;
}

}  // namespace

extern "C" {

// Running out of memory shows as a null handle with code 0, so the caller must test the handle as
// well as the code. qv_ProgIteratorDelete frees both the cell and the iterator.
int32_t qv_GetProgIterator(void** out) {
  if (!out) return -2;
  *out = nullptr;
  auto* cell = new (std::nothrow) ProgItr*(nullptr);
  if (!cell) return 0;
  ProgItr* itr = nullptr;
  try {
    itr = new ProgItr();
  } catch (const std::bad_alloc&) {
    delete cell;
    return 0;
  }
  *cell = itr;
  qvprogitr::Bind(itr, cell);
  *out = cell;
  return 0;
}

int32_t qv_ProgIteratorCopy(void* handle, void** out) {
  if (!out) return -2;
  *out = nullptr;
  ProgItr* src = ItrOf(handle);
  if (!src) return 0;
  auto* cell = new (std::nothrow) ProgItr*(nullptr);
  if (!cell) return 0;
  ProgItr* copy = nullptr;
  try {
    copy = CloneProgItr(*src);
  } catch (const std::bad_alloc&) {
    delete cell;
    return 0;
  }
  *cell = copy;
  // The copy calls the same plug-in functions, with its own handle, and gets a serial of its own.
  qvprogitr::Binding b;
  if (const qvprogitr::Binding* from = qvprogitr::Find(src)) b = *from;
  b.serial = 0;
  // Bind draws the copy's number, which assigning b would overwrite with 0, so it is saved and put
  // back. If the last number drawn was 6, the copy ends with 7 and its own cell, plus the source's
  // functions, flow list and reset count.
  qvprogitr::Binding& mine = qvprogitr::Bind(copy, cell);
  const uint64_t serial = mine.serial;
  mine = b;
  mine.cell = cell;
  mine.serial = serial;
  *out = cell;
  return 0;
}

int32_t qv_ProgIteratorDelete(void* handle) {
  // The playback's handle is left alone with code 0: its cell is a global, not one made with new,
  // and its iterator is only lent.
  if (!handle || handle == &qvprogitr::gRenderCell) return 0;
  auto** cell = static_cast<ProgItr**>(handle);
  ProgItr* itr = *cell;
  // The entry must go along with the iterator: a new one could be given the same address and would
  // then find the old functions and serial.
  qvprogitr::Bindings().erase(itr);
  delete itr;
  delete cell;
  return 0;
}

// Everything that can be refused is checked before the Binding changes, so -1 or -2 leaves the
// functions of the previous reset in force.
int32_t qv_ProgIteratorReset(void* handle, const ProgItrResetOptions* options) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!options) return -2;
  ProgItrResetOptions rec;
  if (!qvprogitr::ReadResetRecord(*options, rec)) return -2;
  // Also registers an iterator that has no entry yet, such as the playback's, and gives it a
  // serial.
  qvprogitr::Binding& b = qvprogitr::Bind(itr, handle);
  b.flow = rec.FlowCallBack;
  b.axisState = rec.AxisStateFunc;
  b.axisState2 = rec.AxisStateFunc2;
  b.reset = rec.ResetFunc;
  auto flows = std::make_shared<std::vector<int32_t>>();
  // The caller's array is copied, so it may be freed after the call. A count without a pointer
  // gives an empty list.
  if (rec.NumFlows > 0 && rec.Flows) flows->assign(rec.Flows, rec.Flows + rec.NumFlows);
  b.flows = flows;
  ++b.resets;
  const ProgItrSettings s = qvprogitr::SettingsFromRecord(rec, flows.get());
  // The Binding has to be complete by this point, since a trampoline called during the reset reads
  // its function from there.
  itr->Reset(s);
  // The list counts only while the reset chooses the flows; the kept settings do not point to it.
  itr->get_impl().Settings.FlowFilter = nullptr;
  return 0;
}

// 0 while Next gives true, so a plug-in can step until the code is no longer 0.
int32_t qv_ProgIteratorNext(void* handle) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  return itr->Next() ? 0 : -2;
}

int32_t qv_ProgIteratorDone(void* handle, uint8_t* done) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!done) return -2;
  *done = itr->IsDone() ? 1 : 0;
  return 0;
}

int32_t qv_ProgIteratorStateChange(void* handle, uint8_t* changed) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!changed) return -2;
  *changed = itr->AxisStateChanged() ? 1 : 0;
  return 0;
}

int32_t qv_ProgIteratorTime(void* handle, double* minutes) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (!minutes) return -2;
  // With time tracking off, -1 is written and the code is -2; a null pointer has the same code.
  if (!itr->get_impl().Settings.TrackTime) {
    *minutes = -1.0;
    return -2;
  }
  *minutes = itr->GetTime();
  return 0;
}

// Works on a time already read and needs no iterator: 2.5 minutes give 150 seconds.
int32_t qv_GetProgEndTime(const double* minutes, double* seconds) {
  if (!minutes) return -1;
  if (!seconds) return -2;
  *seconds = *minutes * 60.0;
  return 0;
}

// Each call refreshes the one shared cell, so handles from earlier calls follow to the present
// playback iterator. When there is none, the handle itself is still non-null and ItrOf yields null
// for it.
int32_t qv_GetRenderProgIterator(void** out) {
  if (!out) return -2;
  qvprogitr::gRenderCell = GetRenderProgIterator();
  *out = &qvprogitr::gRenderCell;
  return 0;
}

// Name forms both the exported names and the member pointer, so it must be spelled exactly like a
// double field of ProgItrSettings.
#define KV_DOUBLE_OPTION(Name)                                                                              \
  int32_t qv_GetProgItr##Name(void* itr, double* value) { return GetOption(itr, value, &ProgItrSettings::Name); } \
  int32_t qv_SetProgItr##Name(void* itr, double value) { return SetOption(itr, value, &ProgItrSettings::Name); }
KV_DOUBLE_OPTION(MaxFeedLength)
KV_DOUBLE_OPTION(MaxRapidLength)
KV_DOUBLE_OPTION(MaxOnPartRapidLength)
KV_DOUBLE_OPTION(MaxFeedPartAngle)
KV_DOUBLE_OPTION(MaxRapidPartAngle)
KV_DOUBLE_OPTION(MaxOnPartRapidPartAngle)
KV_DOUBLE_OPTION(MaxFeedMachAngle)
KV_DOUBLE_OPTION(MaxRapidMachAngle)
KV_DOUBLE_OPTION(MaxOnPartRapidMachAngle)
KV_DOUBLE_OPTION(MaxCustomLength)
KV_DOUBLE_OPTION(MaxCustomAngle)
KV_DOUBLE_OPTION(MaxThreadRevs)
KV_DOUBLE_OPTION(SingularityLinkTol)
#undef KV_DOUBLE_OPTION

int32_t qv_GetProgItrMinTCIndexFrames(void* itr, int32_t* value) {
  return GetOption(itr, value, &ProgItrSettings::MinTCIndexFrames);
}
int32_t qv_SetProgItrMinTCIndexFrames(void* itr, int32_t value) {
  return SetOption(itr, value, &ProgItrSettings::MinTCIndexFrames);
}

#define KV_FLAG_OPTION(Name)                                                                              \
  int32_t qv_GetProgItr##Name(void* itr, int32_t* value) { return GetFlag(itr, value, &ProgItrSettings::Name); } \
  int32_t qv_SetProgItr##Name(void* itr, int32_t value) { return SetFlag(itr, value, &ProgItrSettings::Name); }
KV_FLAG_OPTION(ExpandDrillOps)
KV_FLAG_OPTION(PreferCannedPath)
KV_FLAG_OPTION(PreferEdgePath)
KV_FLAG_OPTION(ReportErrors)
#undef KV_FLAG_OPTION

int32_t qv_GetProgItrAxisVal(void* itr, const char* axis, double* value) {
  return GetAxis(itr, axis, value, AxisField::Value);
}
int32_t qv_GetProgItrAxisMaxFeed(void* itr, const char* axis, double* value) {
  return GetAxis(itr, axis, value, AxisField::MaxFeed);
}
int32_t qv_GetProgItrAxisMaxStep(void* itr, const char* axis, double* value) {
  return GetAxis(itr, axis, value, AxisField::MaxStep);
}
int32_t qv_SetProgItrAxisVal(void* itr, const char* axis, double value) {
  return SetAxis(itr, axis, value, AxisField::Value);
}
int32_t qv_SetProgItrAxisMaxFeed(void* itr, const char* axis, double value) {
  return SetAxis(itr, axis, value, AxisField::MaxFeed);
}
int32_t qv_SetProgItrAxisMaxStep(void* itr, const char* axis, double value) {
  return SetAxis(itr, axis, value, AxisField::MaxStep);
}
// The custom-axis calls use the same lookup as the plain ones, so a machine axis wins over a
// custom axis of the same name here too.
int32_t qv_GetProgItrCustomAxisVal(void* itr, const char* axis, double* value) {
  return qv_GetProgItrAxisVal(itr, axis, value);
}
int32_t qv_GetProgItrCustomAxisMaxFeed(void* itr, const char* axis, double* value) {
  return qv_GetProgItrAxisMaxFeed(itr, axis, value);
}
int32_t qv_GetProgItrCustomAxisMaxStep(void* itr, const char* axis, double* value) {
  return qv_GetProgItrAxisMaxStep(itr, axis, value);
}
int32_t qv_SetProgItrCustomAxisVal(void* itr, const char* axis, double value) {
  return qv_SetProgItrAxisVal(itr, axis, value);
}
int32_t qv_SetProgItrCustomAxisMaxFeed(void* itr, const char* axis, double value) {
  return qv_SetProgItrAxisMaxFeed(itr, axis, value);
}
int32_t qv_SetProgItrCustomAxisMaxStep(void* itr, const char* axis, double value) {
  return qv_SetProgItrAxisMaxStep(itr, axis, value);
}

// Every group is checked before a number is drawn, so -3 changes nothing. From a fresh counter {1,
// 3} gives both groups 1; a later {3, 4} gives both 2 and so takes group 3 out of the first pair.
int32_t qv_SetProgItrAliasTGs(void* handle, int32_t count, const int32_t* tgs) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (count < 2 || !tgs) return -2;
  const std::vector<int32_t> list(tgs, tgs + count);
  for (int32_t tg : list)
    if (!itr->tg_state(tg)) return -3;
  const int32_t alias = ++AliasCounter;
  for (int32_t tg : list) itr->tg_state(tg)->AliasGroup = alias;
  return 0;
}

int32_t qv_SynchProgItrAxes(void* handle, int32_t count, const char** axes, int32_t mode) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (count < 2 || !axes) return -2;
  std::vector<MachTree::NodePtr> nodes;
  // All names are resolved before the first coupling, so an unknown one leaves the axes as they
  // were.
  if (int32_t rc = AxisList(*itr, count, axes, nodes)) return rc;
  // Modes 0 to 2 pass unchanged; every other number, negative ones included, becomes 3.
  const int32_t m = mode >= 0 && mode <= 2 ? mode : 3;
  CouplingMap& couplings = itr->get_impl().Couplings;
  for (size_t i = 0; i < nodes.size(); ++i) {
    // The leader is the previous axis of the list, closing a ring: with three axes, i = 0 takes (0
    // + 3 - 1) % 3 = 2, the last. Adding the size first keeps the unsigned index from dropping
    // below 0.
    const MachTree::NodePtr& leader = nodes[(i + nodes.size() - 1) % nodes.size()];
    if (!CoupleAxes(nodes[i], leader, m, couplings)) {
      // The ring is made whole or not at all, so one failure uncouples every listed axis,
      // including those the loop had not reached.
      for (const MachTree::NodePtr& n : nodes) Uncouple(n, couplings);
      return -4;
    }
  }
  return 0;
}

// The list need not repeat the one given to qv_SynchProgItrAxes; each named axis is uncoupled by
// itself, though fewer than two names are refused.
int32_t qv_UnSynchProgItrAxes(void* handle, int32_t count, const char** axes) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  if (count < 2 || !axes) return -2;
  std::vector<MachTree::NodePtr> nodes;
  if (int32_t rc = AxisList(*itr, count, axes, nodes)) return rc;
  for (const MachTree::NodePtr& n : nodes) Uncouple(n, itr->get_impl().Couplings);
  return 0;
}

int32_t qv_RemoveProgItrIncidentalCuttingRule(void* handle, int32_t tool, int32_t workPiece) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  // The tool number travels as a 16-bit one.
  return RemoveIncidentalRule(itr->get_impl(), IncidentalRule{6, int16_t(tool), 0, workPiece}) ? 0 : -2;
}

// The same removal for rules named by place: a leading 5 instead of 6, with turret group and tool
// position in the two fields that hold the tool and 0 there.
int32_t qv_RemoveProgItrIncidentalCuttingRule2(void* handle, int32_t turretGroup, int32_t toolPos, int32_t workPiece) {
  ProgItr* itr = ItrOf(handle);
  if (!itr) return -1;
  return RemoveIncidentalRule(itr->get_impl(), IncidentalRule{5, turretGroup, toolPos, workPiece}) ? 0 : -2;
}

}  // extern "C"
