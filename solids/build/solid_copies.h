#pragma once
// Copies of solids, freed slots, cleared histories and the purge of solids nobody needs. A
// solid that an operation consumed stays dormant (status 3) with its body, because the history
// of the solids made from it may name it; the purge frees every solid that is neither live nor
// reached from a live solid through the operand links, unless a step of the undo history can
// still give it back.
#include <cstdint>

#include "solids/bi/body_interface.h"
#include "solids/table/solid_records.h"

// What these operations reach of later windows; empty hooks do nothing.
struct SolidCopyHooks {
  // Closes the body properties window when it shows the body.
  void (*closePropertiesOf)(CBiId body) = nullptr;
  // The body history window follows the selection (with 1: shown again for the first live
  // selected solid when open).
  void (*followSelectionInHistory)(int32_t flag) = nullptr;
  // A new copy belongs to no user feature: the features are taken off it (its body, faces and
  // edges); the copied attribute list keeps the other user attributes.
  void (*leaveFeatures)(int32_t solid) = nullptr;
};
void SetSolidCopyHooks(const SolidCopyHooks& hooks);
const SolidCopyHooks& GetSolidCopyHooks();

// A new solid with a copy of the source's body, named and commented like the source, with a
// copy of its attribute set, recorded as a copy (kind 14) of it. 0 when the modeller refuses.
// The flag is kept for callers that pass one; this table needs none.
int32_t SolidCopy(const SolidRec& source, int32_t flag);
// The id of a copy of the source's body; no solid is added. 0 on failure.
CBiId SolidJustCopy(const SolidRec& source);
// Releases the ties of a body that is about to go (the properties window).
void SolidDelete(CBiId body);
// Frees a slot (status 1) and its info entry; with destroy, the body too. lowestFree is the
// caller's.
void FreeSolidSlot(int32_t solid, bool destroy);
// solid -1: every listed solid. Asks first (entry 5 of string list 58) unless noAsk; a "no"
// changes nothing.
void ClearSolidHistory(int32_t solid, bool noAsk);
// Frees every solid (and destroys its body) that no live solid's history reaches and that no
// solid table held by the undo history names; the solids such a table names count as live
// roots, so an undo or redo after a save finds every body it gives back.
void PurgeOrphanSolids();
// Whether the history of a solid of this kind names input solids.
bool SolidKindHasInputs(int32_t kind);

// Registers the part-save step "PurgeDeletedSolids".
void InstallSolidCopies();
