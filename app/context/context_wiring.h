#pragma once
// Installs the shell's current-context changes: ChangeCurCS / ChangeCurWG of
// app/current_context.h run the whole change, a machine change re-creates the CAM palette and
// fits the view, and the workgroup settings window (58) and its caption window (59) answer their
// items. Hooks set already (a test's) stay as they are.
void WireCurrentContext();
