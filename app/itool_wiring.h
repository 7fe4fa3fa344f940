#pragma once
// The intermediate-tooling module's start-up step: the program asks a loaded module to launch.
void WireIntermediateTooling();
