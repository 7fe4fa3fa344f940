#pragma once
// The two program-wide registries of custom operation and process types: the event callbacks a
// plug-in registers under its type name, and the layouts of the custom data blocks of its
// records. Both start empty, are never saved and are used on the main thread only.
#include <cstdint>
#include <string>
#include <vector>

// A custom type's event callback: a is the operation or process number, b the event's second
// value; the result is the event's answer.
using CustomOpEventProc = int32_t (*)(int32_t a, int64_t b);

namespace CustomOpEventCallbacks {
constexpr int32_t kEvents = 41;  // events 0 to 40
// False for a name of 256 characters or more, an event outside 0..40 or a slot already set
// (the first registration keeps the slot).
bool Register(const char* name, int32_t event, CustomOpEventProc proc);
// Empties the slot; a name left without any set slot loses its entry.
void Clear(const char* name, int32_t event);
CustomOpEventProc Get(const char* name, int32_t event);
// *result is 0 first; false when there is no callback. Otherwise calls it with the in-message
// loop flag raised and stores its answer.
bool Invoke(const char* name, int32_t event, int32_t a, int64_t b, int32_t* result);
bool IsUnregistered(const char* name);
void Erase(const char* name);
void ClearAll();
// Raised while the post program calls a callback (its custom-operation text event), so the
// plug-in can tell that call from the user's.
bool CalledFromPost();
void SetCalledFromPost(bool on);
}  // namespace CustomOpEventCallbacks

// The plug-in interface's registration: 0 when registered, -1 when the registry refused it.
extern "C" int32_t qv_SetCustomOpEventCallBack(const char* name, int32_t event, CustomOpEventProc proc);

struct CustomDataField {
  std::string name;
  int32_t type = 0;  // the plug-in's own code, not interpreted here
  int32_t offset = 0;
  int32_t length = 0;
};

namespace CustomDataDescriptors {
// False for an empty name, one of 256 characters or more, or a descriptor that already has
// fields (the first definition stays). Count 0 makes an empty entry a later call may fill.
bool Set(const char* name, int32_t count, const char* const* names, const int32_t* types,
         const int32_t* offsets, const int32_t* lengths);
void Clear(const char* name);
// The field of a registered descriptor, its name matched without regard to case (first match);
// false when either is unknown.
bool FindField(const char* descriptor, const char* field, CustomDataField* out);
// Copy the field's length bytes out of / into block + offset. The block's size is not known
// here: callers that have one check the field against it first.
bool ReadField(const char* descriptor, const char* field, const uint8_t* block, void* dst);
bool WriteField(const char* descriptor, const char* field, uint8_t* block, const void* src);
bool GetFieldInfo(const char* descriptor, const char* field, int32_t* type, int32_t* offset,
                  int32_t* length);
// -1 (count 0) when not registered.
int32_t FieldCount(const char* descriptor, int32_t* count);
// -1 not registered, -2 index outside, else 0; hasLength is 1 when the length is not 0.
int32_t FieldAt(const char* descriptor, int32_t index, std::string* name, int32_t* type,
                int32_t* offset, int32_t* hasLength);
std::vector<std::string> Names();
void ClearAll();
}  // namespace CustomDataDescriptors
