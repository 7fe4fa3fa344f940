#pragma once
// The chain markers of the geometry window wired to the shell: the start-up initialisers, the
// geometry window's marker drawing, and the process, selection and palette code that asks
// whether markers apply and rebuilds them.
void WireChainMarkers();
