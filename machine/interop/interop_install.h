#pragma once
// Fills the inter-operation services that the machine and the program iterator can answer now:
// the machine's flow count, rotary head and lathe part, the work piece's axis sense, and per
// flow its current and next operation instances, its depth-cut, pattern and repeat counters and
// its interpolation sets, its wrap value, rotary branch flag and saved wrap angle, and the
// iterator's event flag; and the CS the utility tools take their operation's toolpath in (the
// operation's first program CS). The rest keeps its neutral answer.
void InstallInterOpMachineServices();
