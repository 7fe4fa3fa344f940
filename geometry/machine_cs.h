#pragma once
// Machine-side coordinate systems: the five standard CSs of every work piece (XY, XZ, YZ, ZX,
// reversed XY) and temporary CSs that other subsystems add. CS number n < 0 is element -n - 1 of
// an in-memory array that is rebuilt whenever the machine's work-piece table changes; nothing of
// it is saved. Also the part CSs' consistency with the machine's required CSs and the count of
// references to a CS.
#include "geometry/machine_def_seam.h"
#include "platform/vecmat.h"

#include <cstdint>
#include <memory>
#include <vector>

constexpr int32_t kMaxWorkPieces = 32;

enum : int32_t { kMachineCSFree = 0, kMachineCSStd = 1, kMachineCSTemp = 2 };

struct MachineCSRec {
  int32_t kind = kMachineCSFree;
  int32_t workPiece = 1;
  trMatrix csToPart;
  trMatrix partToCS;
};

// Positions of the standard CSs within a work piece.
enum : int32_t { kStdXY = 0, kStdXZ = 1, kStdYZ = 2, kStdZX = 3, kStdXYRev = 4 };

void InitWPStdCSTable();
int16_t WPStdCS(int32_t wp, int32_t position);  // 0 outside 1..32 and 0..4
void BuildMachineCSs();
void EnsureMachineCSs();  // builds when stale
void MarkMachineCSsStale();
int32_t GetMachineCSCount();          // 5 times the work-piece count once built
int32_t GetMachineCSArraySize();      // standard and temporary slots
int16_t AddTempCS(const trMatrix& m, int32_t workPiece);
void RemoveTempCS(int16_t n);
// A temporary CS held by reference: the slot is freed when the last copy of ref goes. A rebuild
// of the machine-side CSs drops every temporary CS, held or not; the reference then goes stale
// (its owner makes a new one) and its release leaves alone whatever took the number since.
namespace TempCS {
// One CS number, released when the object goes if it is a temporary (negative) number of the
// machine-side CSs still standing from the rebuild it was made in; a part CS (non-negative)
// is never released.
class CCSRef {
 public:
  explicit CCSRef(int16_t cs);
  CCSRef(int16_t cs, uint32_t build) : cs_(cs), build_(build) {}
  ~CCSRef();
  CCSRef(const CCSRef&) = delete;
  CCSRef& operator=(const CCSRef&) = delete;
  int16_t cs() const { return cs_; }
  uint32_t build() const { return build_; }

 private:
  int16_t cs_;
  uint32_t build_;
};
}  // namespace TempCS

struct TempCSRef {
  int16_t cs = 0;
  std::shared_ptr<TempCS::CCSRef> ref;
  uint32_t build = 0;  // the rebuild the CS was made in
};
// Stores m as a temporary CS of workPiece and fills out with its number and reference.
void MakeTempCSRef(TempCSRef& out, int32_t workPiece, const trMatrix& m);
// The holder takes sole ownership of ref (null empties it); what it held loses one owner. When
// the shared count cannot be made, ref is destroyed at once (its CS released) and the failure
// propagates.
void ResetTempCSRef(TempCSRef& out, TempCS::CCSRef* ref);
// CS c's matrix, turned by degrees about its Z and then a quarter turn about X, as a temporary
// CS of c's work piece.
void MakeRotatedTempCSRef(TempCSRef& out, int16_t c, double degrees);
// CS cs after the part is turned by degrees about the rotary axis of cs's work piece (through
// the origin of the work piece's own CS; an axis along a negative principal direction is taken
// along the positive one; a work piece without a rotary axis turns about its Z), as a temporary
// CS of that work piece. Returns out.
TempCSRef& MakeRotaryTempCS(TempCSRef& out, int16_t cs, double degrees);
// True while ref's CS is still in the array it was made in.
bool IsTempCSRefLive(const TempCSRef& ref);
uint32_t MachineCSBuildCount();  // rises with every rebuild
bool IsTempMachineCS(int16_t n);
bool SameMachineCS(int16_t a, int16_t b);
// Equal numbers, or two machine-side systems of the same kind with equal matrices.
bool SameCoordSystem(int16_t a, int16_t b);
int16_t GetWPStdCSByType(int32_t stdType);  // 1 ZX, 2 YZ, 3 reversed XY, else XY
int32_t MachineCSStdPosition(int16_t n);
MachineCSRec* GetMachineCSRec(int16_t n);  // null outside the array
std::vector<RequiredCS>& GetWPRequiredCSs(int32_t wp, std::vector<RequiredCS>& list);
bool CanModifyCS(int16_t n);
bool IsCSUsed(int16_t n, bool ops, bool geo);
void CountCSUses(int16_t n, bool ops, bool geo);
bool ReconcileCSsWithMachine();
// Forgets what purged required CSs held (the part closes).
void ClearRemovedCSList();
int16_t FindFirstProtectedCS();
void SelectProtectedCS();
