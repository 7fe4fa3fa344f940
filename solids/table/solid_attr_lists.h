#pragma once
// Attribute lists on solid faces and edges: the list number rides on the entity as the modeller
// attribute "QVAttributeAttributeName" (one integer), whose event callbacks keep the part's
// lists right when the modeller splits, merges, deletes or copies entities.
#include <cstdint>

#include "solids/bi/body_interface.h"

inline constexpr char kSolidAttDefName[] = "QVAttributeAttributeName";

// Defines the modeller attribute (once per run) and switches its four callbacks on; false when
// no modeller is loaded or the definition cannot be made.
bool InstallSolidAttDefInModeller();
// The entity's list number, -1 when it carries none.
int32_t GetBiEntityAttList(const CBiEntity& e);
// Gives the entity the list number (replacing the one it carried); false when it cannot.
bool SetBiEntityAttList(CBiEntity e, int32_t number);
// Fills the solid owner hooks of the attribute store: records, faces and edges, the modeller
// definition.
void InstallSolidAttrListHooks();
