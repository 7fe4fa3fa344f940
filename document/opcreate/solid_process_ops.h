#pragma once
// The creation of the selected processes of a surfacing process list (list class 10), so far
// for processes of plug-in types only: each selected process is offered to the plug-ins, and its
// custom type decides whether the run makes its one operation. The new operations are then
// announced to the plug-ins (operation event 9).
#include <cstdint>
#include <vector>

// The class-10 creator: newOps (emptied first) receives the operations made, in process order.
void CreateSolidProcessOps(std::vector<int16_t>& newOps);
// One list of processes, in order: operation event 8 to every plug-in and to the empty type
// name, then the custom type's event 8 with the process; an answer of 1 makes one operation with
// NewOpFromProcess, whose slot is added, which is shown in the operation lists and for which the
// type hears event 37 with the process. Processes without a custom type make nothing yet.
void CreateOpsForProcessList(const std::vector<int16_t>& processes, std::vector<int16_t>& slots);
// Registers CreateSolidProcessOps for list class 10.
void InstallSolidProcessOpCreator();
