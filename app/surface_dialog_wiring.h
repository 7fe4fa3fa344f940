#pragma once
// The surfacing and thread-milling process dialogs registered as the builders of mill process
// kinds 4 and 3, with the windows of the shell they open.
void WireSurfaceDialogs();
