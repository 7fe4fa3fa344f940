#pragma once
// The display-options toolbar's ends in the shell: its hooks, the status, progress and stop
// services it fills, its set-up at start-up and its refresh at part open and close.
void WireDisplayToolbar();
