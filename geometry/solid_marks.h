#pragma once
// Whether a solid is marked as a fixture for machining: a body entry of the current selection
// with fixture marks only, or a fixture solid of the current work piece. The solids layer
// answers it (SetHasMarkedSolidProc); without it nothing is marked.
bool HasMarkedSolid();
// Installs the answer; null restores "nothing is marked". Returns the one replaced.
using HasMarkedSolidProc = bool (*)();
HasMarkedSolidProc SetHasMarkedSolidProc(HasMarkedSolidProc proc);
