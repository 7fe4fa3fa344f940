#pragma once
// The work-piece table: one record per work piece of the current machine definition, joining
// the definition's node with what the part keeps for it (stock box, part offset, clearances,
// display frame, lathe lengths, guide bushing) and the matrices between machine (world) and
// work-piece coordinates. Work pieces are numbered by their component id from 1. Lengths in
// the table are document units; the definition and the remembered values are metres.
#include "platform/vecmat.h"

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

class CNodeDef;
class CWPDef;

static_assert(std::endian::native == std::endian::little, "the part records are little-endian images");

// What the part keeps of one work piece: the resource 'pinf', 240 bytes in the field order
// below with no gaps (EncodePartInfo, DecodePartInfo).
struct WPPartInfo {
  double stockMax[3];
  double stockMin[3];
  double partOffset[3];
  int32_t initialStock;
  int32_t preloadStock;
  int32_t shown;
  double clearance[3];
  int32_t displayFrame;
  double frameOrigin[3];
  double frameX[3];
  double frameY[3];
  double chuckWidth;
  uint8_t reserved[24];
  double frontFaceAllowance;
  double backFaceAllowance;
  double cutOffWidth;
};
inline constexpr size_t kPartInfoBytes = 240;
void EncodePartInfo(const WPPartInfo& info, uint8_t out[kPartInfoBytes]);
void DecodePartInfo(const uint8_t in[kPartInfoBytes], WPPartInfo& info);

// One rotary axis below which a work piece sits, in work-piece coordinates: a 76-byte record
// of the resource 'aXis' (three of them, 228 bytes; EncodeRotAxes, DecodeRotAxes).
struct WPRotAxisRec {
  int32_t inUse;
  int32_t next;  // axis index of the next axis up the chain, -1 at the top
  double point[3];
  double dir[3];
  int32_t limited;
  double minLimit;
  double maxLimit;
};

struct WPRotAxes {
  WPRotAxisRec rec[3];
};
inline constexpr size_t kRotAxesBytes = 228;
void EncodeRotAxes(const WPRotAxes& axes, uint8_t out[kRotAxesBytes]);
void DecodeRotAxes(const uint8_t in[kRotAxesBytes], WPRotAxes& axes);

struct GuideBushInfo {
  double faceZ = 0;
  double totalDepth = 0;
  double innerDepth = 0;
  double length4 = 0;
  double outerDia = 0;
  int32_t checkSwiss = 0;
};
GuideBushInfo DefaultGuideBush();
// The 48-byte 'bush' layout: version 3 on write; a block read by its version, fields of a
// lower version (or a block too short for its version) keep what bush already holds.
void EncodeGuideBush(const GuideBushInfo& bush, uint8_t out[48]);
bool DecodeGuideBush(const uint8_t* bytes, size_t size, GuideBushInfo& bush);

struct WPRecord {
  int32_t node = -1;
  WPPartInfo info{};
  WPRotAxes rotAxes{};
  trMatrix worldToWP;
  trMatrix wpToWorld;
  trMatrix worldToDisplay;
  trMatrix displayToWorld;
  GuideBushInfo bush = DefaultGuideBush();
};

// Metres to document units (39.37007874 for an inch part, 1000 otherwise) and back.
double MetresToDoc();
double DocToMetres();

// ---- Table ------------------------------------------------------------------------------------

// Builds the table from the_machine_def and the open part (or the remembered values, or the
// defaults). Installed as the machine seam's BuildWPTable.
void BuildWPTableNow();
bool WPTableBuilt();
// The record of an existing work piece, null otherwise (valid until the next rebuild).
const WPRecord* GetWPRecord(int32_t n);
WPRecord* EditWPRecord(int32_t n);
// After nodes of the definition were added or deleted outside a build: every record is pointed
// at its work piece's node again and its matrices recomputed; what the part set stays.
void RelinkWPTable();
const CWPDef* GetWPDef(int32_t n);
bool WPNameOf(int32_t n, std::string& text);  // empty text and false when it does not exist
bool IsTableWP(int32_t n);
bool WPHasGuideBush(int32_t n);
bool WPIsStockType1(int32_t n);
bool AnyWPSpinsPart();
bool WPSpinsPart(int32_t n);
// The first axis node of that type (0 linear, 1 rotary) and index at or above the node, -1 when
// none. Ends on a parent cycle.
int FindAxisAbove(int node, int type, int index);
bool WPHasLinAxis(int32_t n, int index);
bool GetWPLinAxisLimits(int32_t n, int index, bool* limited, double limits[2]);
bool GetWPLinAxisMaxRapid(int32_t n, int index, double* rate);
bool GetWPRotAxisMaxRapid(int32_t n, int index, double* rate);

// ---- Part-info fields (a number without a work piece reads 0 / false and writes nothing) ----

double GetWPStockMax(int32_t n, int i);
double GetWPStockMin(int32_t n, int i);
bool SetWPStockMax(int32_t n, int i, double v);
bool SetWPStockMin(int32_t n, int i, double v);
bool GetWPBox(int32_t n, CBox3d& box);
bool GetWPStockBox(int32_t n, int16_t cs, CBox3d& box);
bool SetWPStockBox(int32_t n, int16_t cs, const CBox3d& box);
int32_t FindInitialStockWP(int32_t n);  // nearest work piece holding the initial stock, 0: none
bool WPHasInitialStock(int32_t n);
void SetWPInitialStock(int32_t n, bool flag);
bool WPHasPreloadStock(int32_t n);
void SetWPPreloadStock(int32_t n, bool flag);
bool IsWPShown(int32_t n, bool orCurrent);
void SetWPShown(int32_t n, bool flag);
TPt3d GetWPPartOffsetVec(int32_t n);
double GetWPPartOffsetCoord(int32_t n, int i);
void SetWPPartOffsetCoord(int32_t n, int i, double v);
void SetWPPartOffsetVec(int32_t n, const TPt3d& v);
double GetWPClearance(int32_t n, int i);
void SetWPClearance(int32_t n, int i, double v);
double GetWPChuckWidth(int32_t n);
void SetWPChuckWidth(int32_t n, double v);
double GetWPFrontFaceAllowance(int32_t n);
void SetWPFrontFaceAllowance(int32_t n, double v);
double GetWPBackFaceAllowance(int32_t n);
void SetWPBackFaceAllowance(int32_t n, double v);
double GetWPCutOffWidth(int32_t n);
void SetWPCutOffWidth(int32_t n, double v);

double GetWPGuideBushFaceZ(int32_t n);
void SetWPGuideBushFaceZ(int32_t n, double v);
double GetWPGuideBushTotalDepth(int32_t n);
void SetWPGuideBushTotalDepth(int32_t n, double v);
double GetWPGuideBushInnerDepth(int32_t n);
void SetWPGuideBushInnerDepth(int32_t n, double v);
double GetWPGuideBushLength4(int32_t n);
void SetWPGuideBushLength4(int32_t n, double v);
double GetWPGuideBushOuterDia(int32_t n);
void SetWPGuideBushOuterDia(int32_t n, double v);
bool GetWPCheckSwiss(int32_t n);
void SetWPCheckSwiss(int32_t n, int32_t flag);  // the low byte, as 0 or 1

// ---- Matrices (identity for a number without a work piece) -------------------------------------

const trMatrix* GetWorldToWPMatrix(int32_t n);
const trMatrix* GetWPToWorldMatrix(int32_t n);
const trMatrix* GetWorldToWPDisplayMatrix(int32_t n);
const trMatrix* GetWPDisplayToWorldMatrix(int32_t n);
trMatrix& GetWPToWPMatrix(trMatrix& out, int16_t csA, int16_t csB);

// ---- Other queries -------------------------------------------------------------------------

int32_t GetTailstockHomePos(int32_t n, TPt3d& point);  // -1 and (0, 0, 0) without a tailstock
int32_t GetCurOpCSWP();
void SetCurCSForWP(int32_t n);
// The stock boxes of all records (two corners each, table order); false for an empty table.
bool CopyWPStockBoxes(std::vector<CBox3d>& boxes);
void SwapWPStockBoxes(std::vector<CBox3d>& boxes);
void PushWPPositionMode(bool flag);
void PopWPPositionMode();
bool UseDisplayFramePosition();
double GetWPRotZeroAngle(int32_t n, int index);

// ---- Saving ----------------------------------------------------------------------------------

void SaveWPTable();       // the part's 'pinf', 'aXis' and 'bush' resources
void SaveWPTableToApp();  // the part's resources, then the values remembered for this machine

// The three remembered-value keys of a work piece for the current machine.
std::string WPPartInfoKey(int32_t n);
std::string WPRotAxesKey(int32_t n);
std::string WPGuideBushKey(int32_t n);

// ---- Rotary axes and display frames ---------------------------------------------------------

bool ComputeWPRotAxes(int32_t n, WPRotAxes& block);
// The part's 'aXis' n, else the block remembered for this machine (points scaled from metres);
// false when neither exists with its exact size.
bool ReadWPRotAxesRes(int32_t n, WPRotAxes& block);
void CompleteRotAxisFrame(WPRotAxes& block);
// The in-use axis indices from the head (nearest the work piece) up the chain, at most three.
int ChainOrder(const WPRotAxes& block, int order[3]);
bool GetWPRotAxes(int32_t n, int32_t* first, int32_t* second, int32_t* third, bool withDefaults);
bool WPHasRotAxis(int32_t n, int i);
bool IsRotaryWP(int32_t n);
bool GetWPRotAxisDir(int32_t n, int i, TPt3d& direction);
bool GetWPRotAxisLimits(int32_t n, int i, bool* limited, double limits[2]);
bool GetWPRotAxisPos(int32_t n, int i, TPt3d& point);
bool GetWPRotAxisZeroDir(int32_t n, int i, TPt3d* direction);
bool GetWPFirstRotAxisDir(int32_t n, TPt3d& direction);
double GetWPAxisDirSignOf(int32_t n);
int32_t WPAxisDirSign(int32_t n);  // the same as -1 or 1, as the seams take it
bool GetWPSpindleDir(int32_t n, TPt3d& direction);
bool HasDisplayFrame(int32_t n);
bool GetWPDisplayMatrix(int32_t n, trMatrix& matrix);
void SetWPDisplayMatrix(int32_t n, const trMatrix& matrix);
void SetWPDisplayFrameFlag(int32_t n, bool flag);

// The machine-data change notification the setters fire. Until the part-data callback rows
// exist it goes to this hook (tests count it).
void SetMachineDataChangedHook(void (*hook)());
void NotifyMachineDataChanged();

// Carry-over defaults (tests).
void ResetWPCarryDefaults();

// Called after a work piece's matrices were recomputed: the display clears its view matrix
// cache (`ClearViewMatrixCache`). Null: nothing.
void SetWPMatricesChangedHook(void (*hook)());
