#pragma once
// The stock-edge tests of the pass builders. They belong to the stock edge stage; until it lands
// each gives its neutral answer (see docs/pending.md).
#include <cstdint>

class trPockShapes;

// A closed first-ring pass needs its exit written at its start. Now: false.
bool NeedsExitAtStart(int32_t region, trPockShapes& set);
