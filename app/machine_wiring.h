#pragma once
// The shell's side of the machine-simulation module: its start-up reflection call and its
// unloading at shutdown, registered as start-up and shutdown steps. Run once before start-up.
void WireMachineModule();
