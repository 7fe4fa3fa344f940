#pragma once
// Toolbox set-up (step 5 of start-up) and the hook through which the toolbox reports events
// that happen outside the program's event loop: events of its own modal loops, display
// changes, front-window changes, view bar redraws, version-text requests and windows shown.
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "toolkit/draw/control_def_proc.h"

#include <cstddef>
#include <cstdint>

// Initialises the toolbox managers, records the program's folders, publishes its globals block
// and pictures, opens every resource and settings file and checks the display. False (after
// its alert) ends start-up.
bool InitToolbox();

// Opens the program's own resource file (read-only) when it is not open, so that it is the
// first file of the chain and the current one; -1 when it is missing.
int16_t OpenProgramResourceFile();

int32_t ToolboxEventHook(int32_t kind, EventRecord* event);
bool ModalFilter(DialogPtr dialog, EventRecord* event);
// Set while a display change is handled: kind-0 events are dropped meanwhile.
bool IsDisplayChanging();

// The program's globals block (its layout in toolkit/draw/control_def_proc.h), published as
// resource 'GLOB' 0 and handed to the control definition at "TKDefinitionProcs".
extern TKGlobalsBlock gTKGlobals;

// 'GLOB' 0, the pictures 2004 to 2007 into palette ports 43 to 46 (the block's glyph ports),
// the item-record handles.
void PublishGlobalsAndPictures();
// Opens colour palette port `portIndex` with the picture's frame, makes it current and draws
// picture `pictId` of the program's own resource file into it. The port's pixels, or null
// when the picture is missing or damaged.
Ptr DrawPictureToPort(int16_t portIndex, int16_t pictId);
// Gives every window-table record an empty, non-purgeable handle for its item records.
void AllocItemRecordHandles();

// Where script playback reads its script ("-s"); "Scripts/z_Journal.txt" by default.
const char* GetScriptPath();
// The tick count noted once the resource files were open.
uint32_t GetToolboxStartTicks();
