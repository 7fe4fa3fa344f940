#pragma once
// Whether the current process list can make operations with the geometry selected now (the CAM
// palette's Do-It buttons), the process-list queries of a creation run, and the accessors of
// small info-record fields the process dialogs and plug-in info codes use.
#include <cstdint>

struct trOpInfo;
struct trShapeRec;

// 0 ready; 1 no process; 2 nothing (usable) selected; 3 a custom type vetoes, or a drill list
// with no point, circle or hole selected; 4 pocket or lathe geometry missing; 6 no surface
// geometry; 7 a single drive shape without a free point.
int32_t CheckOpCreationReady();
// The current process group's check, by the names the CAM palette's enabling asks it under:
// CheckOpCreationReady's reason.
int16_t CheckProcessGroup();
int16_t GetDoItBlockReason();
// Asks the custom process types (event 11); true when one answered, reason 3 for a veto and 0
// for consent.
bool ProcessListVetoesCreation(int32_t* reason);

// The lowest complete process 1..99; -1 when none or while the creation run is aborting.
int16_t GetFirstCompleteProcess();
// Its machine type (0 mill, 1 lathe); 2 when there is none.
int32_t GetFirstProcessMachineType();
int32_t CountCompleteProcesses();

bool GetOpInfoBindFlag(const trOpInfo& r);
bool SetOpInfoBindFlag(trOpInfo& r, bool flag);
int32_t GetOpInfoWorkgroup(const trOpInfo& r);
bool SetOpInfoWorkgroup(trOpInfo& r, uint16_t number);
double GetOpInfoCylValue(const trOpInfo& r);
void SetOpInfoCylValue(trOpInfo& r, double value);
// Bits of byte 3521 of mill contour and pocket records (bit 0 the most significant); 0 else.
int32_t OpInfoOptionBit(const trOpInfo& r, int32_t bit);
int32_t OpInfoBits5And1(const trOpInfo& r);
int32_t OpInfoBits5And0(const trOpInfo& r);
int32_t OpInfoBits5And3(const trOpInfo& r);

// What the readiness test asks of the profiler, the solids and the drive-shape rule of the
// geometry database; until their owners answer: no full circle, no solid entity, no drive
// shape.
struct CreationReadyHooks {
  bool (*profilerFullCircleSelected)() = nullptr;
  int32_t (*solidEntityCount)(int32_t kind) = nullptr;
  bool (*isDriveShape)(const trShapeRec& shape) = nullptr;
};
void SetCreationReadyHooks(const CreationReadyHooks& hooks);
const CreationReadyHooks& GetCreationReadyHooks();
