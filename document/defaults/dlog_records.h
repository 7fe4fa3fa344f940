#pragma once
// The defaults records of the dialogs that keep no dialog object: one fixed-layout byte block
// per dialog, kept under the dialog's window number in the defaults file ("sysdef.rsc") or, for
// the print settings (51) and the dialog preferences (88), in the user defaults file
// ("user_prefs.rsc"). A record is either one 'EngV' for both unit systems or an 'EngV'/'MetV'
// pair chosen by the part's units. The table below gives every record's name, size, field
// layout, factory values and the dialog items its fields bind to; the getters make a missing
// record from its factory values and mend a stored one of the wrong size; the writers copy a
// block back and give its change mark.
//
// Fields are packed without alignment and little-endian.
#include "platform/types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

enum class DlogFieldType : uint8_t { kReal, kByte, kS16, kI32 };

// How a field meets the dialog's items.
enum class DlogBind : uint8_t {
  kNone,       // program state or left as stored: the dialog does not set it
  kReal,       // the real value of an item
  kCheck,      // the on/off value of a check or radio item (1 or 0)
  kCheckPair,  // item on when the field is set, item2 (its radio partner) showing the opposite
  kWhole,      // the real value of an item taken as a whole number, clamped to the field's range
  kChoice,     // the value of the first radio of the list found on (see DlogChoice)
  kPopUp,      // the selected entry of a pop-up item
  kGenAux,     // the second state of a state button
};

// A radio group stored as one number: the radios are tested in list order and the first one on
// gives its value; with none on the field keeps its value (keepWhenNone) or takes elseValue.
struct DlogChoice {
  std::array<int16_t, 8> items{};
  std::array<int32_t, 8> values{};
  uint8_t count = 0;
  bool keepWhenNone = true;
  int32_t elseValue = 0;
};

struct DlogField {
  uint16_t offset = 0;
  DlogFieldType type = DlogFieldType::kReal;
  double inchFactory = 0;
  double metricFactory = 0;
  DlogBind bind = DlogBind::kNone;
  int16_t item = 0;
  int16_t item2 = 0;
  DlogChoice choice;
};

struct DlogRecordSpec {
  int16_t id = 0;
  const char* inchName = "";
  const char* metricName = "";
  bool unitPair = false;  // 'EngV'/'MetV' by the part's units; otherwise 'EngV' only
  bool userFile = false;  // "user_prefs.rsc" instead of "sysdef.rsc"
  uint16_t size = 0;
  std::vector<DlogField> fields;
};

// Every record, in id order.
const std::vector<DlogRecordSpec>& DlogRecordTable();
// The record of a window number; null for a window without one here.
const DlogRecordSpec* FindDlogRecordSpec(int16_t id);

// The size of a field type in bytes.
size_t DlogFieldSize(DlogFieldType type);

// Little-endian field codecs over a block (the caller keeps offset + size inside the block).
double GetRecReal(const uint8_t* block, size_t offset);
void PutRecReal(uint8_t* block, size_t offset, double value);
int16_t GetRecS16(const uint8_t* block, size_t offset);
void PutRecS16(uint8_t* block, size_t offset, int16_t value);
int32_t GetRecI32(const uint8_t* block, size_t offset);
void PutRecI32(uint8_t* block, size_t offset, int32_t value);
// A field's value as a real (whatever its type), and a real stored into a field: rounded toward
// zero and clamped to the field's range for the integer types, 0 or 1 for a byte switch kept as
// the number it is (0 to 255).
double GetRecField(const uint8_t* block, const DlogField& field);
void PutRecField(uint8_t* block, const DlogField& field, double value);

// The factory bytes of a record in the given unit system (an empty block for an unknown id).
std::vector<uint8_t> DlogRecordFactory(const DlogRecordSpec& spec, bool inches);

// The resource type of a record for the part's current units, its name and the file it lives in.
ResType DlogRecordType(const DlogRecordSpec& spec);
const char* DlogRecordName(const DlogRecordSpec& spec);
int16_t DlogRecordFile(const DlogRecordSpec& spec);

// The stored record of the current unit system, without making or mending it; null when absent
// or when its file is not open.
Handle FindDlogRecord(int16_t id);

// The getter: the record's bytes (its table size), making a missing record from its factory
// values. A stored record shorter than the table's size is grown, keeping its bytes and taking
// the factory values for the rest; a longer one keeps its further bytes; both are logged.
// Record 103 of any size but 17 is removed and made again with factory values; record 51's
// negative +16 is read as 65 and written back so; record 121's copy has bytes 4 and 7 cleared.
// Empty when the id has no record here or its file is not open. The handle, when asked for, is
// the stored record.
std::vector<uint8_t> GetDlogRecord(int16_t id, Handle* stored = nullptr);

// The writer: bytes (at most the table size, and at most the stored size once grown) into the
// stored record, then its change mark, deferred, or at once for records 228 and 47. False,
// nothing written, when the record is missing (create indicates a missing one is made first from
// its factory values, then written).
bool PutDlogRecord(int16_t id, const std::vector<uint8_t>& bytes, bool create = false);

// ---- Named writers and getters of the dialogs' code ------------------------------------------
// The rotated copy that the gear generator sets up: +0 angle, +8 the second value, +24 the
// choice, +28, +36 of record 34, and +0 count, +8 radio of record 31. Both make the record when
// missing; deferred mark.
void StoreTwoDRotateDefaults(double angle, double second, int32_t choice, double third, uint8_t flag);
void StoreDupAndDefaults(double count, int16_t radio);
// Record 32 (+0) and record 37 (+0, +8, +16): made when missing; deferred mark.
void StoreForceDDefault(double value);
void StoreMoveOriginDefaults(double x, double y, double z);
// Record 97's +53, the rectangle-shape tool's count; nothing when the record is missing.
void StoreRectShapeCount(int32_t count);
// Record 228, the selection preferences dialog's value, the same in both unit systems.
double GetSelectionDefs();
void StoreSelectionDefs(double value);  // marked at once; nothing when missing
void SetSelectionDefs(double value);    // the same
// Record 47, the text blocks' style (20 bytes).
std::array<uint8_t, 20> GetTextBlockStyle();
void StoreTextBlockStyle(const std::array<uint8_t, 20>& style);  // marked at once
// Record 88, the dialog preferences of the user defaults file, and its bytes.
std::array<uint8_t, 8> GetDlogPrefs();
uint8_t DlogPrefsByte(int32_t offset);  // 0 outside the record
bool DlogPrefsWindowSnap();     // +2
bool DlogPrefsZoomToCursor();   // +7
// Record 51, the print settings, is read and written by LoadPrintPrefs and StorePrintPrefs
// (document/prefs/print_prefs.h) to the same layout.
// Record 121, the display toolbar: the getter's copy (bytes 4 and 7 cleared).
std::vector<uint8_t> GetToolbarRecord();

// ---- The construction data-entry dialog (record 11) ---------------------------------------------
// The same record serves every construction method (0 to 29, the geometry palette's state);
// each method shows and stores its own items. check: a switch (method 14's +56, shown as the
// radio pair 22 and 23) rather than a real.
struct DlogItemBinding {
  int16_t item = 0;
  uint16_t offset = 0;
  bool check = false;
};
// The items a method shows (forStore false) or stores (true): method 22 shows those of method 23
// and stores none; a method without items here shows and stores nothing.
std::vector<DlogItemBinding> ConstructionRecordItems(int32_t method, bool forStore);
