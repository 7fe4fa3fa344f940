#pragma once
// The application clipboard: data under registered format names, held by the program itself
// (no other program shares it on this platform). It must be opened before it is read or
// written, by one owner at a time.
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
