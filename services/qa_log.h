#pragma once
// The QA log: a plain-text log of a test or script run ("QA_Log.txt" by default). Every write
// opens the file, appends and closes it again, so the file is complete after every call.
// The full name is the folder prefix followed directly by the file name, so a folder prefix
// ends with "/"; an empty prefix means the current folder.
#include <cstdint>

// Stores the folder prefix (at most 1,023 characters) and checks that the log can be opened
// there. A bad path empties the prefix, logs the problem as an error in the current folder's
// log and returns -1; 0 otherwise.
int32_t qv_Log_FilePath(const char* path);
int32_t qv_Log_FileName(const char* name);   // at most 259 characters are kept
int32_t qv_Log_ClearFile();                  // empties the log file
int32_t qv_Log_Write(const char* text);      // the text and a line end
void qv_Log_Append(const char* text);        // the text as it stands (its own line ends)
int32_t qv_Log_WriteError(const char* text);  // "Error: " + text; counts one error
// "\n", 70 hyphens, the text (never used as a format), "\n", 70 hyphens, "\n".
int32_t qv_Log_WriteHeader(const char* text);
// Resets the run's statistics: the start time becomes now; the error count, the geometry totals
// and the counts-dumped flag go to 0.
int32_t qv_Log_InitStats();
// Appends the time since the last reset, the error count and, when counts were dumped since,
// the totals line. The counts themselves are dumped where the geometry and the solids are seen
// (qv_Log_DumpGeomCounts, plugins/api/qa_log_counts.h).
int32_t qv_Log_WriteStats();

// One dump's counts, added to the run's totals; sets the counts-dumped flag.
struct QaLogGeomCounts {
  int32_t workgroups = 0;  // workgroups holding at least one entity
  int32_t points = 0, lines = 0, circles = 0, curves = 0, solids = 0, sheets = 0;
};
void qv_Log_AddGeomTotals(const QaLogGeomCounts& counts);
QaLogGeomCounts qv_Log_GetGeomTotals();
bool qv_Log_CountsDumped();

// The script error file is the QA log's error line: "Error: " + text, one error counted.
void WriteToScriptErrFile(const char* text);

// Errors written since the last qv_Log_InitStats.
int32_t qv_Log_GetErrorCount();
// The log's full name as it is now (prefix and file name).
const char* qv_Log_GetFullPath();
