#pragma once
// Process files in the program: the tool table's list and statuses, the machine's questions
// and the compacting instance for the process-file writer and loader, and the process menu's
// rebuild after the dialogs. Run once before start-up (from WirePartDocument).
void WireProcessFiles();
