#pragma once
// Attribute lists: named, typed values that plug-ins and the program's own modules attach to the
// things of a part. Each owner (a geometry entity, a solid, ...) holds at most one list, by its
// number in the part's list table (-1 none); a list holds at most one attribute per definition,
// newest first.
//
// Definitions live in two tables: the installed ones (process-wide, for the whole run) and the
// part's own (loaded and saved with the part; an attribute names its definition by its number
// there). While the store is not active (no part's attributes loaded) every list operation
// fails.
#include "geometry/georef.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct AttList;
struct Attribute;

enum AttrType : int32_t {
  kAttrInt = 1,     // 32-bit integer
  kAttrReal = 2,    // 64-bit real
  kAttrText = 3,    // bytes, no terminator kept
  kAttrBinary = 4,  // bytes
  kAttrPoint = 6,   // three reals
  kAttrVector = 7,  // three reals
};
// Names are at most 31 characters (longer ones are cut) and compared exactly.
constexpr int32_t kAttrNameSize = 32;

// ---- Store state ----------------------------------------------------------------------------
bool IsAttStoreActive();
// Every list destroyed, the part's definitions emptied, the store inactive. The installed
// definitions stay.
void ClearAttStore();
// Also forgets the installed definitions (exit, tests).
void FreeAttStore();

// The part's stored form: 'atdf' (count, then per definition a 32-byte name and a 32-bit type)
// and 'atrb' (number of lists, per list a count of attributes, per attribute its definition
// number and its value: 4 bytes, 8 bytes, 32-bit length and bytes for text and binary, 24 bytes
// for points and vectors). A null 'atdf' or 'atrb' stands for an absent resource.
//
// Load clears the store, takes the part's definitions, merges the installed ones into them
// (names the part lacks are appended) and reads the lists; it fails (store inactive, nothing
// kept) when an installed definition has another type than the part's of that name, or when
// the data is damaged: counts, lengths and definition numbers are checked before use.
bool LoadAttributes(const uint8_t* atdf, size_t atdfSize, const uint8_t* atrb, size_t atrbSize);
// Both forms always, with counts of 0 when there is nothing; false while inactive.
bool SaveAttributes(std::vector<uint8_t>& atdf, std::vector<uint8_t>& atrb);

// ---- Definitions ----------------------------------------------------------------------------
// Installs in the part's table (while active) and then in the installed one; a table that holds
// the name with the same type keeps it, another type makes the call fail (a conflict in the
// part's table fails before the installed table is touched).
bool InstallAttDef(const char* name, int32_t type);
// The part's and the global tables, as the dialogs and commands define their own attributes.
bool DefineAttr(const char* name, int32_t kind);
bool HasAttrDef(const char* name);  // in the part's table
int32_t FindAttrDefKey(const char* name);  // number in the part's table, -1 none
int32_t GetPartAttDefCount();
int32_t GetInstalledAttDefCount();
// Empty name and type 0 for bad numbers. The name is valid until the table changes.
const char* GetPartAttDefName(int32_t n);
int32_t GetPartAttDefType(int32_t n);
const char* GetInstalledAttDefName(int32_t n);
int32_t GetInstalledAttDefType(int32_t n);

// ---- Lists ----------------------------------------------------------------------------------
int32_t NewAttList();                 // -1 while inactive
AttList* GetAttrSet(int32_t number);  // null for bad numbers
int32_t AttListNumber(const AttList* list);  // -1 for none
int32_t DupAttrSet(int32_t number);   // number of a new copy, -1 for a bad number
// Removes the list's attributes whose definition the part no longer has; true when the list is
// then empty (a bad number holds nothing and answers true).
bool PruneAttrSet(int32_t number);
int32_t GetAttListCount(const AttList* list);
// Either array (may be null) filled in list order; each holds GetAttListCount entries.
void GetAttListAtts(const AttList* list, Attribute** atts, int32_t* defs);

// Geometry entities of the current workgroup: the entity must be valid.
AttList* AddGeoAttList(const GeoRef& ref);  // the entity's list, made when it has none
AttList* GetGeoAttrSet(const GeoRef& ref);
AttList* GetOrCreateGeoAttrSet(const GeoRef& ref);
bool DeleteGeoAttList(const GeoRef& ref);   // -1 stored, the list emptied; true when there was one

// Solids hold their list number in the solid record, reached through these hooks; without them
// no solid has a list and none can be made.
struct AttrOwnerHooks {
  int32_t (*solidAttList)(int32_t solid) = nullptr;  // -1 none
  bool (*setSolidAttList)(int32_t solid, int32_t number) = nullptr;  // false: no such solid
};
void SetAttrOwnerHooks(const AttrOwnerHooks& hooks);
AttList* AddSolidAttList(int32_t solid);
AttList* GetSolidAttList(int32_t solid);
bool DeleteSolidAttList(int32_t solid);

// ---- Attributes -----------------------------------------------------------------------------
// The list's attribute of that definition, or a new one (value empty or 0) put first; null for a
// definition number outside the part's table.
Attribute* AddAttribute(AttList* list, int32_t def);
Attribute* FindAttrDef(AttList* list, int32_t def);
bool DeleteAttribute(AttList* list, int32_t def);

int32_t AttrDefNumber(const Attribute* att);
int32_t AttrTypeOf(const Attribute* att);  // 0 for a dead attribute (definition gone)
const char* AttrName(const Attribute* att);
// Each false when the attribute's type differs.
bool GetAttrInt(const Attribute* att, int32_t* out);
bool SetAttrInt(Attribute* att, int32_t v);
bool GetAttrReal(const Attribute* att, double* out);
bool SetAttrReal(Attribute* att, double v);
// Copies at most size - 1 bytes and terminates.
bool GetAttrText(const Attribute* att, char* out, size_t size);
bool SetAttrText(Attribute* att, const char* text);
int32_t AttrTextSize(const Attribute* att);  // -1 for another type
bool GetAttrBinary(const Attribute* att, void* out, size_t size);  // size must hold it all
bool SetAttrBinary(Attribute* att, const void* data, size_t size);
int32_t AttrBinarySize(const Attribute* att);  // -1 for another type
bool GetAttrPoint(const Attribute* att, double out[3]);  // types 6 and 7
bool SetAttrPoint(Attribute* att, const double v[3]);
