// The program's side of the document-control dialog: the user-axis records of one flow axis set
// (32 bytes each), whether the machine knows a record's park location, the switch that turns
// every set's parking on or off, the work pieces' stock boxes and rotary axes, the machine list
// and the questions only the dialog's own module answers.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "document/part_io.h"
#include "document/partio/part_document.h"
#include "geometry/machine_def_seam.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/machlist/machine_list.h"
#include "machine/workpieces/wp_rot_axes.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/path/api_path.h"
#include "plugins/internal/internal_hooks.h"
#include "toolpaths/lathestock/stock_definition.h"
#include "toolpaths/solidsupport/stock_meshes.h"
#include "machine/workpieces/park_positions.h"
#include "plugins/internal/qvi.h"
#include "plugins/internal/qvi_framing.h"

// These records cross the interface as bare pointers with no length, so a changed record size has
// to stop the build here instead of overrunning or misreading a caller's 32-byte buffer.
static_assert(kUserAxisResBytes == 32);

extern "C" {

int32_t qvi_LoadParkingPositionInfo(int32_t axisSet) {
  // Loading reads only: the records the machine adds are stored when a record is set.
  return LoadParkSets(axisSet, false);
}

// Answers the caller's own buffer on success and null otherwise; the buffer is written only once
// the record was found, so a failed call leaves it as it was.
void* qvi_GetUserAxisResInfo(void* out, int32_t index) {
  UserAxisResInfo rec;
  if (!out || !GetUserAxisResInfo(index, rec)) return nullptr;
  EncodeUserAxisRes(rec, static_cast<uint8_t*>(out));
  return out;
}

bool qvi_SetUserAxisResInfo(int32_t axisSet, const void* record, int32_t allLocations) {
  if (!record || axisSet < 0) return false;
  UserAxisResInfo rec;
  DecodeUserAxisRes(static_cast<const uint8_t*>(record), rec);
  SetPartChanged(true);
  return SetUserAxisRes(axisSet, rec, allLocations != 0);
}

bool qvi_IsUserAxisResInfoInMTK(const void* record) {
  if (!record) return false;
  UserAxisResInfo rec;
  DecodeUserAxisRes(static_cast<const uint8_t*>(record), rec);
  return IsUserAxisResInMachine(rec);
}

bool qvi_GetUseParkingPositions(void) { return GetUseParkingPositions(); }
int32_t qvi_SetUseParkingPositions(int32_t on) { return SetUseParkingPositions(on != 0); }

}  // extern "C"

// ---- Work pieces, machine list and the dialog's own questions ---------------------------------

namespace {

// Guards the three-element arrays indexed by axis below. It also turns away the -1 that the axis
// lookups start from, so an axis that was never filled in counts as none.
bool StockAxis(int32_t axis) { return axis >= 0 && axis <= 2; }
bool KnownWP(int32_t wp) { return GetWPRecord(wp) != nullptr; }

void DocControlDataNotice() {
  if (auto notice = GetInternalInterfaceHooks().callDocControlDataCallbacks) notice(0);
}

// The first two entries of the rotary chain span the third direction: it is recomputed as their
// normalised cross product unless the two are parallel.
void OrthogonaliseRotAxes(int32_t wp) {
  WPRecord* r = EditWPRecord(wp);
  if (!r) return;
  int32_t first = -1, second = -1;
  GetWPRotAxes(wp, &first, &second, nullptr, true);
  if (!StockAxis(first) || !StockAxis(second) || first == second) return;
  // The three indices sum to 3, so the remaining one is what is left: first 2 and second 0 give 1.
  // Equal indices had to be ruled out before this, since 0 and 0 would give 3, past the end of the
  // array.
  const int32_t third = 3 - first - second;
  const double* a = r->rotAxes.rec[first].dir;
  const double* b = r->rotAxes.rec[second].dir;
  // The order of the factors sets the sign: (1,0,0) and (0,1,0) give (0,0,1), and swapping them
  // would give (0,0,-1).
  double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  const double len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  const double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
  // The cross product's length is la * lb * sine of the angle, so scaling the limit by both
  // lengths makes it a test of the angle alone. With lengths 2 and 5 the pair counts as parallel
  // up to a length of 2.6e-6. The third direction then keeps its old value, and the division below
  // never meets a zero.
  if (la == 0 || lb == 0 || len <= 2.6e-7 * la * lb) return;
  for (int k = 0; k < 3; ++k) r->rotAxes.rec[third].dir[k] = c[k] / len;
}

ParkLocID ParkLocOf(const char* axisSet, const char* parkLoc, int32_t number) {
  return ParkLocID{MTKString(parkLoc), FlowAxisSetID{MTKString(axisSet), number}};
}

}  // namespace

extern "C" {

int32_t qvi_GetWPStockBoxEx(int32_t wp, double* out, int32_t raw) {
  if (!out || !KnownWP(wp)) return qvi::kRefused;
  CBox3d box;
  if (!GetWPStockBox(wp, 0, box)) return qvi::kRefused;
  // What the cut-part rendering turns for a lathe work piece: the box widened by its stock region.
  CBox3d turned;
  // The widened box goes to its own variable, so when there is no lathe stock box the plain one is
  // still intact and is returned. A nonzero raw asks for the plain box in every case.
  if (raw == 0 && WPSpinsPart(wp) && GetLatheStockBox(wp, turned)) box = turned;
  // Lowest corner first, then the highest: a box from (0,0,-10) to (50,40,0) comes out as 0, 0,
  // -10, 50, 40, 0.
  const double values[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
  for (int k = 0; k < 6; ++k) out[k] = values[k];
  return qvi::kOk;
}

int32_t qvi_GetWPStockMax(int32_t wp, int32_t axis, double* out) {
  if (!out || !KnownWP(wp) || !StockAxis(axis)) return qvi::kRefused;
  *out = GetWPStockMax(wp, axis);
  return qvi::kOk;
}

int32_t qvi_GetWPStockMin(int32_t wp, int32_t axis, double* out) {
  if (!out || !KnownWP(wp) || !StockAxis(axis)) return qvi::kRefused;
  *out = GetWPStockMin(wp, axis);
  return qvi::kOk;
}

// A lathe radius below the tolerance is refused by the table itself: the box stays and no
// notice goes out.
int32_t qvi_SetWPStockMax(int32_t wp, int32_t axis, double value) {
  if (!KnownWP(wp) || !StockAxis(axis) || !std::isfinite(value)) return qvi::kRefused;
  // The answer is kOk whether or not the table took the value, so a caller that must know has to
  // read the extent back.
  if (SetWPStockMax(wp, axis, value)) DocControlDataNotice();
  return qvi::kOk;
}

int32_t qvi_SetWPStockMin(int32_t wp, int32_t axis, double value) {
  if (!KnownWP(wp) || !StockAxis(axis) || !std::isfinite(value)) return qvi::kRefused;
  if (SetWPStockMin(wp, axis, value)) DocControlDataNotice();
  return qvi::kOk;
}

int32_t qvi_GetWPStockPath(int32_t wp, int32_t cs, void** out) {
  if (!out) return qvi::kRefused;
  *out = nullptr;
  // The coordinate system number is narrowed to 16 bits below; without this test 65537 would wrap
  // to 1 and fetch the path for another one.
  if (cs < INT16_MIN || cs > INT16_MAX) return qvi::kRefused;
  CPath* path = NewApiPath();
  if (!path) return qvi::kRefused;
  // The new path belongs to this function until it is handed over. On failure it is deleted here
  // and the caller keeps the null stored above; on success the caller receives the pointer.
  if (WPStockPathForPlugin(wp, int16_t(cs), *path) != 0) {
    qv_PathDelete(path);
    return qvi::kRefused;
  }
  *out = path;
  return qvi::kOk;
}

bool qvi_IsRotaryWP(int32_t wp) { return IsRotaryWP(wp); }

// Position and direction are each optional, and a null one leaves that part of the axis alone. The
// flag secondAxis picks which of the work piece's two mapped axes is changed. A missing axis map
// answers kUndeliverable, and a mapped axis outside 0 to 2 answers -3, both before anything is
// stored.
int32_t qvi_SetWPRotAxisInfo(int32_t wp, int32_t secondAxis, const double* position, const double* direction,
                             int32_t redraw) {
  int32_t first = -1, second = -1;
  if (!GetWPLinAxisMap(wp, &first, &second)) return qvi::kUndeliverable;
  const int32_t axis = secondAxis ? second : first;
  if (!StockAxis(axis)) return -3;
  // Outside generic mode a position is taken only for a work piece that spins the part; for others
  // it is passed over and the call still goes on to the direction.
  if (position && (WPSpinsPart(wp) || IsGeneric())) {
    const TPt3d p{position[0], position[1], position[2]};
    if (IsGeneric()) {
      SetWPRotAxisPos(wp, axis, p);
    } else if (WPRecord* r = EditWPRecord(wp)) {
      // The record holds the point with the part offset added, while the generic branch passes it
      // on as given. A position of (0,0,5) with an offset of (10,0,0) is stored as (10,0,5).
      const TPt3d at = p + GetWPPartOffsetVec(wp);
      r->rotAxes.rec[axis].point[0] = at.x;
      r->rotAxes.rec[axis].point[1] = at.y;
      r->rotAxes.rec[axis].point[2] = at.z;
    }
  }
  OrthogonaliseRotAxes(1);
  if (direction) {
    const TPt3d d{direction[0], direction[1], direction[2]};
    if (IsGeneric()) {
      SetWPRotAxisDir(wp, axis, d);
    } else if (WPRecord* r = EditWPRecord(wp)) {
      for (int k = 0; k < 3; ++k) r->rotAxes.rec[axis].dir[k] = direction[k];
    }
  }
  // With redraw at 0 the axis is stored, but this call neither marks the part changed nor drops
  // the cached display and saved program state.
  if (redraw) {
    SetPartChanged(true);
    const InternalInterfaceHooks& hooks = GetInternalInterfaceHooks();
    if (hooks.clearDisplayCache) hooks.clearDisplayCache();
    if (hooks.clearSavedProgItrState) hooks.clearSavedProgItrState();
  }
  return qvi::kOk;
}

bool qvi_AllowWPDisplayOverride(void) { return FindOpposedWPPair(nullptr, nullptr); }

bool qvi_GetUserParkingPositionType(const char* axisSet, const char* parkLoc, int32_t number, const char* key,
                                    int32_t* type) {
  // The pointers are tested before the strings and the location key are built from them.
  if (!axisSet || !parkLoc || !key || !type) return false;
  return GetUserParkMode(ParkLocOf(axisSet, parkLoc, number), key, *type);
}

bool qvi_GetUserParkingPositionVal(const char* axisSet, const char* parkLoc, int32_t number, const char* key,
                                   double* value) {
  if (!axisSet || !parkLoc || !key || !value) return false;
  return GetUserParkValue(ParkLocOf(axisSet, parkLoc, number), key, *value);
}

bool qvi_GetShareUserAxisVals(int32_t axisSet, uint8_t* out) {
  if (!out || axisSet < 0) return false;
  std::vector<uint8_t> bytes;
  if (!GetShareUserAxisVals(axisSet, bytes)) return false;
  *out = bytes[0];
  return true;
}

int32_t qvi_SetShareUserAxisVals(int32_t axisSet, int32_t value) {
  if (axisSet < 0) return qvi::kRefused;
  SetShareUserAxisVals(axisSet, value);
  return qvi::kOk;
}

const char* qvi_GetMTKComment(void) {
  if (rPart.open == 0) return nullptr;
  return the_machine_def.get_comments()();
}

int32_t qvi_UpdateMTKList(int32_t keep) {
  std::string before;
  // Rebuilding can move machines to other indices, so the current one is remembered by name. If it
  // was at 3 and is at 4 afterwards, the name at 3 no longer matches and the lookup selects 4. A
  // machine that is gone from the list leaves the current index as the rebuild set it.
  const bool had = keep && GetMachineListName(GetCurMachineIndex(), before);
  RebuildMachineList();
  if (had) {
    std::string after;
    if (!GetMachineListName(GetCurMachineIndex(), after) || after != before) {
      const int32_t again = FindMachineByKey(before.c_str());
      if (again >= 0) SetCurMachineIndex(again);
    }
  }
  return qvi::kOk;
}

int32_t qvi_MM_GUI_Update(int32_t value) {
  using Proc = int32_t (*)(int32_t);
  const Proc proc = qvi::NamedCallback<Proc>("cbMachineManagerGUIUpdate");
  // A 0 can mean that no callback is registered as well as being the callback's own answer.
  return proc ? proc(value) : 0;
}

bool qvi_UsingFixtureChuckWidth(int32_t value) {
  using Proc = uint8_t (*)(int32_t);
  const Proc proc = qvi::NamedCallback<Proc>("cbUsingFixtureChuckWidth");
  // Without a registered callback the answer is false; otherwise any nonzero byte counts as yes.
  return proc && proc(value) != 0;
}

bool qvi_UsingFixtureGuideBushing(int32_t value) {
  using Proc = uint8_t (*)(int32_t);
  const Proc proc = qvi::NamedCallback<Proc>("cbUsingFixtureGuideBushing");
  return proc && proc(value) != 0;
}

}  // extern "C"
