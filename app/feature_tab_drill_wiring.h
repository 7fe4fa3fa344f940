#pragma once
// The drilling feature tab's hole items (window 136) shown and stored by the drilling tab's level
// routines. Run once before start-up.
void WireFeatureTabDrillItems();
