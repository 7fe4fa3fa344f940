#pragma once
// The material database: one record file, opened at start-up ("material.txt" in the user's
// system-files folder, or a supplied cutting-data file of type "VIDO", by default "ZivIRIV.txt"),
// kept open while the program runs and closed at the end, when the changed lists are written
// back. Families hold alloys, alloys hold cutting-data rows sorted by kind, hardness, tool
// material, depth and diameter, each row with an optional comment. Families, alloys and rows are
// addressed by their indices in their sorted lists.
#include <cstdint>
#include <string>

#include "platform/types.h"
#include "tools/material/material_records.h"

struct RecordFile;

inline constexpr int16_t kMaterialFileSlot = 25;  // the remembered material-file location
inline constexpr const char* kMaterialFileName = "material.txt";
inline constexpr const char* kCuttingDataFileName = "ZivIRIV.txt";
inline constexpr int16_t kMaterialDataVersion = 4;

// Opens the preferred file when it is a "VIDO" database, else the user folder's "ZivIRIV.txt" or
// "material.txt"; creates "material.txt" when there is none (a file of that name that is not a
// usable database is first kept as "material.txt.bak", a number added when that exists). A
// version-3 file is upgraded. False when nothing usable is open.
bool OpenMaterialDB();
// Writes the changed lists back and closes the file; nothing when no database is open.
void CloseMaterialDB();
// Close and open again: what a changed material-file location calls.
bool ReopenMaterialDB();
RecordFile* MaterialDB();  // null while none is open
// The low-memory hook: releases every loaded list that is not changed (except `keep`); the bytes
// freed. 0 while an operation runs or no database is open.
int32_t PurgeMaterialLists(Handle keep);
// Holds the database's busy counter for a span of several operations, so that the low-memory
// hook leaves the lists alone between them (each operation holds it for itself too).
class MaterialDBBusyScope {
 public:
  MaterialDBBusyScope();
  ~MaterialDBBusyScope();
  MaterialDBBusyScope(const MaterialDBBusyScope&) = delete;
  MaterialDBBusyScope& operator=(const MaterialDBBusyScope&) = delete;
};
// The folder the program writes its own files to, ending in '/'.
std::string MaterialFolder();
// The folder of the material file, ending in '/': the open database's; with none open, the
// remembered location's (slot 25) when it names a file, else MaterialFolder(). Empty when none
// can be named.
std::string MaterialFileFolder();

// Families.
int16_t CountFamilies();
int16_t FindFamily(const std::string& name);  // case-insensitive; -1 when absent
int16_t AddFamily(const std::string& name);   // its index; -1 when it cannot be made
int16_t RenameFamily(int16_t family, const std::string& name);  // its new index
bool DeleteFamily(int16_t family);
bool GetFamilyName(int16_t family, std::string* out);
bool GetFamily(int16_t family, MaterialFamily* out);

// Alloys of a family.
int16_t CountAlloys(int16_t family);
int16_t FindAlloy(int16_t family, const std::string& name);
int16_t AddAlloy(int16_t family, const std::string& name);  // default comment, empty row list
int16_t RenameAlloy(int16_t family, int16_t alloy, const std::string& name);
bool DeleteAlloy(int16_t family, int16_t alloy);  // its rows and comments go with it
bool GetAlloy(int16_t family, int16_t alloy, MaterialAlloy* out);
bool GetAlloyName(int16_t family, int16_t alloy, std::string* out);
bool GetAlloyComment(int16_t family, int16_t alloy, std::string* out);
bool SetAlloyComment(int16_t family, int16_t alloy, const std::string& text);

// Rows of an alloy.
int16_t CountRows(int16_t family, int16_t alloy);
bool GetCuttingDataRow(int16_t family, int16_t alloy, int16_t row, CuttingDataRow* out);
// Inserted in front of the first row that compares equal or greater; the comments of that row
// and all later ones move up by one; a non-empty comment is kept for the new row. Its index, -1
// when the family or alloy is missing.
int16_t AddCuttingDataRow(int16_t family, int16_t alloy, const CuttingDataRow& row, const std::string& comment);
bool DeleteCuttingDataRow(int16_t family, int16_t alloy, int16_t row);
int16_t ReplaceCuttingDataRow(int16_t family, int16_t alloy, int16_t row, const CuttingDataRow& replacement,
                              const std::string& comment);
// The row's comment; empty when its flag is clear or the alloy has none.
std::string GetRowComment(int16_t family, int16_t alloy, int16_t row);

// The alloy's row comments (its note list, record type 5), by row index ("entry").
// Adds 1 to every key at or above `entry`; then, for a non-empty text, keeps it for `entry`,
// making the list first when the alloy has none. False for a missing family or alloy.
bool InsertEntryNote(int16_t family, int16_t alloy, int16_t entry, const std::string& text);
// Adds 1 to every key at or above `entry`; false when the alloy has no list.
bool ShiftEntryNotes(int16_t family, int16_t alloy, int16_t entry);
// Removes the note of `entry`; the last note takes the list with it (the alloy's comment-list
// number becomes -1); otherwise 1 is taken from every key above it.
bool DeleteEntryNote(int16_t family, int16_t alloy, int16_t entry);
// The note of `entry` when the row's comment flag is set; empty otherwise.
std::string GetEntryNote(int16_t family, int16_t alloy, int16_t entry, const CuttingDataRow& row);

// The getters that tell the user when the thing is missing: an alert with the missing-family text
// (string list 911 item 12), "Could not find alloy " or "Could not find material ", then the
// index. False then.
bool GetFamilyOrAlert(int16_t family, MaterialFamily* out);
bool GetAlloyOrAlert(int16_t family, int16_t alloy, MaterialAlloy* out);
bool GetCuttingDataRowOrAlert(int16_t family, int16_t alloy, int16_t row, CuttingDataRow* out);
// The default entry of string list 11: family and alloy names and the row's eight text fields
// (items 3 to 10 in offset order); the comment flag and the zero bytes cleared.
void DefaultMaterialEntry(std::string* family, std::string* alloy, CuttingDataRow* row);

// Visits every element in list order (a family visitor gets the family's name).
using FamilyVisit = void (*)(int16_t index, const std::string& name, void* context);
using AlloyVisit = void (*)(int16_t index, const MaterialAlloy& alloy, void* context);
using RowVisit = void (*)(int16_t index, const CuttingDataRow& row, void* context);
void ForEachFamily(FamilyVisit visit, void* context);
void ForEachAlloy(int16_t family, AlloyVisit visit, void* context);
void ForEachRow(int16_t family, int16_t alloy, RowVisit visit, void* context);
// Replaces the alloy in place: no new place in the order, no change of the list's size.
bool SetAlloyRecord(int16_t family, int16_t alloy, const MaterialAlloy& record);
