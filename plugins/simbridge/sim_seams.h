#pragma once
// Connects the display's and the document's places that ask the machine simulation to the
// bridge's forwarders. Called once at start-up, after the shell filled its own members of the
// same hook records (each record is read, completed and put back).
void InstallSimBridgeSeams();
