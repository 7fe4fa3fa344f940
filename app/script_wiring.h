#pragma once
// The shell's side of the script player: its shell hooks, the event loop's scripted events, the
// script menu's Open and Stop, the start-up steps that prepare and start a script, redo all's
// menu command, tile command and status, and the end of a headless run whose script stopped
// early (exit code 4). Run once before start-up.
void WireScriptPlayer();
