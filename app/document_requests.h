#pragma once
// Document requests that reach the program from outside (the command line now; dropped files
// and the shell's open requests with the event loop). Requests that arrive before start-up has
// ended are stored, a later one replacing an earlier one, and carried out once at its end.
//
// For now only part files (".kvx", ".ekvx") are recognised; the event loop's work completes
// the other kinds (file packages, machine definitions, geometry imports).
#include <cstdint>
#include <string>

enum : int32_t {
  kDocRequestArgument = 1,  // the command-line argument or a dropped file
  kDocRequestOpen = 2,      // the shell's open
  kDocRequestPrint = 3,     // the shell's print and print-to: refused
  kDocRequestPrintTo = 4,
};

// True when the request was taken (stored, carried out, or dropped because an open runs);
// false for print requests and for a path without an extension.
bool OpenDocument(int32_t kind, const char* path);
// Removes one leading double quote and a closing one at the very end, then OpenDocument.
bool OpenDocumentArgument(int32_t kind, const char* path);
// End of start-up: requests are carried out from now on; the stored one first.
void ProcessDeferredDocumentRequest();

// True until ProcessDeferredDocumentRequest ran.
bool IsDocumentRequestDeferred();
bool IsOpenInProgress();
void SetOpenInProgress(bool inProgress);
// The stored request (kind 0: none).
int32_t GetPendingDocumentKind();
const std::string& GetPendingDocumentPath();
void ResetDocumentRequests();  // back to the deferred phase with nothing stored (tests)
