#pragma once
// The IGES groups (402 associativity instances of forms 1, 7 and 16): their members are imported
// again through the dispatcher, as group members, each from the transforms of the group.
#include <cstdint>
#include <vector>

// The member pointers of the group at the current Parameter line; false, with the entity
// failed, when the count or a pointer does not fit the file.
bool IgesReadGroupMembers(int16_t form, std::vector<int32_t>& members);

// Registers the reader of type 402 with the dispatcher.
void RegisterIgesGroupReaders();
