#pragma once
// The end a termination signal (SIGTERM, SIGINT) or the closing of the program's X window asks
// for. Unlike the Quit command it asks nothing: no box can be answered then, and a question
// nobody answers would keep the program running. The open part is never saved over its file:
// unsaved changes are written as a copy of the part beside it ("<name>-recovered.ekvx", or
// "-recovered-2" and on when that exists; in the user folder's "Recovered/" when the part's
// folder cannot be written), the copy is named on stderr (and in the QA log of a running
// script), the part is closed without saving, and the event loop ends.
#include <cstdint>
#include <string>

enum class RunEndCause : int32_t { kSignal = 1, kWindowClosed = 2 };

// The high-level event messages of the two requests (posted for the event loop, as the quit
// request is).
constexpr intptr_t kEndOnSignalRequest = 0x20000 | intptr_t(RunEndCause::kSignal);
constexpr intptr_t kEndOnWindowCloseRequest = 0x20000 | intptr_t(RunEndCause::kWindowClosed);
void PostRunEndRequest(RunEndCause cause);
// The cause of an end request's message; false for any other message.
bool IsRunEndRequest(intptr_t message, RunEndCause* cause);

// Keeps the changes, closes the part and answers true: the loop ends.
bool EndRunKeepingChanges(RunEndCause cause);

// Writes the open part's unsaved changes as a recovery copy; its full path, or empty when no
// copy could be written (or there was nothing to keep). The part stays open, unchanged.
std::string KeepUnsavedChanges();
// The recovery copy's name in `folder` (ending in '/') for a part file named `partName`: the
// first of "<stem>-recovered.ekvx", "<stem>-recovered-2.ekvx", ... that does not exist.
std::string RecoveryFileName(const std::string& folder, const std::string& partName);
