#pragma once
// Reproducible window layouts in the automatic-trace mode: the window templates ('DLOG' and
// 'WIND') of the program's resource files are kept as first found, as 'dlog' and 'wind' backups
// of the same id and name, and put back from them; a script starts with every open window at its
// template's place and size. Nothing happens outside the mode.
#include <cstdint>
#include <vector>

// The program resource files that hold window templates: the program's own file, the language
// file and its wizard fallback, the flavour, prompt and exchange files (those open).
std::vector<int16_t> AutoTraceTemplateFiles();

// First time: a backup of every template of the file. Afterwards: every template that has a
// backup gets the backup's bytes again (as many as the template holds), so positions stored into
// the templates in between are undone. A file that cannot be written keeps what it has.
void BackupWindowTemplates(int16_t file);
// Every open window but numbers 0, 2 to 5, 8, 9 and 121 back at its template's place and size
// (templates backed up or restored first).
void RestoreWindowsToTemplates();
// The backups removed again, the file written.
void RemoveWindowTemplateBackups(int16_t file);
void RemoveAllWindowTemplateBackups();
