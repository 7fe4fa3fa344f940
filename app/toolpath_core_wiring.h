#pragma once
// The surfacing module's place in the program: its load at start-up (splash step 9022) and its
// unload at shutdown as named steps, and the document's hooks on the host (the loaded flag, the
// module's version text, the release of its data on tessellations). Run once before start-up
// (from WirePartDocument).
void WireToolpathCore();
