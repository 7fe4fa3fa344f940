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
int32_t qv_Log_WriteError(const char* text);  // "Error: " + text; counts one error
// "\n", 70 hyphens, the text (never used as a format), "\n", 70 hyphens, "\n".
int32_t qv_Log_WriteHeader(const char* text);
int32_t qv_Log_InitStats();                  // resets the run's statistics (error count 0)

// Errors written since the last qv_Log_InitStats.
int32_t qv_Log_GetErrorCount();
// The log's full name as it is now (prefix and file name).
const char* qv_Log_GetFullPath();
