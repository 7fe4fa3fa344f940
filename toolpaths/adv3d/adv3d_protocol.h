#pragma once
// The records shared with the advanced 3-D machining engine ("SurfMill3.so"). The engine is
// reached through one entry, "Adv3D_Run" (command code, host callback, argument record), and
// asks the host for data or hands results back through the callback (request number, record,
// context) while a command runs.
//
// Layout. Records that hold no containers are packed and keep fixed byte offsets, checked below:
// the engine copies them into the stream files byte for byte. The run record and the requests
// that carry lists or texts hold this compiler's std::vector, std::map and std::string objects
// in the field order given, each field at its natural alignment; an engine must be built against
// this header with the same compiler and standard library, as for the task-manager module.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

constexpr const char* kAdv3DModuleName = "SurfMill3.so";
constexpr const char* kAdv3DEntryName = "Adv3D_Run";

using Adv3DCallback = int32_t (*)(uint32_t request, void* record, void* context);
using Adv3DRunProc = int32_t (*)(int32_t command, Adv3DCallback callback, void* argument);

// The engine's process parameters, which plug-ins read and change through the host: the engine
// registers these two forms in the host's named-callback registry as "cbAdv3DApiGetInfo" and
// "cbAdv3DApiSetInfo". A get writes the value of a key into whichever of the three outputs it
// fills (an integer, a double, a text); a set takes its value from the integer, the double or
// the text as the key wants. Keys and their types are the engine's; the host passes them on.
constexpr const char* kAdv3DGetInfoCallbackName = "cbAdv3DApiGetInfo";
constexpr const char* kAdv3DSetInfoCallbackName = "cbAdv3DApiSetInfo";
using Adv3DApiGetInfoProc = int32_t (*)(int32_t process, int32_t key, int32_t* intValue,
                                        double* doubleValue, char* text);
using Adv3DApiSetInfoProc = int32_t (*)(int32_t process, int32_t key, int32_t intValue,
                                        const double* doubleValue, const char* text);

// Command codes the host sends. 7, 20 and 26 are never sent.
enum Adv3DCommand : int32_t {
  kAdv3DStart = 0,
  kAdv3DProcessName = 1,
  kAdv3DCreateOps = 2,
  kAdv3DOpProcess = 3,
  kAdv3DBatchOps = 4,
  kAdv3DWantsCompatible = 5,
  kAdv3DWithFirstOp = 6,
  kAdv3DStockSelection = 8,
  kAdv3DSelectionVerdict = 9,
  kAdv3DFaceSelection = 10,
  kAdv3DProcessChanged = 11,
  kAdv3DDocumentClosing = 12,
  kAdv3DCheckProcess = 13,
  kAdv3DDialog = 14,
  kAdv3DGeometryCheck = 15,
  kAdv3DGenerate = 16,
  kAdv3DProcessEvent14 = 17,
  kAdv3DProcessEvent25 = 18,
  kAdv3DProcessEvent26 = 19,
  kAdv3DToolEvent = 21,
  kAdv3DOpEvent = 22,
  kAdv3DValue33 = 23,
  kAdv3DValue34 = 24,
  kAdv3DDialogOpen = 25,
  kAdv3DSlice = 27,
  kAdv3DProcessText = 28,
};

// Results of command 16 besides 0.
constexpr int32_t kAdv3DNotSupported = -2;

// ---- Command arguments ------------------------------------------------------------------------
struct Adv3DNameArg {  // commands 1 and 28: the engine writes a C string at offset 2
  int16_t process = 0;
  char text[262] = {};
};
struct Adv3DOpProcessArg {  // command 3
  int16_t op = 0;
  int16_t process = 0;
};
// Command 4: the operations of a group the engine computes together, in batch order. Commands 5
// and 6 take one int16 operation number.
using Adv3DOpListArg = std::vector<int16_t>;
struct Adv3DVerdictArg {  // command 9
  uint8_t failed = 0;
  int16_t process = 0;
  int16_t closedChains = 0;
};
struct Adv3DProcessFlagArg {  // commands 10 and 19
  int16_t process = 0;
  int16_t flag = 0;
};

class CAdv3DMach;

// The generation run record: the argument of command 16 and the context of requests 0 to 13
// and 37. The engine reads and fills it during the run.
struct Adv3DRunRecord {
  CAdv3DMach* run = nullptr;   // null: requests 0-13 and 37 are ignored
  void* progress = nullptr;    // the slice runs' progress object
  int16_t position = 0;        // index of the current operation in `ops`
  int16_t currentOp = 0;       // operation whose toolpath is being received
  int16_t pieceCount = 0;      // toolpath pieces received for the current operation
  uint8_t advance = 0;         // move on to the next operation after the last piece
  std::vector<int16_t> ops;
  std::vector<int16_t> second;                 // compatible operations
  std::map<int16_t, int16_t> processOf;        // operation -> process number
  std::map<int16_t, int16_t> expectedPieces;   // operation -> toolpath pieces it will receive
  std::map<int16_t, double> linkValue;
  std::map<int16_t, double> linkZ;
  std::map<int16_t, uint8_t> singleShortcut;
  std::map<int16_t, double> zShift;
};

// ---- Records of the stream writers (packed, copied byte for byte) -----------------------------
#pragma pack(push, 1)
struct Adv3DToolpathHeader {  // request 2; the engine's, never interpreted
  uint8_t bytes[128];
};
struct Adv3DMove {  // request 3
  double x, y, z;
  int32_t kind;  // 0 rapid, anything else a feed move
  uint8_t pad[4];
};
struct Adv3DArc {  // requests 4 (in space) and 5 (in the XY plane)
  double cx, cy, cz;
  double radius;
  double nx, ny, nz;
  double sx, sy, sz;
  double ex, ey, ez;
  int32_t kind;
  uint8_t pad[4];
};
struct Adv3DBoundaryPoint {  // request 10
  double x, y, z;
};
struct Adv3DBoundaryArc {  // request 11
  double cx, cy, cz;
  double radius;
  double nx, ny, nz;
  double sx, sy, sz;
  double ex, ey, ez;
};
constexpr size_t kAdv3DNameMax = 260;
struct Adv3DBoundaryHandOver {  // request 28
  int32_t key;
  int32_t list1[260];
  int32_t count1;
  int32_t list2[260];
  int32_t count2;
  int32_t cntCount;
  int32_t prjCount;
  int32_t driveCount;
  int32_t trimCount;
  int32_t rcntCount[5];
  int32_t choice;   // non-zero: Drv2 and Trm1; zero: Drv1 and Trm2
  uint8_t fillLists;
  char dest[4][kAdv3DNameMax];      // cnt, prj, drive, trim
  char rcntDest[5][kAdv3DNameMax];  // rcnt0 .. rcnt4
};
#pragma pack(pop)

static_assert(sizeof(Adv3DToolpathHeader) == 128);
static_assert(sizeof(Adv3DMove) == 32 && offsetof(Adv3DMove, kind) == 24);
static_assert(sizeof(Adv3DArc) == 112 && offsetof(Adv3DArc, radius) == 24 &&
              offsetof(Adv3DArc, nx) == 32 && offsetof(Adv3DArc, sx) == 56 &&
              offsetof(Adv3DArc, ex) == 80 && offsetof(Adv3DArc, kind) == 104);
static_assert(sizeof(Adv3DBoundaryPoint) == 24);
static_assert(sizeof(Adv3DBoundaryArc) == 104 && offsetof(Adv3DBoundaryArc, ex) == 80);
static_assert(sizeof(Adv3DBoundaryHandOver) == 4473);
static_assert(offsetof(Adv3DBoundaryHandOver, count1) == 1044 &&
              offsetof(Adv3DBoundaryHandOver, list2) == 1048 &&
              offsetof(Adv3DBoundaryHandOver, count2) == 2088 &&
              offsetof(Adv3DBoundaryHandOver, cntCount) == 2092 &&
              offsetof(Adv3DBoundaryHandOver, rcntCount) == 2108 &&
              offsetof(Adv3DBoundaryHandOver, choice) == 2128 &&
              offsetof(Adv3DBoundaryHandOver, fillLists) == 2132 &&
              offsetof(Adv3DBoundaryHandOver, dest) == 2133 &&
              offsetof(Adv3DBoundaryHandOver, rcntDest) == 3173);

// ---- Request records --------------------------------------------------------------------------
// Request numbers of the callback.
enum Adv3DRequest : uint32_t {
  kAdv3DOpStatus = 0,
  kAdv3DProgress = 1,
  kAdv3DToolpathStart = 2,
  kAdv3DLine = 3,
  kAdv3DArc3D = 4,
  kAdv3DArcXY = 5,
  kAdv3DToolpathMark = 6,
  kAdv3DToolpathEnd = 7,
  kAdv3DNop8 = 8,
  kAdv3DBoundaryStart = 9,
  kAdv3DBoundaryLine = 10,
  kAdv3DBoundaryArcReq = 11,
  kAdv3DBoundaryEnd = 12,
  kAdv3DNop13 = 13,
  kAdv3DStlExport = 27,
  kAdv3DBoundaryFiles = 28,
  kAdv3DToolData = 29,
  kAdv3DRegister = 30,
  kAdv3DStockZ = 31,
  kAdv3DOpenWindow = 32,
  kAdv3DCloseWindow = 33,
  kAdv3DCuttingData = 34,
  kAdv3DCoolants = 35,
  kAdv3DCoordSystems = 36,
  kAdv3DOpError = 37,
  kAdv3DZLevels = 38,
  kAdv3DCompatibleFiles = 39,
};

struct Adv3DOpStatusRecord {  // request 0; status 101 to 106: the operation is finished
  int32_t op;
  int32_t status;
};
struct Adv3DProgressRecord {  // request 1
  uint8_t reserved0[6];
  int16_t op;
  uint8_t reserved8[16];
  double a, b, c;
  int32_t stop;
  std::string text;
};
struct Adv3DStlRecord {  // request 27
  int16_t key;
  int16_t progressTag;
  double tolerance;
  uint8_t stockFlag;
  char path[3][kAdv3DNameMax];
};
struct Adv3DRegistration {  // request 30
  uint64_t bitmap;
  char name[kAdv3DNameMax];
  char textA[kAdv3DNameMax];
  char textB[kAdv3DNameMax];
};
struct Adv3DStockZRecord {  // request 31
  double top;
  double bottom;
};
struct Adv3DCuttingDataRecord {  // request 34
  int32_t kind;
  double speed;
  double feed;
};
// Each text of the lists of requests 35 and 36 is a string of exactly this many characters: the
// text (at most one character fewer) followed by zeros.
constexpr size_t kAdv3DListTextSize = 256;
struct Adv3DCoolantList {  // request 35
  std::vector<int16_t> numbers;
  std::vector<std::string> texts;
};
struct Adv3DCSListRecord {  // request 36
  int32_t kind;  // 0 read the current CS, 1 make entry cs current, 2 list the work piece's
  int16_t cs;
  std::vector<int16_t> numbers;
  std::vector<std::string> texts;
};
struct Adv3DOpErrorRecord {  // request 37
  int16_t op;
  std::string text;
};
struct Adv3DCompatibleFilesRecord {  // request 39
  int16_t key;
  int16_t count;
  const int16_t* ops;
  const char* const* names;
};

// ---- Slice runs ---------------------------------------------------------------------------
// The operation number of a slice run: the run record's current operation and the setup
// record's first field.
inline constexpr int16_t kAdv3DSliceOp = 32767;

#pragma pack(push, 1)
// The cutter of the setup record, in part units (draft in degrees).
struct Adv3DSliceToolRecord {
  int16_t inch;  // 1 for an inch part
  int16_t tool;
  int16_t spindleDir;
  uint8_t pad6[2];
  double stickOut;
  double cornerRad;
  double tipDiameter;
  double cuttingDiameter;
  double fluteLen;
  double length;
  double shankDiameter;
  double draftAngle;
};
// The argument of command 27. The five values and the first two fields are the engine's to
// interpret: the host copies them from the process's record.
struct Adv3DSliceSetup {
  int16_t op;        // kAdv3DSliceOp
  int16_t forward;   // 1 when the job's kind is 1
  uint8_t pad4[4];
  double values[5];  // the record's doubles at 402, 410, 3185, 3444 and 3504
  double tolerance;  // the record's second tolerance
  uint8_t one;       // 1
  uint8_t pad57[7];
  Adv3DSliceToolRecord tool;
};
#pragma pack(pop)
static_assert(sizeof(Adv3DSliceToolRecord) == 72 && offsetof(Adv3DSliceToolRecord, stickOut) == 8 &&
              offsetof(Adv3DSliceToolRecord, draftAngle) == 64);
static_assert(sizeof(Adv3DSliceSetup) == 136 && offsetof(Adv3DSliceSetup, values) == 8 &&
              offsetof(Adv3DSliceSetup, tolerance) == 48 && offsetof(Adv3DSliceSetup, one) == 56 &&
              offsetof(Adv3DSliceSetup, tool) == 64);
