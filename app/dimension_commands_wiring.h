#pragma once
// The annotation palette's dimension tools (items 2 to 10) run the dimension commands.
void WireDimensionCommands();
