#pragma once
// The workgroup list (window 52) and the CS list (window 57) wired into the shell: opened where
// the shell creates its list dialogs, refreshed and told of the current row by the workgroup and
// CS services, and calling the shell's change of current workgroup or CS and its deletions.
void WireCSWGListDialogs();
