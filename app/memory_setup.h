#pragma once
// The program's side of the memory manager: set-up at the very start of start-up, and the
// grow-zone procedure the memory manager calls when an allocation cannot be met. The procedure
// first gives up a 32,768-byte reserve, then asks the large caches to release memory in a fixed
// order, and when nothing helps either lets the allocation fail or ends the program.
#include "platform/types.h"

#include <cstdint>

constexpr Size kMemoryReserveSize = 32768;

void InitMemory();
int32_t GrowZoneProc(Size bytesNeeded);
// May the procedure write cached part data (stored paths, workgroup lists) back to the part to
// free memory? Initially true.
void SetGZSavePart(bool maySave);
// Clears the busy flag; for a caller that abandons work by a non-local jump out of a
// grow-zone call.
void ResetGrowZoneBusy();
// Allocates the reserve when there is none.
void EnsureMemoryReserve();
// Whether an allocation nothing can satisfy ends the program (initially true). The part-file
// copier clears it while it probes for the largest block it can get.
void SetGZStopOnExhaustion(bool stop);
bool GetGZStopOnExhaustion();

// State for tests: the reserve handle (null when none) and the busy flag.
Handle GetMemoryReserve();
bool IsGrowZoneBusy();
// Frees the reserve and the window record storage and removes the procedure (end of the run).
void ExitMemory();

// What the caches offer when memory runs short. Each belongs to a subsystem that registers it
// when it lands; an empty entry releases nothing. Results are bytes released.
struct MemoryReleaseHooks {
  int32_t (*releaseUndoMemory)() = nullptr;
  // Stored path pages written back to the part's file and released; `keep` is not touched.
  int32_t (*purgePathCache)(int32_t needed, Handle keep) = nullptr;
  // The entity lists of every workgroup but the current one written to the part and released.
  int32_t (*saveWorkgroupListsToPart)(bool all) = nullptr;
  int32_t (*purgeMaterialCache)(Handle keep) = nullptr;
  // The simulation playback gives up its memory; true when it could.
  bool (*releaseSimulationMemory)() = nullptr;
};
void SetMemoryReleaseHooks(const MemoryReleaseHooks& hooks);
const MemoryReleaseHooks& GetMemoryReleaseHooks();

// The end when memory is exhausted: the alert, the settings and defaults working copies
// copied back (their memory is what the reserve just gave up), and the process ends with
// kExitOutOfMemory. Never returns.
[[noreturn]] void EndOnMemoryExhaustion();
