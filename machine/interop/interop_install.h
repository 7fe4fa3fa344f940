#pragma once
// Fills the inter-operation services that the machine and the program iterator can answer now:
// the machine's flow count, rotary head and lathe part, the work piece's axis sense, and per
// flow its current and next operation instances, its depth-cut, pattern and repeat counters and
// its interpolation sets. The rest keeps its neutral answer until the iterator's replay lands.
void InstallInterOpMachineServices();
