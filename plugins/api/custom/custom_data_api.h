#pragma once
// Custom data for plug-ins that define their own operations and processes: the plain block and
// the keyed store of named blocks of each operation and process, their custom names, fields of
// a block described once per custom name, the custom data of the items of a process group and
// the part's named blocks. Operations 1 to 16,000 and processes 1 to 99 exist while their status
// is not 0; every function gives -1 for one that does not. The copying functions copy what the
// matching size function reports; a null buffer is refused. Declared for plug-ins in
// plugins/api/qv_plugin.h.
#include <cstdint>

extern "C" {
// ---- Operations ------------------------------------------------------------------------------
int32_t qv_GetOpCustomDataSize(int32_t op, int32_t* size);
int32_t qv_GetOpCustomData(int32_t op, void* buffer);
// With a name: that entry's length (0 when absent); without: the stored form's length.
int32_t qv_GetOpCustomDataSizeEx(int32_t op, const char* name, int32_t* size);
int32_t qv_GetOpCustomDataEx(int32_t op, const char* name, void* buffer);
// -2 without a block or when the operation's custom name describes no such field.
int32_t qv_GetOpCustomDataField(int32_t op, const char* field, void* buffer);
int32_t qv_GetOpCustomDataFieldSize(int32_t op, const char* field, int32_t* size);
// -2 when the entry is absent or empty or its name describes no such field.
int32_t qv_GetOpCustomStreamDataField(int32_t op, const char* entry, const char* field, void* buffer);
int32_t qv_GetOpCustomStreamDataFieldSize(const char* entry, const char* field, int32_t* size);
int32_t qv_GetOpCustomName(int32_t op, char* name256);
// Length 0 removes the block; a negative length is refused.
int32_t qv_SetOpCustomData(int32_t op, int32_t length, const void* data);
// With a name: length 0 or less removes the entry, else it is set. Without: 0 removes the whole
// store, a positive length replaces it by the raw bytes, a negative one changes nothing.
int32_t qv_SetOpCustomDataEx(int32_t op, const char* name, int32_t length, const void* data);
int32_t qv_SetOpCustomDataField(int32_t op, const char* field, const void* data);
int32_t qv_SetOpCustomStreamDataField(int32_t op, const char* entry, const char* field, const void* data);
int32_t qv_SetOpCustomName(int32_t op, const char* name);

// ---- Processes (as their operation twins; the field size needs no block) --------------------
int32_t qv_GetProcessCustomDataSize(int32_t n, int32_t* size);
int32_t qv_GetProcessCustomData(int32_t n, void* buffer);
int32_t qv_GetProcessCustomDataSizeEx(int32_t n, const char* name, int32_t* size);
int32_t qv_GetProcessCustomDataEx(int32_t n, const char* name, void* buffer);
int32_t qv_GetProcessCustomDataField(int32_t n, const char* field, void* buffer);
int32_t qv_GetProcessCustomDataFieldSize(int32_t n, const char* field, int32_t* size);
int32_t qv_GetProcessCustomStreamDataField(int32_t n, const char* entry, const char* field, void* buffer);
int32_t qv_GetProcessCustomStreamDataFieldSize(const char* entry, const char* field, int32_t* size);
int32_t qv_GetProcessCustomName(int32_t n, char* name256);
int32_t qv_SetProcessCustomData(int32_t n, int32_t length, const void* data);
int32_t qv_SetProcessCustomDataEx(int32_t n, const char* name, int32_t length, const void* data);
int32_t qv_SetProcessCustomDataField(int32_t n, const char* field, const void* data);
int32_t qv_SetProcessCustomStreamDataField(int32_t n, const char* entry, const char* field, const void* data);
int32_t qv_SetProcessCustomName(int32_t n, const char* name);

// ---- Items of process groups ------------------------------------------------------------------
// -1 without a part, -2 without the group, -3 for an item outside 0 .. items - 1.
int32_t qv_GetPGroupCustomDataSize(int32_t group, int32_t item, int32_t* size);
// -4 when the item has data the group's 'pcst' does not hold.
int32_t qv_GetPGroupCustomData(int32_t group, int32_t item, void* buffer);
int32_t qv_GetPGroupCustomName(int32_t group, int32_t item, char* name256);
// Replaces the item's bytes in the group's 'pcst'; the later items' offsets follow.
int32_t qv_SetPGroupCustomData(int32_t group, int32_t item, int32_t length, const void* data);
int32_t qv_SetPGroupCustomName(int32_t group, int32_t item, const char* name);

// ---- The part --------------------------------------------------------------------------------
// -1 without a part (size 0).
int32_t qv_GetPartCustomDataSize(const char* name, int32_t* size);
int32_t qv_GetPartCustomData(const char* name, void* buffer);
int32_t qv_SetPartCustomData(const char* name, int32_t length, const void* data);
// Registers the fields of a custom name once: -1 for an empty name, one above 255 characters or
// one that already has fields.
int32_t qv_SetCustomDataDesc(const char* name, int32_t count, const char* const* fields,
                             const int32_t* sizes, const int32_t* offsets, const int32_t* lengths);
}
