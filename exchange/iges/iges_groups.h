#pragma once
// The IGES groups (402 associativity instances of forms 1, 7 and 16): their members are imported
// again through the dispatcher, as group members, each from the transforms of the group.
#include <cstdint>
#include <vector>

// The member pointers of the group at the current Parameter line; false, with the entity
// failed, when the count or a pointer does not fit the file.
bool IgesReadGroupMembers(int16_t form, std::vector<int32_t>& members);

// A coordinate system carried by one sender's 402 forms 14 and 15: three axis lines and an
// optional name property (406 form 15) become a part coordinate system. A group of any other
// shape makes none; never a failure.
struct IgesDirRecord;
bool IgesReadTarvexCS(const IgesDirRecord& group);

// Registers the reader of type 402 with the dispatcher.
void RegisterIgesGroupReaders();
