#pragma once
// The CS creation dialogs' place in the program: the tour's CS tools steps open them.
void WireCSDialogs();
