#pragma once
// Ties the hole feature tables to the layers below them at start-up: the geometry database's
// hole services and deletions, the part's open, save and close steps, the undo snapshot of
// geometry changes and the solid table's reload of a solid's hole features.
#include <cstdint>
#include <vector>

void InstallHoleFeatureTables();

// The undo snapshot's bytes: the selected hole features, then the hole data block.
void CaptureHoleSnapshot(std::vector<uint8_t>& out);
void SwapHoleSnapshot(std::vector<uint8_t>& held);
