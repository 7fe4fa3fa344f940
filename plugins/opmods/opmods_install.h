#pragma once
// Fills the hooks through which the layers below reach the operation-modifier manager: the
// operation tile menu's item, the process group queue's run, and the end of an edit when the
// current process changes. The program's start-up calls it; so do the tests of those paths.
void InstallOpModifierHooks();
