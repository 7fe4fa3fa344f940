#pragma once
// Gives the plug-ins' operation creators and deletion the shell windows they refresh, and the
// application calls the shell's event dispatch.
void WireApiOpCreation();
