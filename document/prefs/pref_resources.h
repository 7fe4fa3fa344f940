#pragma once
// The find-or-make rule the preference records of the user defaults file share.
#include <cstdint>
#include <vector>

#include "platform/types.h"

// The record (type, id) of the user defaults file when it is exactly defaults.size() bytes; one
// of another size is removed from the file and freed; a missing or removed one is added anew
// from `defaults` under `name`. Null when no user defaults file is open or the add failed.
Handle FindOrMakeUserRecord(ResType type, int16_t id, const std::vector<uint8_t>& defaults,
                            const char* name);
// A block of these bytes (null when memory runs out).
Handle BytesToHandle(const std::vector<uint8_t>& bytes);
