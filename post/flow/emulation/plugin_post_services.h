#pragma once
// The plug-in API's post services that the two emulations of older post extensions (multi-part
// and five-axis output) use. The emulations were written against the plug-in API, so they keep
// its calls and result codes; each body forwards to the program's own query. Results: 0 on
// success, -1 for a missing operation or part, -3 for a field code that does not apply.
#include <cstdint>
#include <string>
#include <vector>

// ---- Operations ----
// The operation fields the emulations read, answered as the plug-in interface's field functions
// answer them for an existing operation (post/ lies below the plug-in layer, so they are read
// here from the same places). Integer codes: 1 the tool, 6 the coordinate-system number, 10 the
// mill operation kind (-2 for another machine type, -3 for a record without a kind); any other
// code -1.
int32_t EmulationOpInfoI(int16_t op, int32_t code, int32_t* out);
// Codes 12 and 13: the doubles of the information record at 49 and 57, written first; -2 when
// the operation starts (12) or ends (13) off the part or is a mill operation whose toolpath
// carries tool axes. Any other code -1 with 0.0.
int32_t EmulationOpInfoD(int16_t op, int32_t code, double* out);
int32_t EmulationNumOps();
// The operation numbers in operation-list order.
std::vector<int16_t> EmulationOpIndexList();
// The highest operation number in use, 0 without operations.
int32_t qv_GetLastOp();
// The custom name into buf (256 bytes); -1 (empty text) when the operation does not exist or
// has no custom name.
int32_t EmulationOpCustomName(int16_t op, char* buf);
int32_t EmulationOpCustomDataSize(int16_t op, int32_t* size);
// The whole raw block into dst (which holds at least its size).
int32_t EmulationOpCustomData(int16_t op, void* dst);

// ---- Part ----
// Codes: 6 1 for an inch part, 0 for metric; 12 1 when lathe operations take automatic clearance
// moves; 18 the machine's number of axes; 87 the number of work pieces that hold the part in a
// spindle, 88 their numbers (out holds as many as code 87 gives).
int32_t EmulationPartInfoI(int32_t code, int32_t* out);
// Codes: 8 the part offset Z of work piece 1 (out[0]); 21 the direction of work piece 1's first
// rotary axis (out[0..2]); non-zero when there is none.
int32_t EmulationPartInfoD(int32_t code, double* out);
// A named custom data block of the part: its size, and a copy (-1 without such a block).
int32_t EmulationPartCustomDataSize(const char* name, int32_t* size);
int32_t EmulationPartCustomDataBlock(const char* name, std::vector<uint8_t>& out);
// Transforms p (3 doubles) from coordinate system `from` into `to` in place; -2 for a coordinate
// system that does not exist.
int32_t qv_CSTransformPos(int16_t from, int16_t to, double* p);

// ---- Program and machine ----
void EmulationVersionString(std::string& out);
// The current machine's folder; -1 (empty text) when no machine is loaded.
int32_t qv_GetMachinePath(std::string& out);

// ---- Post variables of the running post ----
// A get answers 0 when the variable exists (out set), non-zero otherwise (out unchanged).
int32_t EmulationPostVarGetD(const char* name, double* out);
int32_t EmulationPostVarGetB(const char* name, bool* out);
void EmulationPostVarSetD(const char* name, double value);
void EmulationPostVarSetB(const char* name, bool value);

// ---- Operation-instance scheme ----
bool EmulationOpInstanceSchemeInstalled();
void EmulationOpInstanceSchemeIdentity(std::string& out);
