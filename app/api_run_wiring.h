#pragma once
// The shell's ends of plug-in calls that lie below it: a plug-in's tool deletion (the tool's tile
// redrawn, the current tool taken from the tool selection again, the CAM palette's items brought
// up to date) and the removal of a plug-in's main-window message hooks.
void WireApiToolDeletion();
void WireApiAppClearers();
