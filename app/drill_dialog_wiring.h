#pragma once
// The drilling process dialog joined to the program: the builder of mill process kind 0, the
// custom drill cycles' plug-in interface, the hole feature tab's answers and the main tab's
// point-derived hole items (the diameter at the top and the full-diameter Z) handed to the
// drilling tab's level routines, and the item hits of the lathe drilling, threading and roughing
// options windows. Run once before start-up, after the feature tab's wiring.
void WireDrillDialog();
