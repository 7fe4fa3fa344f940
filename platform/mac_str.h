#pragma once
// Text of the system's character set into the toolbox's and back. The program and its plug-ins
// share one code page (platform/codepage.h), so both are copies; callers still pass their texts
// through them so that the places that cross stay marked.
#include <cstddef>

// Copies at most size - 1 bytes and a NUL; nothing for a null or empty buffer.
void GetMacStr(const char* text, char* out, size_t size);
void GetSysStr(const char* text, char* out, size_t size);
