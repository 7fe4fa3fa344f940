#pragma once
#include <string>

// File command 13 (Page Setup), menus 19 (print) and 20 (text listings) and the posting
// dialog's Print button reach the print commands (app/printing/print_commands.h).
void WirePrinting();
// The posting dialog's Print button (PostBridgeHooks::printOutputFile): the NC file of the run.
void PrintPostedNCFile(const std::string& path);
// The geometry window shows solids: the display toolbar's solid switches (items 6 and 7) are on
// and the current solid group has a live solid that is not stashed. Printing the window then
// takes its copy mode from the solid print setting.
bool AreSolidsShown();
