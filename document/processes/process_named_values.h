#pragma once
// Single named values of a process's custom data and of its named streams, typed by the size
// their description gives (4 bytes an int32 or a flag, 8 a double), the notices around writing
// one, and small questions other parts ask of a process.
#include <cstdint>
#include <string>
#include <vector>

// The 4-byte value of name in data, described by the description registered as descriptor.
// False (out untouched) when the description lacks the name, its size is not 4 or it does not
// lie inside data.
bool GetNamedInt(const char* descriptor, const std::vector<uint8_t>& data, const char* name,
                 int32_t* out);
bool GetNamedBool(const char* descriptor, const std::vector<uint8_t>& data, const char* name);
// The same over the process's plain custom data, described by its custom type's name; false
// for a process without a custom type.
bool GetProcessNamedBool(int16_t n, const char* name);

// A field of one named stream of the process: only when the process has the stream (size not 0)
// and the stream's description gives the field 4 (Int) or 8 (Double) bytes.
bool IsProcessStreamInt(int16_t n, const char* stream, const char* field);
bool IsProcessStreamDouble(int16_t n, const char* stream, const char* field);
bool GetProcessStreamInt(int16_t n, const char* stream, const char* field, int32_t* out);
bool GetProcessStreamDouble(int16_t n, const char* stream, const char* field, double* out);
bool SetProcessStreamInt(int16_t n, const char* stream, const char* field, int32_t v);
bool SetProcessStreamDouble(int16_t n, const char* stream, const char* field, double v);
int32_t CountProcessNamedStreams(int16_t n);

// Event 19 (before) or 20 (after) with (n, field) to the callbacks of the process's custom type;
// their answer, 0 when none answered.
int32_t NotifyProcessDataField(int16_t n, int32_t field, bool before);
// False when the process has no plain custom data; else the process is reported changed.
bool NotifyProcessCustomDataChanged(int16_t n);

// False for n ≤ 0 and for a lathe utility process whose custom data allows no tool.
bool ProcessMayHaveTool(int16_t n);
// The macro name of the process's custom drill cycle; empty when there is none.
std::string GetProcessDrillMacroName(int16_t n);
void SetProcessDrillMacroNameHook(bool (*hook)(int16_t n, std::string* name));
// The hole recognition module is loaded and a hole feature is selected.
bool SelectionHasHoleFeature();
// The current process is a mill process and SelectionHasHoleFeature.
bool CurrentMillProcessHasHole();
