#pragma once
// The autosave state the save and close flows ask about. Autosave and backup files are not
// written yet: the program never autosaves and keeps no backup file, so these answer "no".
// A hidden save (a plug-in saving under a new name without showing it) is flagged by its caller.
bool IsAutosaving();
bool IsBackupSaving();
bool IsHiddenSave();
void SetHiddenSave(bool hidden);
// Deletes the part's autosave backup file (there is none to delete yet).
void DeleteBackupFile();
