#pragma once
// The deletions' place in the program: the one Delete command behind the tile drag's bin and
// the process list's Cut, the geometry Cut and the comparison runs deleting through the
// geometry deletion, the workgroup deletion and walker behind app/current_context.h, and the
// picking palette's items (window 15).
// Run once at start-up, after the edit commands.
void WireDeletion();
