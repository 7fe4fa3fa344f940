/*
 * Keeps growable arrays of procedure pointers, one for each event kind, one for each file event
 * and one for idle time, and calls them in list order when the matching dispatcher runs.
 * Procedures are stored under one common pointer type and cast back to their own type before the
 * call. Dispatch works on the live list rather than a copy, so a procedure can change the list
 * that is calling it. The second half answers whether a modifier key counts as held, combining the
 * event or keyboard with the toggles of an on-screen palette; event dispatch uses these answers
 * for the modifier value it passes on.
 */
#include "services/callback_lists.h"

#include "platform/in_win_dialog.h"
#include "platform/quickdraw.h"

#include <algorithm>
#include <cstring>
#include <limits>

// ---- ProcArray -----------------------------------------------------------------------------

int32_t ProcArray::GrowStep(int32_t n) const {
  // Doubles growStep until it covers n: a step of 4 and n of 9 give 4, 8, 16. Returns 0, meaning
  // failure, for a step that is not positive or a result beyond int32_t; the 64-bit cap keeps the
  // doubling itself from overflowing.
  if (growStep <= 0) return 0;
  int64_t cap = growStep;
  while (cap < n) cap *= 2;
  return cap > std::numeric_limits<int32_t>::max() ? 0 : static_cast<int32_t>(cap);
}

int32_t ProcArray::Append(CallbackProc proc) { return AppendN(1, &proc); }

// Returns the index of the first new entry, or -1 with the list unchanged when Insert refuses.
int32_t ProcArray::AppendN(int32_t n, const CallbackProc* procs) {
  const int32_t at = count;
  return Insert(at, procs, n) ? at : -1;
}

// An index equal to count appends. A null procs opens n empty slots instead of copying.
bool ProcArray::Insert(int32_t index, const CallbackProc* procs, int32_t n) {
  if (index < 0 || index > count || n < 0) return false;
  if (n == 0) return true;
  if (static_cast<int64_t>(count) + n > std::numeric_limits<int32_t>::max()) return false;
  const int32_t need = count + n;
  if (need > capacity) {
    const int32_t cap = GrowStep(need);
    if (cap == 0) return false;
    auto* grown = new CallbackProc[cap]();
    std::copy(elements, elements + count, grown);
    delete[] elements;
    elements = grown;
    capacity = cap;
  }
  // The ranges overlap and move right, so the copy must run from the end. Inserting 2 at index 1
  // of 5 moves entries 1 to 4 to 3 to 6.
  std::copy_backward(elements + index, elements + count, elements + need);
  for (int32_t i = 0; i < n; ++i) elements[index + i] = procs ? procs[i] : nullptr;
  count = need;
  return true;
}

bool ProcArray::Remove(int32_t index, int32_t n) {
  // Written as count - index because index + n could overflow.
  if (index < 0 || n < 0 || index > count || n > count - index) return false;
  // Moves the tail left and keeps the capacity; the slots past the new count still hold their old
  // pointers.
  std::copy(elements + index + n, elements + count, elements + index);
  count -= n;
  return true;
}

// With exact the capacity becomes n itself, so SetSize(0, true) also frees the array; without it
// the array never shrinks.
bool ProcArray::SetSize(int32_t n, bool exact) {
  if (n < 0) return false;
  int32_t cap = capacity;
  if (exact) {
    cap = n;
  } else if (n > capacity) {
    cap = GrowStep(n);
    if (cap == 0) return false;
  }
  if (cap != capacity) {
    CallbackProc* fresh = cap > 0 ? new CallbackProc[cap]() : nullptr;
    std::copy(elements, elements + std::min(n, count), fresh);
    delete[] elements;
    elements = fresh;
    capacity = cap;
  }
  // Slots past count may hold pointers left by Remove, so they are cleared before they become part
  // of the list.
  for (int32_t i = count; i < n; ++i) elements[i] = nullptr;
  count = n;
  return true;
}

int32_t ProcArray::Find(CallbackProc proc) const {
  for (int32_t i = 0; i < count; ++i)
    if (elements[i] == proc) return i;
  return -1;
}

// ---- Lists ---------------------------------------------------------------------------------

namespace {

struct Lists {
  ProcArray kinds[kEventKindLists];
  ProcArray idle;
  ProcArray fileIO[kFileIOEventLists];
};
// The lists are built on the first call, so registration works even from another file's static
// initialisers.
Lists& L() {
  static Lists lists;
  return lists;
}

ModifierKeyHooks gModHooks;

// Casting a function pointer to another type and back yields the original, but it may be called
// only through its real type; the dispatchers therefore cast back first.
CallbackProc AsProc(EventKindProc p) { return reinterpret_cast<CallbackProc>(p); }
CallbackProc AsProc(IdleProc p) { return reinterpret_cast<CallbackProc>(p); }

bool KindInRange(int32_t kind) { return kind >= 0 && kind < kEventKindLists; }

// Since a procedure is held at most once, one RemoveFirst is enough to unregister it.
void AddOnce(ProcArray& list, CallbackProc proc) {
  if (!list.Contains(proc)) list.Append(proc);
}

void RemoveFirst(ProcArray& list, CallbackProc proc) {
  const int32_t at = list.Find(proc);
  if (at >= 0) list.Remove(at, 1);
}

// With the palette closed its toggles count as off, whatever state they were left in.
bool PaletteToggle(int16_t item) {
  if (!gModHooks.paletteOpen || !gModHooks.paletteOpen()) return false;
  return gModHooks.paletteToggleOn && gModHooks.paletteToggleOn(item);
}

// A null event is allowed; the palette alone then decides.
bool EventOrToggle(const EventRecord* event, EventModifiers bit, int16_t item) {
  if (event && (event->modifiers & bit)) return true;
  return PaletteToggle(item);
}

// The bits callbacks receive: 1, +1 control, +4 option, +8 command, +16 shift.
int32_t CallbackModifiers(const EventRecord* event) {
  // These are sums, not independent flags: no key gives 1, control alone 2, control with shift 18.
  int32_t m = 1;
  if (EventHasControlKey(event)) m += 1;
  if (EventHasOptionKey(event)) m += 4;
  if (EventHasCmdKey(event)) m += 8;
  if (EventHasShiftKey(event)) m += 16;
  return m;
}

}  // namespace

void AddEventKindCallback(int32_t kind, EventKindProc proc) {
  if (KindInRange(kind) && proc) AddOnce(L().kinds[kind], AsProc(proc));
}

void RemoveEventKindCallback(int32_t kind, EventKindProc proc) {
  if (KindInRange(kind)) RemoveFirst(L().kinds[kind], AsProc(proc));
}

int32_t CountEventKindCallbacks(int32_t kind) {
  return KindInRange(kind) ? L().kinds[kind].count : 0;
}

// Kinds up to 7 receive a point, 8 and 9 a key, and higher kinds the caller's record. A null event
// leaves the point or key at zero. The first nonzero answer stops the dispatch and is returned, so
// later procedures do not see that event.
int32_t CallEventKindCallbacks(int32_t kind, int32_t message, const EventRecord* event,
                               const void* record) {
  if (!KindInRange(kind)) return 0;
  ProcArray& list = L().kinds[kind];
  if (list.count == 0) return 0;
  EventKindPoint point{0, 0};
  EventKindKey key{0, 0};
  void* data = nullptr;
  int32_t modifiers = 0;
  if (kind <= 7) {
    if (event) {
      // GlobalToLocal changes its argument in place, so it works on a copy and the caller's event
      // keeps its global position.
      Point p = event->where;
      GlobalToLocal(&p);
      point = {p.h, p.v};
    }
    data = &point;
    modifiers = CallbackModifiers(event);
  } else if (kind <= 9) {
    if (event) key = {static_cast<int32_t>(event->message & charCodeMask), event->what};
    data = &key;
    modifiers = CallbackModifiers(event);
  } else {
    data = const_cast<void*>(record);
  }
  // A callback may open a dialog of its own or call back into the program: the window layer
  // leaves the events to it while it runs. A dispatch nested in another (or in a plug-in's
  // dialog) keeps the flag set for the rest of the outer one.
  struct InDialog {
    // The member is initialised before the constructor body sets the flag, so it holds the earlier
    // value for the destructor to put back.
    bool was = bInWinDialog;
    InDialog() { bInWinDialog = true; }
    ~InDialog() { bInWinDialog = was; }
  } inDialog;
  int32_t answer = 0;
  // Re-read each time: a procedure may add or remove procedures of its own kind.
  for (PtrArrayIter it(list); !it.AtEnd(); it.Next()) {
    auto proc = reinterpret_cast<EventKindProc>(it.Current());
    // The last argument points at the procedure's own slot. Adding a procedure can reallocate the
    // array, so that pointer must not be kept.
    answer = proc(message, modifiers, data, &list.elements[it.Index()]);
    if (answer != 0) break;
  }
  return answer;
}

const ProcArray* GetEventKindList(int32_t kind) { return KindInRange(kind) ? &L().kinds[kind] : nullptr; }

// Adding a registered procedure again returns its present index; -1 means the list could not grow.
// An index goes stale once an earlier entry is removed.
int32_t AddIdleCallback(IdleProc proc) {
  ProcArray& list = L().idle;
  if (const int32_t at = list.Find(AsProc(proc)); at >= 0) return at;
  return list.Append(AsProc(proc));
}

void RemoveIdleCallback(IdleProc proc) { RemoveFirst(L().idle, AsProc(proc)); }

int32_t CountIdleCallbacks() { return L().idle.count; }

void RunIdleCallbacks() {
  ProcArray& list = L().idle;
  // The count is read again each round, so a procedure added during the pass already runs in it.
  for (int32_t i = 0; i < list.count; ++i) {
    auto proc = reinterpret_cast<IdleProc>(list.elements[i]);
    if (proc) proc(i);
  }
}

// Returns -1 only for an event out of range; a null or already registered procedure still gives 0.
int32_t qv_SetFileIOCallBack(int32_t event, FileIOProc proc) {
  if (event < 0 || event >= kFileIOEventLists) return -1;
  if (proc) AddOnce(L().fileIO[event], reinterpret_cast<CallbackProc>(proc));
  return 0;
}

int32_t qv_ClearFileIOCallBack(int32_t event, FileIOProc proc) {
  if (event < 0 || event >= kFileIOEventLists) return -1;
  RemoveFirst(L().fileIO[event], reinterpret_cast<CallbackProc>(proc));
  return 0;
}

int32_t CountFileIOCallbacks(int32_t event) {
  return event >= 0 && event < kFileIOEventLists ? L().fileIO[event].count : 0;
}

void CallFileIOCallbacks(int32_t event, const char* path, int32_t fileType) {
  if (event < 0 || event >= kFileIOEventLists) return;
  ProcArray& list = L().fileIO[event];
  if (list.count == 0) return;
  // A procedure may read the whole record: it gets one of full size, never the bare path.
  FileEventRecord record{};
  const char* data = nullptr;
  if (path) {
    // The record starts zeroed and one byte is held back, so a path that is too long is cut but
    // still ends in zero.
    std::strncpy(record.path, path, sizeof record.path - 1);
    record.fileType = fileType;
    data = record.path;
  }
  // The data lives in this call's stack frame, so a procedure must copy what it wants to keep.
  // Without a path it receives null.
  for (int32_t i = 0; i < list.count; ++i) reinterpret_cast<FileIOProc>(list.elements[i])(data);
}

void ClearCallbackLists() {
  for (ProcArray& list : L().fileIO) list.SetSize(0, true);
  for (ProcArray& list : L().kinds) list.SetSize(0, true);
  L().idle.SetSize(0, true);
}

int32_t qv_SetEventCallBack(int32_t kind, EventKindProc proc) {
  if (!KindInRange(kind)) return -1;
  AddEventKindCallback(kind, proc);
  return 0;
}

int32_t qv_ClearEventCallBack(int32_t kind, EventKindProc proc) {
  if (!KindInRange(kind)) return -1;
  RemoveEventKindCallback(kind, proc);
  return 0;
}

int32_t qv_SetIdleCallBack(IdleProc proc) {
  if (proc) AddIdleCallback(proc);
  return 0;
}

int32_t qv_ClearIdleCallBack(IdleProc proc) {
  RemoveIdleCallback(proc);
  return 0;
}

// ---- Modifier keys -------------------------------------------------------------------------

void SetModifierKeyHooks(const ModifierKeyHooks& hooks) { gModHooks = hooks; }
const ModifierKeyHooks& GetModifierKeyHooks() { return gModHooks; }

uint8_t GetDlogPrefsByte(int32_t offset) {
  // Without a hook every preference reads as 0, which makes shift the primary modifier and command
  // the secondary one.
  return gModHooks.dlogPrefsByte ? gModHooks.dlogPrefsByte(offset) : 0;
}

// The palette is asked first, and when it answers, keys is left unfilled; callers may rely only on
// the result. A mask other than shift, option or command is looked up on the keyboard alone.
bool ModifierKeyDown(KeyMap keys, uint32_t mask) {
  int16_t item = 0;
  if (mask == kKeyMapShift) item = kModPaletteShift;
  else if (mask == kKeyMapOption) item = kModPaletteOption;
  else if (mask == kKeyMapCommand) item = kModPaletteCommand;
  if (item != 0 && PaletteToggle(item)) return true;
  GetKeys(keys);
  return (keys[1] & mask) != 0;
}

bool EventHasCmdKey(const EventRecord* e) { return EventOrToggle(e, cmdKey, kModPaletteCommand); }
bool EventHasShiftKey(const EventRecord* e) { return EventOrToggle(e, shiftKey, kModPaletteShift); }
bool EventHasOptionKey(const EventRecord* e) {
  return EventOrToggle(e, optionKey, kModPaletteOption);
}
bool EventHasControlKey(const EventRecord* e) {
  return EventOrToggle(e, controlKey, kModPaletteControl);
}
bool EventHasOptionOnly(const EventRecord* e) { return EventHasOptionKey(e) && !EventHasCmdKey(e); }

// A nonzero preference byte swaps the two roles here, in the secondary test and in the keyboard
// versions below, so all four must change together.
bool EventHasPrimaryModifier(const EventRecord* e) {
  return GetDlogPrefsByte(0) ? EventHasCmdKey(e) : EventHasShiftKey(e);
}

bool EventHasSecondaryModifier(const EventRecord* e) {
  return GetDlogPrefsByte(0) ? EventHasShiftKey(e) : EventHasCmdKey(e);
}

bool PrimaryModifierDown() {
  KeyMap keys;
  return ModifierKeyDown(keys, GetDlogPrefsByte(0) ? kKeyMapCommand : kKeyMapShift);
}

bool SecondaryModifierDown() {
  KeyMap keys;
  return ModifierKeyDown(keys, GetDlogPrefsByte(0) ? kKeyMapShift : kKeyMapCommand);
}

// Command must be up both on the keyboard and in the palette, since either source counts as held.
bool OptionOnlyDown() {
  KeyMap keys;
  return ModifierKeyDown(keys, kKeyMapOption) && !ModifierKeyDown(keys, kKeyMapCommand);
}

bool IsExtendKeyDown() { return PrimaryModifierDown(); }
bool IsPickKeyDown() { return OptionOnlyDown(); }
