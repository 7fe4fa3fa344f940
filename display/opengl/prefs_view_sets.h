#pragma once
// The view-set requests of our preferences module: the records of the viewports stored in the
// part's custom data (8199 stores, 8200 loads, by selector) and the user-defined view sets
// kept in the settings store by identifier (8203 stores, 8204 loads).
//
// Stored records are outside input: one whose size is not its selector's record size, or a
// view set whose version and size fields are not 1 and 32,951, loads as absent and the
// caller's record stays as it was.
#include <cstddef>
#include <cstdint>

inline constexpr size_t kViewSetIdBlockSize = 262;
inline constexpr size_t kViewSetRecordSize = 32951;
inline constexpr const char* kViewSetStoreKey = "Software\\Marsk\\Korvanex\\ViewSets";

// The custom data key of a selector (0, 1 to 4, 21 to 24); null for any other.
const char* ViewSetCustomDataKey(int32_t selector);
// The nine keys in the order a clear removes them.
extern const char* const kViewSetCustomDataKeys[9];

// Handles 8199, 8200, 8203 and 8204; true when the message was one of them (*result its answer).
bool PrefsModuleViewSetMessage(int32_t message, int64_t argument, void* data, int64_t* result);
