#pragma once
// The expanded-operation set of a posting run: a private copy of the operation table (list and
// data handles, tile flags, table state, part-changed flag) that posting swaps in while it
// iterates, so the operations split for posting never reach the document. Without either
// expansion option there is no copy: the postable list names every operation for itself.
#include <cstdint>

// What the layers above provide: the postable list of the flow iterators (every operation for
// itself), its clearing, and the split of operations into pieces for posting, run on the
// swapped-in copy (full form or not).
struct ExpandedOpHooks {
  void (*buildPostableList)() = nullptr;
  void (*clearPostableList)() = nullptr;
  void (*expandForPosting)(bool fullForm) = nullptr;
};
void SetExpandedOpHooks(const ExpandedOpHooks& hooks);
const ExpandedOpHooks& GetExpandedOpHooks();

// The posting run's two expansion options; false until the run provides them. Tests switch them
// through the override (null restores the run's answer).
bool PostExpandOptionA();
bool PostExpandOptionB();
void SetPostExpandOptionsOverride(const bool* a, const bool* b);

// Builds the postable list; with an expansion option, also a fresh set (any old one killed),
// whose operations are expanded in it while it is swapped in.
void CreateExpOps();
// in 1 swaps the set in (the last undo kind saved and set to 0), 0 swaps it out (the kind
// restored). Nothing without a set or when it already stands that way.
void SwapExpOps(int32_t in);
// Frees the set's own slots (those no document operation uses), then drops the set.
void KillExpOps();

bool HasExpOpSet();
bool ExpOpsSwappedIn();
