#pragma once
// STEP files, read by the solid modeller (OpenCASCADE) and offered as a registered import
// handler: "STEP" for "step, stp", with the full solid options. Each body becomes a solid named
// after its product (or "Import_STEP"), recorded as imported, moved from the base CS of work
// piece 1 into the import CS and selected, all in one undo step.
#include <cstdint>

inline constexpr const char* kStepHandlerName = "STEP";
inline constexpr const char* kStepExtensions = "step, stp";

// Registers the handler (nothing when it is registered already).
void InstallStepImport();
// The handler's import function: 0 when bodies were added, -1 when the file gave none (said
// to the user; the part is unchanged).
int32_t ImportStepFile(const char* path);
