#pragma once
// ASCII DXF files read into the part through the import sink: a section pass takes the drawing
// units of the HEADER and the table of BLOCKS, an entity pass hands every entity of ENTITIES to
// its reader and expands each INSERT by reading the block again under its placement. Binary DXF
// is not read.
//
// The file is read as bytes of known length: one group code line, then one value line, with any
// of the line ends CR LF, LF, CR or none at all. Numbers are read as the C library reads them
// ("C" locale): leading blanks, a partial number, an empty value taken from the next line.
//
// Problems go to the ".err" log of the run (DxfOpenErrorLog); one import runs at a time.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "geometry/bezier.h"

// kind 0: the description of a solid made from the file; 2: the name of the solid with the
// body id; 3: the layer name to use for the DXF layer name in text. out holds 256 bytes.
using ImportNameCallback = void (*)(int32_t kind, int32_t id, int32_t zero, const char* text,
                                    char* out);

// ---- Error log ("<name>.err") ------------------------------------------------------------------
// YYMMDD.HHMMSS of the given local time.
std::string DxfDateStamp(const std::tm& local);
// Opens (truncates) the log at path and writes its header: the display name, four tabs, the
// stamp of now, two empty lines. The error count goes to 0. False, without a log, when the file
// cannot be made.
bool DxfOpenErrorLog(const char* path, const char* displayName);
bool DxfErrorLogOpen();
// "%s\n" with text item of string list 28; nothing and not counted without an open log.
void DxfLogMessage(int16_t item);
// "\t%s%s%s\n" with 28/3, the entity name and 28/item (4 not supported, 5 not converted).
void DxfLogEntity(const char* entity, int16_t item);
// "\t%s\n" with the text (a line of the reader's own: what was left out and where); counted as
// the other lines are, and nothing without an open log.
void DxfLogText(const std::string& text);
int32_t DxfErrorCount();
// Closes the log: deleted when nothing was logged, else the count message "%d %s%s%s" (count,
// 23/2, shownName, 23/3) goes to the script error file while a script runs, or to an alert.
// Returns the message (empty when none).
std::string DxfCloseErrorLog(const char* shownName);

// ---- Settings and tables ---------------------------------------------------------------------
bool HonourHeaderUnits();
void SetHonourHeaderUnits(int32_t on);  // on for 1, off for anything else
// The colour of DXF colour index `index` when the entity carried group 62; false (no colour) for
// 0, 256 and above, negative indices and no group 62.
bool DxfColourFromIndex(bool hasColour, int32_t index, double rgb[3]);

// The deepest nesting of INSERTs expanded; an INSERT beyond it is logged as not converted.
inline constexpr int32_t kDxfMaxInsertDepth = 32;

// The (value, multiplicity) entries of a SPLINE's knot values, its first and last left out: a
// value starts a new entry when it is more than tol (at least 1e-7) from the last one or that
// one's multiplicity has reached the degree.
void DxfKnotEntries(const std::vector<double>& knots, int32_t degree, double tol,
                    std::vector<Knot>& out);

// ---- Reading ----------------------------------------------------------------------------------
// Reads exactly len bytes of DXF into the part (inside an import bracket the caller opened:
// BeginImport ... FinishImport). The naming callback may be null. Never reads past len.
void DxfReadBytes(const char* data, size_t len, ImportNameCallback callback);

// The whole run: opens the file (0 when it cannot be read), the error log in the system-files
// folder when the import filter's log switch is on (logName, else "<displayName>.err"), brackets
// the import, reads, joins the ends, finishes, sums the problems up once and returns 1.
int32_t DxfImportFile(const char* path, const char* displayName, const char* logName,
                      ImportNameCallback callback);

// The DXF kind (1) of the import dispatch (registered by InstallExchangeReaders): one file by its
// full path, with the import filter as stored; true when the file was read.
bool ImportDxfKindFile(const char* path);
