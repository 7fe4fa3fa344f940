#pragma once
// The machine's answers to the tool frames: tool positions, the work pieces a turret group
// reaches and the matrices between them, added to the machine-definition hooks in force.
void InstallToolFrameSeam();
