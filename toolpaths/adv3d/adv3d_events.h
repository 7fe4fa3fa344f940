#pragma once
// The engine shown as one custom process: what request 30 registers, and the reactions of the
// custom-operation, operation, tool and file callbacks, each turning a program event into
// engine commands. The little batch state they keep is process-wide.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vecmat.h"
#include "toolpaths/adv3d/adv3d_protocol.h"

class CPath;

struct Adv3DEventState {
  std::string name, textA, textB;  // of the registration
  uint64_t bitmap = 0;
  std::vector<int16_t> newOps;     // created in the current creation
  int16_t pendingCreations = 0;    // event 8 seen, event 9 not yet
  int16_t openChanges = 0;         // events 13 minus events 14
  bool opsValid = true;            // the last engine check
  bool processKnown = false;
  bool changeSeen = false, toolSeen = false;  // set by event 24, taken by the next event 7
};
const Adv3DEventState& GetAdv3DEventState();
// New operations emptied, both counters 0, operations valid.
void ResetAdv3DEventBatch();
// Everything back to the state before any registration (tests, unloading).
void ForgetAdv3DEvents();

// The custom-operation events the process registers, in registration order.
extern const int32_t kAdv3DCustomEvents[21];

// Request 30: keeps the record and registers the callbacks under its name.
void RegisterAdv3DProcess(const Adv3DRegistration& record);

// The CAM palette's callback of the engine's process entry (result 0): query 0 and 1 copy the
// registration's texts to the 260-byte buffer `arg` points to, query 2 makes process `arg` a
// surfacing process of the engine, query 5 writes 1069000 to the int32 `arg` points to.
// Nothing for a negative index.
int32_t Adv3DPaletteCallback(int32_t query, int64_t arg, int32_t index);

// The geometry window's drawing calls the selection drawer makes; the window layer fills them.
// Without them nothing is drawn.
struct Adv3DDrawHooks {
  void (*drawPath3d)(int32_t cs, CPath& path, int32_t colour, int32_t mode) = nullptr;
  bool (*getViewMatrix)(trMatrix* out) = nullptr;
  TPt3d (*mapMV)(const TPt3d& p) = nullptr;
  void (*makeDirArrows)(const TPt3d& p, const TPt3d& dir, int32_t count, int32_t flag) = nullptr;
  void (*drawDirArrow)(int32_t mode, int32_t flag) = nullptr;
};
void SetAdv3DDrawHooks(const Adv3DDrawHooks& hooks);
// The colour of a curve selection kind (5004 to 5011) in the drawing; 0 for other kinds.
int32_t Adv3DSelectionColour(int32_t kind);
// Draw events 1 and 5: every curve selection of the process in its colour, each chain with an
// arrow at its start in the direction it is run.
void DrawAdv3DSelection();

// The geometry check of event 11 for a process: 0 fit to compute, 6 geometry missing, 1 when
// the last engine check failed, 6 without the engine. When the engine is asked, a geometry
// window that was in front is selected again before the answer is returned.
int32_t Adv3DGeometryCheck(int16_t process);
