#pragma once
// Gives the plug-ins' operation creators and deletion the shell windows they refresh.
void WireApiOpCreation();
