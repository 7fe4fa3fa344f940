#pragma once
// The machine-simulation bridge at start-up: what it asks of the shell, and its seams in the
// display and the document.
void WireSimBridge();
