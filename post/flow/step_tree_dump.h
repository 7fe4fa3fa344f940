#pragma once
// The post kinematic tree at a stepper state, for the tree debug dialog.
#include <cstdint>
#include <string>

namespace Post {
class TreeDebugDialog;
}

// The dialog model of the tree at state n, titled "Op %d, State %s" with the state's operation
// number and position kind name; the node information of its root goes to the log. The window
// that shows the model comes with the dialog toolkit: until then nothing is shown.
void DumpStepTree(int32_t n);
// The title DumpStepTree gives the dialog for state n.
std::string StepTreeTitle(int32_t n);
