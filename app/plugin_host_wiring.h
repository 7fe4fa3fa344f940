#pragma once
// The plug-in host in the program: its start-up and shutdown steps, the start-up macro, the
// look-ups other layers make of loaded plug-ins, and the exports plug-ins call back through.
// Run once before start-up (from the program's entry).
void WirePlugInHost();
