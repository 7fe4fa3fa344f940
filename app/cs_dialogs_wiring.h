#pragma once
// The CS creation dialogs' place in the program: the tour's CS tools steps open them, and a
// change of the current CS refreshes the CS palette's and the dialogs' enabling; the actions
// palette's items 8 and 9 pop up the workgroups and the CSs.
void WireCSDialogs();
