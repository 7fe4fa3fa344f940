#pragma once
// The Export command and its dispatcher: one file-dialog filter per export kind (IGES, DXF,
// point text, body files of fifteen schema versions, SAT of nineteen versions, STL text and
// binary) and then one per export handler a plug-in registered, the save dialog of the
// file-dialog module, and the writer of the chosen kind.
//
// Our own body file is the only body-file schema this system writes (kind 3); the older schemas
// (kinds 4 and 8 to 20) and SAT (kinds 5 and 21 to 38) cannot be written here: choosing one says
// so and writes nothing. The filter list keeps every kind's position all the same, so that
// positions, journal lines and scripts stay the same on every system.
//
// The IGES, DXF and point text writers live above this layer and are handed down at start-up
// (SetExportWriter); a kind without its writer writes nothing and says so in the log.
#include <cstdint>
#include <string>

#include "platform/types.h"

inline constexpr int16_t kExportKindCount = 39;  // kinds 0 .. 38
inline constexpr int16_t kExportKindNone = 39;   // no kind chosen yet in this run
inline constexpr int16_t kExportFileSlot = 24;   // the part's file-location slot of exports
inline constexpr int32_t kFirstExportHandlerPosition = 40;

enum : int16_t {
  kExportIges = 0,
  kExportDxf = 1,
  kExportPointText = 2,
  kExportBodyFile = 3,
  kExportBodyFile80 = 4,
  kExportSat = 5,
  kExportStlText = 6,
  kExportStlBinary = 7,
};

// The schema version handed to ExportBodyFile for a kind (the schema number times ten): 80 for
// kind 4, 90 .. 190, 240, 270 for kinds 8 .. 20, 0 for every other kind.
int32_t ExportBodyFileVersion(int16_t kind);
// The SAT version of kinds 21 .. 38 (6, 7, 8, 10, 11 .. 24: there is no 9), 0 for every other.
int32_t ExportSatVersion(int16_t kind);

// One built-in entry of the filter list: its kind, the text id of its description and the entry
// of the extension table whose first extension becomes its pattern.
struct ExportFilterEntry {
  int16_t kind;
  int16_t textId;
  int32_t extensions;
};
// The 39 built-in entries in list order (position = index + 1).
const ExportFilterEntry* ExportFilterEntries();

// Builds the dialog's filter list ('|'-separated, with its final NUL): the built-in entries,
// then one per export handler. positions[kind] becomes the kind's 1-based position (0: not
// offered); the number of handlers is returned.
int32_t BuildExportFilterList(std::string& list, int16_t positions[kExportKindCount]);
// The first kind whose position is `position`; 0 when none.
int16_t ExportKindAtPosition(const int16_t positions[kExportKindCount], int32_t position);

// The current export kind of the run (39 until the first Export) and the remembered filter
// index (-1 until the dialog has returned one).
int16_t GetExportKind();
void SetExportKind(int16_t kind);
int32_t GetRememberedExportFilterIndex();
// Back to the start of a run (tests).
void ResetExportCommandState();

// What the last Export command showed (tests and diagnostics).
struct ExportDialogState {
  int16_t positions[kExportKindCount] = {};
  int32_t handlers = 0;
  int32_t preselected = 0;
  std::string title;
  std::string defaultName;
  std::string filters;
};
const ExportDialogState& LastExportDialogState();

// Writers above this layer, by kind (0 IGES, 1 DXF, 2 point text), each given the full path;
// true when the file was written.
using ExportWriterProc = bool (*)(const char* path);
void SetExportWriter(int16_t kind, ExportWriterProc writer);

// File command 12; nothing while no part is open.
void DoExportCommand();
// The dispatcher: the journal line "EXPORT_FILE", then the writer of the kind. A kind above 38
// writes nothing.
void ExportFileOfKind(ConstStr255Param name, int16_t volume, int16_t kind);

// A script's EXPORT_FILE line (and each format of EXPORT): the shown solids (live, not in the
// body bag) become the selection, then the dispatcher writes the kind to the path. Nothing
// while no part is open or when the path's folder cannot be reached.
void ExportFileFromScript(int32_t kind, const char* path);

// Tells the user that a format cannot be written on this system (the script error file while a
// script runs).
void ReportExportFormatNotAvailable(const char* format);

// The selected solids, each moved into the base CS of its work piece, as our body file (version
// 0), a solid of several lumps as one body per lump (SolidLumpCount of them). Any other version names a schema this system cannot write: it is reported and nothing is
// written. Without selected solids the alert "There is nothing to export." and false. The file
// replaces one of that name only once it is complete.
bool ExportBodyFile(const char* path, int32_t version, bool quiet, int32_t optionA, int32_t optionB);
// How many bodies ExportBodyFile writes for the solid: its solid regions when it has several and
// nothing else, else 1; -1 when the solid has no body.
int32_t SolidLumpCount(int32_t solid);
// SAT cannot be written here: reported, nothing written, false.
bool ExportSatFile(const char* path, int32_t version);
