#pragma once
// Whether a process can make operations on this part and machine, and why not: the process
// error codes in the order they are tested, and their records in an error list.
#include <cstdint>

#include "machine/progitr/prog_itr_errors.h"

enum teProcErr : int32_t {
  kProcErrNone = 0,
  kProcErrMissing = 1,       // the process does not exist
  kProcErrMachineType = 2,   // its machine type does not suit the part
  kProcErrTool = 3,          // its tool fails the tool check
  kProcErrUtilityType = 6,   // a lathe utility process whose custom type has no callbacks
  kProcErrDrillCycle = 7,    // its custom drill cycle is not available
  kProcErrTypeGone = 8,      // its custom type had callbacks when stored and has none now
};

class CMTKErr_Proc final : public CErr {
 public:
  CMTKErr_Proc(int16_t p, int32_t c) : process(p), code(c) {}
  teErrType type() const override { return kErrMTK; }
  bool same_as(const CErr& o) const override;
  CErr* copy() const override { return new CMTKErr_Proc(*this); }
  int16_t process;
  int32_t code;
};

// The first code that applies to process n (1, 3, 2, 6, 7, 8 in that order); 0 when none.
int32_t GetProcessError(int16_t n);
// One record per code that applies, in that order; only code 1 for a missing process.
void CollectProcessErrors(int16_t n, CErrList& list);
void CollectAllProcessErrors(CErrList& list);
// Valid: no code, or only code 8 (the plug-in type is gone but the mill process still works).
bool IsProcessValid(int16_t n);
// The exported form of IsProcessValid (C linkage, as modules call it by name): 1 valid, 0 not,
// and 0 for a number outside 1 to 99.
extern "C" int32_t qvi_ValidProcess(int32_t process);
// False only when the process's drill cycle is a custom cycle that no plug-in provides.
bool IsProcessDrillCycleAvailable(int16_t n);

// The check every complete process passes just before its operations are made: 0, or -6001
// (allowance below the corner radius with solid selection), -6002 (floor allowance on a solid
// part), -6004 (bottom above top), -6005 (a depth mode over geometry at several heights), -6006
// (no usable tool). Processes of a custom type pass; drilling is not checked.
int32_t CheckProcessBeforeCreation(int16_t n);
// The alert of a check's code (nothing in silent runs and for -6006).
void AlertProcessCheck(int32_t code);
// Makes the two above the check of the process split for operation creation.
void InstallProcessCreationCheck();
