#pragma once
// Processes made, copied and deleted by plug-ins: a slot of the process list filled with a
// process of one kind loaded with the program's defaults for that kind, as the CAM palette would
// make it but without its dialog. The creators write their few fixed bytes directly, without the
// side effects that the parameter-by-number functions attach to the same bytes.
#include <cstdint>

// What a creator checks of its tool.
enum class ProcessToolCheck {
  kAboveZeroMustExist,  // 0 or below: no tool; a number above 0 must name an existing tool
  kMustExist,           // any number must name an existing tool (0 fails)
  kNone,                // never fails: the tool is taken only when it exists
};

// One kind of process a creator makes.
struct ProcessKindRow {
  ProcessToolCheck check;
  int32_t machineType;  // -1: left as the loaded record has it
  int32_t kind;         // the operation kind of the machine (mill 0-4, lathe 0-4)
  bool lathe;
  int16_t defaults;      // the defaults section loaded first
  int16_t moreDefaults;  // a second section loaded after it, -1 none
};

// The rows of the exported creators, by their names without the prefix ("Drill", "MContour",
// "Pocket", "MThread", "MSurface", "LContour", "LRough", "LThread", "LDrill", "LUtility").
const ProcessKindRow* FindProcessKindRow(const char* name);

// Fills process `process` (1 to 99) with a process of the row's kind on `tool`: 0, or -1 (nothing
// changed) for a process number outside 1 to 99 or a tool that fails the row's check, and -1
// when the list has no record slot left for a new process. A process that exists is reused in
// its slot and overwritten whole.
int32_t CreateProcessOfKind(const ProcessKindRow& row, int32_t process, int32_t tool);

// The exported copy: -1 for a number outside 1 to 99 (source or target), a source that does not
// exist or a target in use (both left as they were); 0.
int32_t CopyApiProcess(int32_t source, int32_t target);
