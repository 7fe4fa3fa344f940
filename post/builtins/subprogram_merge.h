#pragma once
// Gathering the subprogram files of a run into per-flow NC files in the fixed order of their
// keys (command 726), the keys and switches that steer it, and the commands that write one
// thing at once: the motion code of the current move, a marker byte, an axis label, the tool
// number, a feed value taken over, a feature load.
#include <cstdint>
#include <string>

// Command 726: the subprogram files opened since the last merge, sorted stably by file number,
// order key, sync index, time and opening index, each appended to its target (the main file
// for file number 1, else the main name with "-Flow" and the number); then every output file is
// closed. Without subprogram files nothing happens.
void C_MergeSubprogramFiles();
// The target file name of a file number.
std::string SubprogramTargetName(int32_t fileNumber);

// Commands 725 and 782: an integer literal or the name of a post variable; 0 changes nothing.
void C_SetOutputFlowLiteral();
void C_SetSubprogramFileNumber();

// Adds the rows of commands 708, 709, 725, 726, 731, 778, 779, 782, 902 to 906, 913, 926, 946.
void RegisterSubprogramMergeBuiltins();
