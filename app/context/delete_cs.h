#pragma once
// Deleting the current coordinate system, and moving or deleting everything that uses a
// coordinate system before it goes: operations (through their CS and their effective CS),
// the points, lines, circles and curves of every workgroup made in it, and solids.
//
// A system is deleted only when nothing refers to it any more. The users are counted from the
// references themselves, never from a stored counter alone: when some are left after the move
// or the deletion, the alert "Bad CS use count" is given and the system stays, so that no
// operation, entity or solid is left holding the number of a system that is gone.
#include <cstdint>
#include <string>

struct CSUsers {
  bool operations = false;
  bool geometry = false;
  bool solids = false;
};

// The CS that takes over the users of cs: for a lathe CS a turning CS of the same work piece
// with the same three axes; otherwise the first valid CS of the list other than cs; 0 when none.
int16_t GetReplacementCS(int16_t cs);
// Which kinds of users cs has, from its use count.
CSUsers GetCSUsers(int16_t cs);
// Both walk every reference, whatever the stored counter says, and then count the users again.
// The users of oldCS move to newCS (undo kind 6 first, then kind 10 per workgroup touched).
// False, after the alert, when users of oldCS are left.
bool MoveCSUsers(int16_t oldCS, int16_t newCS);
// The users of cs are deleted: operations, entities, and active solids marked deleted with
// both their CS fields 1 (undo kind 5 first, kind 10 before the geometry and solids).
// False, after the alert, when users of cs are left.
bool DeleteCSUsers(int16_t cs);
// The question asked before deleting a CS with users (text 4 of list 14 is its title).
std::string CSDeletionQuestion(int16_t cs, const CSUsers& users);
// Deletes the current CS. Unless silent: nothing for a CS that may not be modified, and a CS
// with users asks whether to move them (Yes) or delete them (No); Cancel changes nothing.
// Silent: users are moved.
void DeleteCurrentCS(bool silent);
