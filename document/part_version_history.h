#pragma once
// The part's version history: resource 'pVER' 0 of the part's resources, an array of signed
// 32-bit little-endian part versions, oldest first, with no header (entries = size / 4; bytes
// after the last whole entry are ignored). The program only appends to it.
#include "platform/types.h"

// True when the current resource file's 'pVER' 0 has at least one whole entry and its last
// entry is `version`.
bool IsLastPartVersion(int32_t version);
// Appends `version` to the current resource file's 'pVER' 0 (created when missing) and marks it
// changed. A trailing partial entry is overwritten. noErr, or the memory or resource error; on
// an error the history is as it was.
OSErr AppendPartVersionRes(int32_t version);
// In `resFile` (current for the call only): appends `version` unless it is already the last
// entry. noErr when recorded or already last; resFNotFound when the file cannot be made current.
OSErr RecordPartVersion(int32_t version, int16_t resFile);
