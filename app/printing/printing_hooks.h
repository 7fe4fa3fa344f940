#pragma once
// What printing asks of subsystems that answer later: empty hooks answer no.
struct PrintingHooks {
  // Solids are shown in the geometry window (the solid print setting then chooses the copy mode).
  bool (*solidsShown)() = nullptr;
  // The machine-simulation window control draws the page into the device context itself;
  // true when it did (nonBlack: the copy mode is not 0).
  bool (*drawMachineSimulation)(void* deviceContext, bool nonBlack) = nullptr;
};
void SetPrintingHooks(const PrintingHooks& hooks);
