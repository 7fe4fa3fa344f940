#pragma once
// Application shutdown: servers, modules and libraries that hold outside resources first, then
// the windows and the selection state, then the settings that must survive the run (written
// while the resource files are still open), then window records and off-screen ports, the
// resource files, the working copies copied home (only after their files are closed) and the
// working folders.
#include "platform/types.h"

void ShutDownApplication();

// Writes the part-information defaults of the run into 'PART' 0 of the defaults file, with the
// current unit flag at byte 74.
void WritePartDefaults();

// Releases a holder that may be a resource or a plain handle; the holder is empty afterwards.
void KillHandle(Handle& holder);
