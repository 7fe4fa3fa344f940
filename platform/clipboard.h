#pragma once
// The application clipboard: data under registered format names, held by the program itself
// (no other program shares it on this platform). It must be opened before it is read or
// written, by one owner at a time.
#include "platform/types.h"

#include <cstdint>
#include <string>
#include <vector>

// A format number for the name, the same number for the same name on every call (from 0xC000).
uint32_t RegisterClipboardFormat(const char* name);
bool OpenClipboard();  // false while it is open already
bool CloseClipboard();
bool EmptyClipboard();  // only while open
// Only while open; replaces the format's data.
bool SetClipboardData(uint32_t format, const void* data, size_t size);
// Only while open; false when the format has no data.
bool GetClipboardData(uint32_t format, std::vector<uint8_t>& out);
bool IsClipboardFormatAvailable(uint32_t format);
void ResetClipboard();  // tests and a new run

// Private formats by name. Put registers the name and puts a copy of the bytes on the open
// clipboard (false when it is not open). Get copies at most byteCount bytes of the named block
// into dst and returns how many it copied: 0, dst untouched, when the format is absent.
// GetInto resizes the handle to the whole block and copies it in; the handle is unchanged (and
// the answer false) when the format is absent.
bool PutPrivateClipboard(const void* data, const char* format, size_t byteCount);
size_t GetPrivateClipboard(void* dst, const char* format, size_t byteCount);
bool GetPrivateClipboardInto(Handle handle, const char* format);
