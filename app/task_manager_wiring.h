#pragma once
// The task-manager module's place in the program: its load and unload as start-up and
// shutdown steps, and the main window's close-request hook it needs. Run once before start-up
// (from WirePartDocument).
void WireTaskManager();
