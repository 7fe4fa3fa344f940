#pragma once
// Coordinate systems of the part and the matrices between them.
//
// CS numbers: 1 and up are the part's own CSs (kept in the CS table, saved with the part as
// 'cosy' 0 and the 'cscm' name blocks); 0 is no CS; negative numbers are machine-side CSs
// (machine_cs.h), never saved. A CS-to-part matrix has the CS's axes as its columns 0 to 2 and
// its origin as column 3.
//
// A conversion reports whether it happened: a caller that gets false keeps its record or point
// unconverted and must not pretend it is in the target CS.
#include "geometry/entity_records.h"
#include "platform/types.h"
#include "platform/vecmat.h"

#include <cstddef>
#include <cstdint>
#include <vector>
#include <string>

// ---- The stored record ----------------------------------------------------------------------

constexpr int32_t kCSRecSize = 240;
constexpr int32_t kCSNameSize = 256;

// Layout of one record of 'cosy' 0, little-endian. Only the codec reads or writes these bytes.
#pragma pack(push, 1)
struct CSRecLayout {
  uint8_t inUse;
  uint8_t nameIsResource;
  uint8_t nameChanged;
  uint8_t userCS;
  int32_t displayState;
  int32_t planeKind;
  int32_t useCount;
  int32_t workPiece;
  int32_t attrSetIndex;
  uint8_t name[8];       // a handle in memory; meaningless when stored
  uint8_t csToPart[98];  // trMatrix record
  uint8_t partToCS[98];
  double profileDepth;
  int32_t wfo;
};
#pragma pack(pop)
static_assert(sizeof(CSRecLayout) == kCSRecSize);
static_assert(offsetof(CSRecLayout, csToPart) == 32 && offsetof(CSRecLayout, partToCS) == 130 &&
              offsetof(CSRecLayout, profileDepth) == 228 && offsetof(CSRecLayout, wfo) == 236);

// One part CS in memory.
struct CSRec {
  uint8_t inUse = 0;
  uint8_t nameIsResource = 0;  // the name block is the part's 'cscm' resource of the CS
  uint8_t nameChanged = 0;
  uint8_t userCS = 1;          // 0: made for a required CS of the machine, or the part's first CS
  int32_t displayState = 1;    // 1 hidden, 2 shown, 0 the current CS
  int32_t planeKind = 0;       // tePlanes seen from the XY CS of its work piece
  int32_t useCount = 0;
  int32_t workPiece = 1;
  int32_t attrSetIndex = -1;
  Handle name = nullptr;       // 256-byte block: "%3.0d: %s"
  trMatrix csToPart;
  trMatrix partToCS;
  double profileDepth = 0;
  int32_t wfo = 0;
};

void EncodeCSRec(const CSRec& r, uint8_t* out);  // kCSRecSize bytes; the name handle as zeros
// False when a matrix does not decode (r then partly filled); the name handle is left null.
bool DecodeCSRec(const uint8_t* in, CSRec& r);

// ---- Matrix helpers -------------------------------------------------------------------------

// Orientation codes of a CS's XY plane seen from another CS (MatrixPlane).
enum tePlanes : int32_t {
  kPlaneOblique = 0,
  kPlaneXY = 1,      // Z along +Z
  kPlaneXYRev = 2,   // Z along -Z
  kPlaneXZ = 3,      // Z along -Y
  kPlaneXZRev = 4,   // Z along +Y
  kPlaneYZ = 5,      // Z along +X
  kPlaneYZRev = 6,   // Z along -X
};
int32_t MatrixPlane(const trMatrix& m);
// Re-orthonormalises the axes in place (X kept in direction, Y squared to it, Z from them with
// the handedness the matrix had) and reclassifies. A degenerate matrix is left unchanged.
trMatrix& NormalizeMatrix(trMatrix& m);

// ---- Table and state ------------------------------------------------------------------------

bool IsValidCS(int16_t n);
int16_t GetCSCount();       // records including record 0; 0 while no part is open
CSRec* GetCSRec(int16_t n); // null outside the table; re-read after any call that may allocate
const trMatrix* GetCSMatrix(int16_t n);     // CS to part; identity for a number without a record
const trMatrix* GetCSInvMatrix(int16_t n);  // part to CS
int32_t GetCSWorkpiece(int16_t n);          // 1 when the recorded work piece does not exist
void SetCSMatrix(int16_t n, const trMatrix& m, bool notify = true);

// The matrix from CS `from` to CS `to`. The result belongs to the cache and may change on the
// next request: a caller that keeps it copies it.
const trMatrix* GetMatrixCSToCS(int16_t from, int16_t to, bool workpieceFlag);
void ClearCSMatrixCache();
// Slot contents for tests and diagnostics: false for an empty slot.
bool GetCSMatrixCacheSlot(int slot, int16_t* from, int16_t* to, uint8_t* flag);

// Converts a point (three doubles, in place) from CS `from` to CS `to`. True and the point
// unchanged when from == to.
bool TransformPosCS(double* point, int16_t from, int16_t to, bool workpieceFlag = true);
TPt3d& TransformPosCS(TPt3d& p, int16_t from, int16_t to, bool workpieceFlag);
TPt3d& TransformVecCS(TPt3d& v, int16_t from, int16_t to);
CBox3d& TransformBoxCS(CBox3d& box, int16_t from, int16_t to);

// Re-express a copied record in CS `cs` and store `cs` in it. True when nothing needed doing.
bool SetPointCS(trPoint& rec, int16_t cs);
bool SetLineCS(trLine& rec, int16_t cs);
bool SetCircleCS(trCircle& rec, int16_t cs);  // false also when the planes are not parallel

// The current CS number (0 none).
int16_t GetCurCS();
uint16_t GetCurOpCS();
void SetCurOpCS(uint16_t cs);
uint16_t GetCurPathCS();  // the operation CS while the path CS is 0
void SetCurPathCS(uint16_t cs);
// The path CS as set, 0 while it follows the operation CS: what a caller puts back.
uint16_t GetCurPathCSSetting();
int32_t GetCSWFO(int16_t n);
void SetCSWFO(int16_t n, int32_t wfo);
int32_t GetCSAttrSetIndex(int16_t n);
void SetCSAttrSetIndex(int16_t n, int32_t index);
double GetCSProfileDepth(int16_t n);
void SetCSProfileDepth(int16_t n, double depth);
uint8_t GetWPFrameOverride();
void SetWPFrameOverride(uint8_t on);
int32_t GetHeldDisplayState();
void SetHeldDisplayState(int32_t state);
int16_t GetCurCSListIndex();
void SetCurCSListIndex(int16_t index);

// The sorted CS list.
int16_t GetCSListCount();
int16_t GetCSListEntry(int16_t index);  // 0 outside the list
int16_t CSNumberToListIndex(int16_t n); // the list count when absent
int16_t InsertCSInList(int16_t n);
void RemoveCSFromList(int16_t n);
// The marked byte beside a list entry (index from 0): memory only, never saved; it goes with the
// entry and with the list's undo state. False outside the list.
bool GetCSListMarked(int16_t index);
void SetCSListMarked(int16_t index, bool on);

// The CS list as the CS list window (57) selects from it: the entries, their count and the
// current CS's index. The entries stay valid until the list next changes.
struct CSListSelection {
  const int16_t* entries;
  int16_t count;
  int16_t current;
};
CSListSelection& GetCSListSelection(CSListSelection& out);

void InvalidateCS(int16_t n, bool notify);
void DeselectCurCS();

// Part life cycle: after a part is opened, before it is written, when it closes.
// ---- Undo: the CS list and table, exchanged whole ---------------------------------------------
struct CSListState {
  std::vector<CSRec> table;  // name blocks are the state's own
  std::vector<int16_t> list;
  std::vector<int16_t> marked;  // the listed CSs whose marked byte is set, ascending
  int16_t curIndex = -1;
  uint16_t opCS = 1, pathCS = 1;
};
// A copy of the live list, table (each in-use record's name block duplicated), current list
// index and the operation and path CSs.
void CaptureCSListState(CSListState& out);
// Exchanges all of it with the live ones (the CS caches are cleared).
void SwapCSListState(CSListState& held);
// Frees the name blocks a state holds.
void DisposeCSListState(CSListState& s);

void LoadCSList();
void SaveCSList();
void ReleaseCSNames();
void InitCSRecord(int16_t n);
void LoadCSComment(int16_t n);

// ---- Creating, naming and selecting ---------------------------------------------------------

int16_t FindFreeCSSlot();
void AllocCSRecord(int16_t n);
int16_t NewCS(int16_t* listPos);
int16_t NewCSFromMatrix(const trMatrix& m, int32_t workPiece, const char* name);
void SetCSName(int16_t n, const char* text);
// buf holds kCSNameSize bytes. Without the prefix: the text after the stored number and ": ",
// whatever the number's width.
char* GetCSName(int16_t n, char* buf, bool withoutPrefix);
std::string GetCSNameString(int16_t n, bool withoutPrefix);
char* DefaultCSName(char* buf, int16_t n, bool reversed);  // buf: kCSNameSize bytes
void SetDefaultCSName(int16_t n, bool reversed);
bool SetCurCS(int16_t n, bool withEvents);
void FreeCSRecord(int16_t n);
void DeleteCSRecord(int16_t n);

// Lathe orientation: origin at the work piece's origin and X along the spindle (part Z).
bool IsLatheMatrix(const trMatrix& m);
bool IsLatheCS(int16_t n);

// ---- Events and services --------------------------------------------------------------------

// CS events: 0 machine-side CSs rebuilt, 1 created, 2 current about to change, 3 current
// changed, 4 about to be deleted, 5 deleted, 6 changed. Callbacks run in registration order.
using CSEventCallback = void (*)(int32_t event, int16_t cs, void* userData);
void RegisterCSEventCallback(CSEventCallback fn, void* userData);
void UnregisterCSEventCallback(CSEventCallback fn, void* userData);
void FireCSEvent(int32_t event, int16_t cs);

// What the CS layer asks of the views, dialogs, profile tools and operations. An empty hook
// gives the neutral answer: nothing done, preferences all off, no window open, no operation.
struct CSServiceHooks {
  void (*clearViewMatrixCacheForCS)(int16_t cs) = nullptr;
  void (*updateUtilityMarkers)() = nullptr;
  void (*getCSPrefs)(uint8_t prefs[5]) = nullptr;
  void (*refreshCSList)() = nullptr;
  bool (*isWindowOpen)(int16_t window) = nullptr;
  void (*setWindowTitle)(int16_t window, const char* title) = nullptr;
  void (*invalidateTile)(int16_t window, int16_t tile) = nullptr;
  void (*setProfileDepthClamped)(double depth) = nullptr;
  void (*installProfilerDrawCallback)() = nullptr;
  void (*releaseProfileCSHolder)() = nullptr;
  void (*resetProfileDepth)() = nullptr;
  bool (*diameterDisplaySuppressed)() = nullptr;
  // Operations 1 to 16,000: status (0 none), CS and effective CS.
  int32_t (*opStatus)(int32_t op) = nullptr;
  int16_t (*opCS)(int32_t op) = nullptr;
  int16_t (*opEffectiveCS)(int32_t op) = nullptr;
  int16_t (*solidSecondCS)(int16_t sg, int32_t slot) = nullptr;
};
void SetCSServiceHooks(const CSServiceHooks& hooks);
const CSServiceHooks& GetCSServiceHooks();
void GetCSPrefs(uint8_t prefs[5]);
