/*
 * Keeps the hidden-save flag in one file-local variable, false until SetHiddenSave changes it.
 */
#include "document/partio/autosave_state.h"

namespace {
bool gHiddenSave = false;
}  // namespace

bool IsAutosaving() { return false; }
bool IsBackupSaving() { return false; }
bool IsHiddenSave() { return gHiddenSave; }
void SetHiddenSave(bool hidden) { gHiddenSave = hidden; }
void DeleteBackupFile() {}
