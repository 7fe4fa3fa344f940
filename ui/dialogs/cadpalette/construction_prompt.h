#pragma once
// The construction prompt: the record that describes the prompt window's (window 11) entry
// fields, the choice of a construction state from the selected geometry, and opening the prompt
// window for a state.
//
// PromptRecord, packed, in this order: four entries of 266 bytes (shown byte, field kind int32:
// 9 a text field taking an entity label, 11 a number; label as a counted string of up to 255
// characters in 256 bytes; format code int32: 8 entity labels, 3 numbers, 5 coordinates;
// label-active byte), the two layout flags (extra numeric fields; the alternative layout), then
// four pick marks (filled byte, label item int16: 4, 6 or 8).
#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr int16_t kPromptWindow = 11;
inline constexpr int16_t kPromptDlog = 14002;
inline constexpr int16_t kPromptLabelList = 3;
inline constexpr int32_t kPromptToolResting = 40;

inline constexpr int32_t kPromptFieldGeo = 9;
inline constexpr int32_t kPromptFieldNumber = 11;
inline constexpr int32_t kPromptFormatGeo = 8;
inline constexpr int32_t kPromptFormatNumber = 3;
inline constexpr int32_t kPromptFormatCoordinate = 5;

#pragma pack(push, 1)
struct PromptEntry {
  uint8_t shown;
  int32_t fieldKind;
  uint8_t label[256];  // counted
  int32_t format;
  uint8_t labelActive;
};
struct PromptPickMark {
  uint8_t filled;
  int16_t labelItem;
};
struct PromptRecord {
  PromptEntry entries[4];
  uint8_t extraFields;   // items 12 to 21 instead of the entry fields
  uint8_t altLayout;     // items 22 and 23 shown, 9 and 16 hidden
  PromptPickMark marks[4];
};
#pragma pack(pop)
static_assert(sizeof(PromptEntry) == 266);
static_assert(sizeof(PromptPickMark) == 3);
static_assert(sizeof(PromptRecord) == 1078);
static_assert(offsetof(PromptEntry, label) == 5 && offsetof(PromptEntry, format) == 261);
static_assert(offsetof(PromptRecord, extraFields) == 1064 && offsetof(PromptRecord, marks) == 1066);

// An all-zero record: no entry shown, no flag, no mark.
PromptRecord EmptyPromptRecord();
std::string PromptEntryLabel(const PromptEntry& e);
void SetPromptEntry(PromptEntry& e, int32_t kind, int32_t format, const std::string& label, bool active);

// The selected geometry as the prompt choice counts it.
struct PromptSelection {
  int32_t points = 0, lines = 0, circles = 0, curves = 0;
};
PromptSelection CurrentPromptSelection();  // the geometry selection list
// The construction state of a construction type (the palette tool kind: 0 points, 1 lines,
// 2 circles) for a selection;
// 40 when none fits.
int32_t ConstructionStateFor(int32_t type, const PromptSelection& sel);
// The prompt record of a construction state that StartConstructionPrompt opens, its labels
// from string list 3; false for a state it does not open.
bool ConstructionPromptFor(int32_t state, PromptRecord* out);

// What opening the prompt window asks of the shell and the toolkit; an empty hook does the least
// (the window counts as closed and is neither closed, shown nor made).
struct PromptWindowHooks {
  bool (*isOpen)() = nullptr;
  void (*close)() = nullptr;
  void (*showInFront)() = nullptr;
  void (*resetPreSelection)() = nullptr;
  // DLOG 14002 into window 11 with its edit font, set up from the record.
  bool (*openAndSetUp)(const PromptRecord& rec) = nullptr;
  // The selection counts (unset: the geometry selection list).
  PromptSelection (*selection)() = nullptr;
};
void SetPromptWindowHooks(const PromptWindowHooks& hooks);
const PromptWindowHooks& GetPromptWindowHooks();

// Opens window 11 for a construction state with its record. A prompt of another state that is
// open closes first; a prompt still open is shown in front and keeps its record.
void OpenPromptWindow(int32_t state, const PromptRecord& rec);
// Only in the resting state: the state chosen from the selection becomes the tool state at once;
// the prompt opens unless window 11 is open. True when it opened.
bool StartConstructionPrompt(int32_t type);
// The record the open prompt window was set up from (its marks are the prompt's own).
PromptRecord& CurrentPromptRecord();
