#pragma once
// The one Delete command of every list: the Delete key, the list command palette's delete button,
// the cut commands and the plug-in API all call DeleteSelected, which deletes what is selected in
// the current front work window (gFrontWorkWindow, app/globals.h; 374 when none).
//
// For now only the geometry branch deletes: the selected entities of the current workgroup, as one
// undoable step (an undo state of kind 10 first), their connections to the rest cleared, the
// selection emptied and the geometry window redrawn. The list windows' branches (tools 4,
// processes 5, operations 3 and the synchronisation chart 201, the machining calculator 23, the
// workgroup list 52, the CS list 57) delete nothing yet: see docs/pending.md.
#include <cstdint>

// confirm: ask before deleting where a branch asks (the key and the palette button pass 1).
// Answers 0 (the command's answer carries no meaning).
int16_t DeleteSelected(int16_t confirm = 1);
