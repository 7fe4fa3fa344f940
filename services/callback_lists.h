#pragma once
// Procedures that plug-ins and program modules hook into the event stream (one list per event
// kind, one list of idle procedures), and the modifier-key tests every mouse and key handler
// uses. The tests honour the on-screen modifier-key palette, whose toggles act as held keys.
#include "platform/events.h"

#include <cstdint>

// ---- Growable list of procedures -----------------------------------------------------------
// Capacity grows from the grow step, doubled until it holds what is asked; elements keep
// their order. Main thread only.
using CallbackProc = void (*)();
struct ProcArray {
  CallbackProc* elements = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  int32_t growStep = 16;

  ProcArray() = default;
  ~ProcArray() { delete[] elements; }
  ProcArray(const ProcArray&) = delete;
  ProcArray& operator=(const ProcArray&) = delete;

  // False (nothing changed) for an index outside [0, count] or a negative n.
  bool Insert(int32_t index, const CallbackProc* procs, int32_t n);
  // False for a range outside the list.
  bool Remove(int32_t index, int32_t n);
  // exact: the capacity becomes n; otherwise it stays when large enough, else grows.
  bool SetSize(int32_t n, bool exact);
  int32_t Find(CallbackProc proc) const;  // -1 when absent
  bool Contains(CallbackProc proc) const { return Find(proc) >= 0; }
  // Insert at the end; the former count (the index of the first new element), -1 when
  // nothing could be added (negative n, no room left).
  int32_t Append(CallbackProc proc);
  int32_t AppendN(int32_t n, const CallbackProc* procs);
  // The smallest of growStep, 2 x growStep, 4 x growStep ... that is at least n; 0 when there
  // is none (a step below 1, or past the 32-bit range).
  int32_t GrowStep(int32_t n) const;
};

// A position in a ProcArray. It holds the array, not its elements: the array may grow or
// shrink while it is walked and AtEnd reads the count afresh.
struct PtrArrayIter {
  const ProcArray* array = nullptr;
  int32_t index = 0;

  explicit PtrArrayIter(const ProcArray& a) : array(&a) {}
  void Reset() { index = 0; }
  bool AtStart() const { return index == 0; }
  bool AtEnd() const { return index >= array->count; }
  int32_t Index() const { return index; }
  void Next() { ++index; }
  // The element at the position; null at the end.
  CallbackProc Current() const { return AtEnd() ? nullptr : array->elements[index]; }
};

// ---- Event-kind and idle lists -------------------------------------------------------------
// Kinds: 0-7 mouse events (data: the point in the current port's local coordinates, two
// signed 32-bit values h then v), 8 and 9 key events (data: the character code, then the
// event kind), 10 the pre-selection change (no data, modifiers 0).
constexpr int32_t kEventKindLists = 11;
// where: the window number (374 none); modifiers: 1, +1 control, +4 option, +8 command,
// +16 shift; slot: the procedure's own place in its list. Non-zero claims the event.
using EventKindProc = int32_t (*)(int32_t where, int32_t modifiers, void* data, void* slot);
// Called with its index in the idle list.
using IdleProc = void (*)(int32_t index);

struct EventKindPoint {
  int32_t h;
  int32_t v;
};
struct EventKindKey {
  int32_t character;
  int32_t kind;
};

// The kind is not range-checked here beyond the table itself: a kind outside 0-10 is ignored.
void AddEventKindCallback(int32_t kind, EventKindProc proc);
void RemoveEventKindCallback(int32_t kind, EventKindProc proc);
int32_t CountEventKindCallbacks(int32_t kind);
// Calls the kind's procedures in order until one answers non-zero; that answer, else 0. The
// in-dialog flag (bInWinDialog) is set while they run and has its former value again after.
// Kind 10 passes `record` (the pre-selection's event record) as its data.
int32_t CallEventKindCallbacks(int32_t kind, int32_t message, const EventRecord* event,
                               const void* record = nullptr);
// The kind's list (tests and diagnostics); null for a kind outside 0-10.
const ProcArray* GetEventKindList(int32_t kind);

// The index of the procedure in the idle list (its old index when it was there already).
int32_t AddIdleCallback(IdleProc proc);
void RemoveIdleCallback(IdleProc proc);
int32_t CountIdleCallbacks();
// Calls every idle procedure in list order. The list is read afresh before each call: a
// procedure added during the pass runs in it; one that removes itself makes its follower wait.
void RunIdleCallbacks();

// File-I/O events 0-12 (1 a part was opened, 3 saved under its name, 4 under a new name);
// the procedure receives null or the event's file record, whose path comes first.
constexpr int32_t kFileIOEventLists = 13;
using FileIOProc = void (*)(const char* path);
struct FileEventRecord {
  char path[512];    // zero-terminated full path
  int32_t fileType;  // -1 for part and machine files, the import type for imports
};
extern "C" int32_t qv_SetFileIOCallBack(int32_t event, FileIOProc proc);  // -1 for a bad event, else 0
extern "C" int32_t qv_ClearFileIOCallBack(int32_t event, FileIOProc proc);
int32_t CountFileIOCallbacks(int32_t event);
// With a path the procedures get a record of it (cut at 511 bytes) and the file type; without
// one they get null.
void CallFileIOCallbacks(int32_t event, const char* path, int32_t fileType = -1);

// Empties every list (program exit, tests).
void ClearCallbackLists();

// Plug-in interface: -1 for a kind outside 0-10, else 0.
extern "C" int32_t qv_SetEventCallBack(int32_t kind, EventKindProc proc);
extern "C" int32_t qv_ClearEventCallBack(int32_t kind, EventKindProc proc);
extern "C" int32_t qv_SetIdleCallBack(IdleProc proc);  // 0
extern "C" int32_t qv_ClearIdleCallBack(IdleProc proc);  // 0

// ---- Modifier keys -------------------------------------------------------------------------
// The modifier-key palette's toggles (items): shift 1, command 2, option 3, control 4.
enum : int16_t {
  kModPaletteShift = 1,
  kModPaletteCommand = 2,
  kModPaletteOption = 3,
  kModPaletteControl = 4,
};
// What the tests need from the window framework and the preference records. Unset: the
// palette is closed and every preference byte is 0.
struct ModifierKeyHooks {
  bool (*paletteOpen)() = nullptr;
  bool (*paletteToggleOn)(int16_t item) = nullptr;
  uint8_t (*dlogPrefsByte)(int32_t offset) = nullptr;  // the dialog preferences record
};
void SetModifierKeyHooks(const ModifierKeyHooks& hooks);
const ModifierKeyHooks& GetModifierKeyHooks();
uint8_t GetDlogPrefsByte(int32_t offset);

// mask 1 shift, 4 option, 8 command: the palette's toggle, else the key map's word 1 now.
bool ModifierKeyDown(KeyMap keys, uint32_t mask);

bool EventHasCmdKey(const EventRecord* event);
bool EventHasShiftKey(const EventRecord* event);
bool EventHasOptionKey(const EventRecord* event);
bool EventHasControlKey(const EventRecord* event);
bool EventHasOptionOnly(const EventRecord* event);  // option held, command not
// The two selection modifiers: with dialog preference byte 0 set, command then shift;
// otherwise shift then command.
bool EventHasPrimaryModifier(const EventRecord* event);
bool EventHasSecondaryModifier(const EventRecord* event);
// The same tests for the keys held now.
bool PrimaryModifierDown();
bool SecondaryModifierDown();
bool OptionOnlyDown();
// The selection keys of the dialog preferences: the extend key is the primary modifier (shift,
// or command when preference byte 0 is set); the pick key is option without command.
bool IsExtendKeyDown();
bool IsPickKeyDown();
