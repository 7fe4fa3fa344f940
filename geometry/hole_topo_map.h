#pragma once
// The solid-modeller attribute definition that maps hole features to faces, known by name.
// Its definition id is -1 while the definition does not exist in the modeller.
#include <cstdint>

inline constexpr const char* kHoleTopoMapAttribName = "HF_TopoMap_AttributeName";

int32_t GetHoleTopoMapAttribId();
void SetHoleTopoMapAttribId(int32_t id);
// Removing the hole data: a defined attribute (id not -1) is deleted from the modeller through
// deleteDefinition (when given) and the id goes back to -1.
void ForgetHoleTopoMapAttrib(void (*deleteDefinition)(int32_t id));
