#pragma once
// The part's attribute library as the user attributes use it: one call each, so that the
// plug-in exports of the same names can be thin wrappers over the same functions.
#include <cstdint>

#include "solids/bi/body_interface.h"

struct AttList;
struct Attribute;

namespace uatr_lists {

AttList* GetGeoAttList(int32_t packedId);          // null: none, or the entity is not valid
AttList* AddGeoAttList(int32_t packedId);
AttList* GetSolidAttList(int32_t solid);
AttList* AddSolidAttList(int32_t solid);
// Faces (kind 0) and edges (kind 1) by solid and persistent id; their list number rides on
// the entity's mark.
AttList* GetEntityAttListById(int32_t solid, int64_t id, int32_t kind);
AttList* AddEntityAttListById(int32_t solid, int64_t id, int32_t kind);
// By modeller tag; the list, or null when the entity carries no mark.
AttList* GetEntityAttList(int32_t entity);
// Makes the mark (a new empty list's number) when the entity has none; with recordUndo the
// creation rides with the latest undo step.
void EnsureEntityAttList(int32_t entity, bool recordUndo, int32_t kind, int32_t solid, int64_t id, AttList** out);

int32_t GetPartAttDef(const char* name);  // -1 none
bool InstallAttDef(const char* name, int32_t type);
Attribute* GetAttribute(AttList* list, int32_t def);
Attribute* AddAttribute(AttList* list, int32_t def);
bool SetAttributeBinary(Attribute* att, const void* bytes, size_t size);
bool DeleteAttribute(AttList* list, int32_t def);

}  // namespace uatr_lists
