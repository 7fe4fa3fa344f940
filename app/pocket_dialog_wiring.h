#pragma once
// The pocket process dialog's tab set in the shell: the tab group's dispatch for pocket
// processes and the shell's refreshes the tab set calls when it opens. Run once before start-up.
void WirePocketDialog();
