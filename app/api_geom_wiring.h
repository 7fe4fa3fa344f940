#pragma once
// Fills the hooks through which the plug-in exports for coordinate systems, workgroups and the
// geometry window reach the shell's labels and windows.
void WireApiGeom();
