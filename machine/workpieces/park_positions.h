#pragma once
// The user's park values of the machine definition's park locations: for every axis whose park
// value the machine leaves to the part (park type 2) a record per flow axis set (FAS), kept with
// the part ('cstm' named data) and remembered per machine (custom settings), and applied to the
// park locations of the_machine_def so that the iterator's park moves use them. Also the
// tool-change park questions of a work piece and turret group, and the per-FAS
// share-user-axis-values byte.
//
// Two program-wide sets follow the FAS loaded last: MachParkSet (what the machine offers) and
// UserParkSet (the user's records); a query on another FAS reloads both.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/def/mach_def.h"

// One user axis record, stored as 32 little-endian bytes: park location index (its position
// in the definition's list), mode, axis name (16 bytes, NUL-terminated) and value.
// Modes: 0 the axis does not park, 1 parks at value (document units, relative to the default
// work piece's part offset), 2 parks at a fixed machine value, 3 parks with park type 1.
struct UserAxisResInfo {
  int32_t parkIndex = 0;
  int32_t mode = 0;
  char axisName[16] = {};
  double value = 0;
};
inline constexpr size_t kUserAxisResBytes = 32;
void EncodeUserAxisRes(const UserAxisResInfo& r, uint8_t out[kUserAxisResBytes]);
void DecodeUserAxisRes(const uint8_t in[kUserAxisResBytes], UserAxisResInfo& r);
UserAxisResInfo MakeUserAxisRes(int32_t parkIndex, const char* axis, int32_t mode = 0, double value = 0);

struct ParkPositionSet {
  int32_t fas = -1;
  std::vector<UserAxisResInfo> records;
};

// The two custom-data keys of a FAS on the current machine.
std::string ParkingPosKey(int32_t fas);
std::string ShareUserAxisValsKey(int32_t fas);

// ---- Sets ---------------------------------------------------------------------------------------

int32_t LoadParkSets(int32_t fas, bool saveBack);  // the number of user records; 0 for fas < 0
void LoadUserParkSet(bool saveBack);
void LoadUserAxisRes(const std::vector<uint8_t>& bytes, bool fromApp);
void AddMissingMachRecords();
void FillFromMachine(ParkPositionSet& set, bool save, bool onlyType2, bool initFlag);
void StoreUserAxisRes(const ParkPositionSet& set, bool toApp);
void AppendUserAxisRes(ParkPositionSet& set, const UserAxisResInfo& rec, bool save);
void AddUserAxisRes(int32_t fas, const UserAxisResInfo& rec);
void LoadAllParkSets(bool saveBack);
void ClearParkSets();
// The loaded sets (null when none is loaded).
const ParkPositionSet* GetMachParkSet();
const ParkPositionSet* GetUserParkSet();

// ---- Records -------------------------------------------------------------------------------------

int FindUserAxisRes(const ParkPositionSet& set, const UserAxisResInfo& rec);
bool IsUserAxisResInMachine(const UserAxisResInfo& rec);
// Record j of UserParkSet; false with out untouched for a j outside the set.
bool GetUserAxisResInfo(int32_t j, UserAxisResInfo& out);
bool ReplaceUserAxisRes(const UserAxisResInfo& rec);
bool SetUserAxisRes(int32_t fas, const UserAxisResInfo& rec, bool allParkLocs);
double UserAxisResOffset(const ParkPositionSet& set, const UserAxisResInfo& rec);
void InitUserAxisRes(const CMachDef& copy, int32_t fas, UserAxisResInfo& rec, bool initFlag);
void ApplyUserAxisRes(const UserAxisResInfo& rec);

// ---- By park location -----------------------------------------------------------------------------

bool GetUserParkPos(const ParkLocID& id, const char* axis, double* value, int32_t* mode);
bool GetUserParkMode(const ParkLocID& id, const char* axis, int32_t& mode);
bool GetUserParkValue(const ParkLocID& id, const char* axis, double& value);
bool SetUserParkPos(const ParkLocID& id, const char* axis, double value, int32_t mode);
bool SetUserParkMode(const ParkLocID& id, const char* axis, int32_t mode);
bool SetUserParkValue(const ParkLocID& id, const char* axis, double value);
bool GetMachParkPos(const ParkLocID& id, const char* axis, double* value, int32_t* mode);
bool GetMachParkMode(const ParkLocID& id, const char* axis, int32_t& mode);
bool GetMachParkValue(const ParkLocID& id, const char* axis, double& value);

// ---- Over every FAS --------------------------------------------------------------------------------

bool GetUseParkingPositions();
int32_t SetUseParkingPositions(bool on);
bool GetShareUserAxisVals(int32_t fas, std::vector<uint8_t>& out);
void SetShareUserAxisVals(int32_t fas, int32_t value);

// ---- Tool-change park questions ----------------------------------------------------------------------

struct ParkAxisQuery {
  int32_t wp = 0;
  int32_t tg = 0;
  int32_t axis = 0;     // 0 to 2
  uint8_t linear = 1;   // X, Y, Z; else A, B, C
  int32_t event = 3;    // the automatic park event (3: tool change)
  ParkLocID loc;        // found: the park location
  MTKString axisName;   // found: the axis of the location
};

int32_t FindAxisSetByName(const MTKString& name);  // -1 when no set has that name
int32_t GetFASForWPAndTG(int32_t wp, int32_t tg);
// The first turret group of a flow whose access list reaches the work piece, 0 when none.
int32_t FindFlowTGForWP(int32_t flow, int32_t wp);
bool FindAutoParkAxis(ParkAxisQuery& q);
// GetParkAxisMode itself is declared in machine/def/mach_queries.h.
bool GetParkAxisPos(int32_t wp, int32_t tg, int32_t axis, double& value);
bool GetMachParkRotAxisMode(int32_t wp, int32_t tg, int32_t axis, int32_t& mode);
bool GetMachParkRotAxisPos(int32_t wp, int32_t tg, int32_t axis, double& value);
bool CanSetParkAxis(int32_t wp, int32_t axis);
// Both change the park location of the tool-change event (3) only.
bool SetParkAxisMode(int32_t wp, int32_t tg, int32_t axis, int32_t mode);
bool SetParkAxisPos(int32_t wp, int32_t tg, int32_t axis, double value);
// The X, Y and Z values of the work piece's automatic (tool-change) park location in a flow
// (1 to 32), through the flow's first turret group that reaches the work piece; an axis the
// location does not park reads 0. False when no group of the flow reaches the work piece or the
// location parks none of the three. The set form stores the axes whose value is the part's (an
// axis parked at a machine position keeps it).
bool GetWPAutoParkXYZ(int32_t wp, int32_t flow, double out[3]);
bool SetWPAutoParkXYZ(int32_t wp, int32_t flow, const double values[3]);
// The first 76-byte record of the part's 'tchg' wp whose first int32 is tg.
bool FindToolChangeRecord(int32_t wp, int32_t tg, uint8_t out[76]);
