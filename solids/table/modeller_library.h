#pragma once
#include <memory>
// The solid modeller as a library loaded at run time, and the one modeller database of each
// part: made empty for a new part, read from the part file's solid data, saved into it and
// closed with the part.
//
// A part whose solid data cannot be opened, or that is read while the modeller is not loaded,
// shows no solids; its solid data is kept as it was read and written back unchanged by the next
// save, so the solids are there again when the part is opened with a working modeller.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "solids/bi/body_interface.h"

// Start-up: loads the module ("Marsk_Bi.so" beside the program, or `path`); the flag read by
// IsModellerLoaded follows. The body interface's result: 0 loaded.
int LoadModellerLibrary(const char* path = nullptr);
// Shutdown: frees the modeller when it is loaded.
void UnloadModeller();

void NewModellerDatabase();
// False (with "No bodies in part" shown) when the modeller refuses the data.
bool OpenModellerDatabase(const uint8_t* data, size_t len);
// Appends the part's database; false (with "No bodies in part" shown) when it cannot be written.
bool SaveModellerDatabase(std::vector<uint8_t>& out, int32_t flag, int32_t value);
void CloseModellerDatabase();

// The solid data of the open part is kept unread (see above).
bool SolidDataKept();
const std::vector<uint8_t>& KeptSolidData();

// The visibility attribute definition "Marsk:G3:Visible", created once per modeller database.
BiAttrDef CreateVisibilityAttrDef();
void ReleaseVisibilityAttrDef();
BiAttrDef VisibilityAttrDef();  // 0 while released
// The same under shared ownership (the shadow-body and profile code holds it while it marks).
std::shared_ptr<struct CTempFlagAttDef> VisibilityMark();

// What the database steps reach of subsystems that come later; empty hooks do nothing.
struct ModellerDatabaseHooks {
  void (*openCutPartBuffer)() = nullptr;
  void (*closeCutPartBuffer)() = nullptr;
  void (*emptyBodyBagRows)() = nullptr;
  void (*freeRasterBuffers)() = nullptr;
};
void SetModellerDatabaseHooks(const ModellerDatabaseHooks& hooks);
const ModellerDatabaseHooks& GetModellerDatabaseHooks();

// Registers the part file's solid block sources, the reader's new-database hook and the part
// flow steps "NewSolidDatabase" and "CloseSolidModellerDatabase".
void InstallModellerDatabase();
