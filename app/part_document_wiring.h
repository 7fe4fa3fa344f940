#pragma once
// The shell's side of the part document: what the document flows ask of the shell (journal,
// transfer-device flags, the default part record, the grow-zone save permission), the queries
// lower layers ask of the open part, and the start-up and shutdown steps of the defaults store
// and the file-dialog module. Run once before start-up.
void WirePartDocument();
// The plug-ins' loading of an operation's process back into the process list (part of
// WirePartDocument).
void WireApiOpProcessLoad();
