#pragma once
// The IGES entities that collect or place others: groups (402 forms 1, 7 and 16), composite
// curves (102), subfigure definitions (308, 320) and their instances (408, 420). Members are
// imported again through the dispatcher, each from the transforms of the collecting entity; an
// instance places its definition scaled, then moved. A member that leads back to an entry on
// the current path fails in the dispatcher and the reading goes on.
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

// Registers the readers of types 102, 308, 320, 402, 408 and 420 with the dispatcher.
void RegisterIgesGroupReaders();
