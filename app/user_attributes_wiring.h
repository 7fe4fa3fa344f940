#pragma once
// The user attributes in the program: the attribute manager module's notices from the part
// flows, the workgroup list, the geometry context menu and the menus, and the readers of the
// global table in the operation and grouping code. Run once before start-up.
void WireUserAttributes();
