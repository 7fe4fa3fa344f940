#pragma once
// How a process takes its geometry: from the current selection, and whether it machines that
// selection as it lies.
#include <cstdint>

// The process takes its geometry from the current selection: it has the selection flag, uses
// no special CS and takes no multi-chain geometry beside solids.
bool UsesCurrentSelection(int16_t process);
// A mill contour or pocket whose selection flag (+3522) is set.
bool HasProcessSelectionFlag(int16_t process);
bool HasProcessMultiChainFlag(int16_t process);
// The multi-chain flag with solid selection on and items in the process list's primary holder.
bool HasProcessMultiChainGeo(int16_t process);
bool ProcessUsesSpecialCS(int16_t process);
// The chain flag of the next complete process after process (0 when process itself continues
// the one before it, or when none follows).
int32_t NextProcessContinues(int16_t process);
// The items of the process's primary holder start at different heights.
bool HasProcessGeoAtSeveralZ(int16_t process);
// The process takes the current selection, has its as-is flag (+3203) set and is not a pocket
// of style 2 (directional).
bool UsesSelectionAsIs(int16_t process);
// The profile shape of process's wall mode 1 is there to build walls from. Not built yet: false.
bool HasWallProfileShape(int16_t process);

// Searches down the process list from n − 1 over complete processes; −1 when none fits (and
// without a process list). FindPrevProcess takes the first; the others the first whose lathe
// kind is 0, 1 or 2, whose mill kind is 1 or 2, or whose mill kind equals kind.
int16_t FindPrevProcess(int16_t n);
int16_t FindPrevLatheTurnProcess(int16_t n);
int16_t FindPrevMillContourProcess(int16_t n);
int16_t FindPrevMillProcessOfKind(int16_t n, int32_t kind);
// The lathe process that starts the chain n belongs to: the nearest complete lathe process
// below n that does not continue its predecessor; −1 when a mill process comes first.
int16_t FindLatheChainHead(int16_t n);

// Small tests of one process's record (false for a missing process).
bool IsLatheUtilityProcess(int16_t process);
bool ProcessUsesDuz3Engine(int16_t process);
bool IsProcessAutoClearance(int16_t process);
// Only for a complete process.
bool ProcessUsesAutoClearance(int16_t process);
// The current process (the one whose dialog is open) is a drill process whose int32 at +3337
// is not 6 / whose int32 at +3433 is not 0; false without a current process.
bool IsCurrentDrillNotMode6();
bool IsCurrentDrillWith3433();
