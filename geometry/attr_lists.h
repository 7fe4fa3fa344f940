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
// Removes a definition from both tables. While the store is active the part's definition must
// be number 1 or more and no list may hold an attribute of it; the part's later definitions
// move down by one (every attribute's number with them). Then the installed definition of
// that name, when it is number 1 or more, goes and the call succeeds. Number 0 never goes.
bool UnInstallAttDef(const char* name);

// A definition's transform callback: called after the attribute's owner moved, with the owner
// (its slot x 20 + its type), the attribute, the caller's transform code and the matrix's
// twelve values row by row.
using AttribTransformFn = void (*)(int32_t entity, Attribute* att, int32_t flag, const double* matrix);
// Sets the callback of the definition of that name in both tables (null clears it).
void SetAttribTransformCallBack(const char* name, AttribTransformFn fn);
// The installed definition's callback; null when none.
AttribTransformFn GetAttribTransformCallBack(const char* name);
// The callbacks of the attributes of a moved entity's list (a solid's list for solids, the
// geometry entity's in the current workgroup for the others).
void TransformAttributes(const GeoRef& entity, int32_t flag, const double matrix[12]);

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

// Owners above the geometry layer hold their list numbers themselves and are reached through
// these hooks: solids (the solid record), operations (the operation record, only operations
// with a non-zero status) and tools (the tool object, only existing tools). Without a hook that
// owner kind has no list and none can be made. Each area fills its own fields (read the
// current record with GetAttrOwnerHooks first).
//
// A visitor is handed an owner's list number and answers the number to store back; the
// compaction walks every owner with it twice (counting, then renumbering).
using AttListVisitor = int32_t (*)(int32_t number, void* ctx);
struct AttrOwnerHooks {
  int32_t (*solidAttList)(int32_t solid) = nullptr;  // -1 none
  bool (*setSolidAttList)(int32_t solid, int32_t number) = nullptr;  // false: no such solid
  int32_t (*opAttList)(int16_t op) = nullptr;
  bool (*setOpAttList)(int16_t op, int32_t number) = nullptr;
  int32_t (*toolAttList)(int32_t tool) = nullptr;
  bool (*setToolAttList)(int32_t tool, int32_t number) = nullptr;
  // Every live solid of the current solid group and the faces and edges of its body (their
  // modeller attribute), each rewritten with what the visitor answers.
  void (*visitSolidLists)(AttListVisitor visit, void* ctx) = nullptr;
  // Defines the modeller attribute of solid faces and edges and its four callbacks; false
  // when there is no modeller.
  bool (*installSolidAttDef)() = nullptr;
};
void SetAttrOwnerHooks(const AttrOwnerHooks& hooks);
const AttrOwnerHooks& GetAttrOwnerHooks();
AttList* AddSolidAttList(int32_t solid);
AttList* GetSolidAttList(int32_t solid);
bool DeleteSolidAttList(int32_t solid);

// Coordinate systems (a live CS by number) and workgroups (a workgroup in use) hold the list
// number in their records.
AttList* AddCSAttList(int16_t cs);
AttList* GetCSAttList(int16_t cs);
bool DeleteCSAttList(int16_t cs);
AttList* AddWGAttList(int16_t wg);
AttList* GetWGAttList(int16_t wg);
bool DeleteWGAttList(int16_t wg);
AttList* AddOpAttList(int16_t op);
AttList* GetOpAttList(int16_t op);
bool DeleteOpAttList(int16_t op);
AttList* AddToolAttList(int32_t tool);
AttList* GetToolAttList(int32_t tool);
bool DeleteToolAttList(int32_t tool);

// Garbage collection of lists: the lists some owner refers to stay, in their order, at the
// front of the table; the others are destroyed and every owner gets its list's new number (-1
// when its number named nothing). The save runs it before writing.
void CompactAttLists();

// The modeller attribute of solid faces and edges (through the owner hooks); false without a
// modeller.
bool InstallSolidAttDef();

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
