#pragma once
// The turret-group table: turret groups of the current machine definition by component id
// from 1, their world matrices, the axes above them (rotary ones cached), tool positions, the
// work pieces they reach, and the two settings a part may change on a group (shank size and
// back-end holder type, kept as 'tlhd' and remembered per machine). The lower layers reach the
// common queries through the machine seam (geometry/machine_def_seam.h: TGExists, ...).
#include "platform/vecmat.h"

#include <cstdint>
#include <string>
#include <vector>

class CMachDef;
class CTGDef;
class CToolPos;

void BuildTGTable();
// After nodes of the definition were added or deleted outside a build: the records point at
// their groups' nodes again and the axis cache is emptied; the holder settings stay.
void RelinkTGTable();
bool TGTableBuilt();
// The table length (the highest turret-group id); the lower layers ask GetTGCount of the seam.
int32_t TGTableCount();
const CTGDef* GetTGDef(int32_t n);
int GetTGNode(int32_t n);  // node index by name, -1 when none
int32_t GetFlowCount();

double GetTGBZeroOffset(int32_t n);
bool GetTGName(int32_t n, std::string& text);
bool TGCrossCL(int32_t n);
bool TGHolderLocked(int32_t n);
bool TGMillEnabled(int32_t n);
bool TGReversedB(int32_t n);
bool TGSupportsTCPOf(int32_t n);
bool TGCalcToolOffsets(int32_t n);
double GetTGShankSize(int32_t n);  // document units; 1 inch without a group

// Axes above a group (a group or index that does not exist answers the neutral value).
bool TGHasLinAxis(int32_t n, int i);
bool GetTGLinAxisLimits(int32_t n, int i, bool* limited, double limits[2]);
bool GetTGLinAxisMaxRapid(int32_t n, int i, double* rate);
bool TGHasRotAxis(int32_t n, int i);
bool GetTGRotAxes(int32_t n, int32_t* first, int32_t* second);
bool GetTGRotAxisDir(int32_t n, int i, TPt3d& direction);
bool GetTGRotAxisPos(int32_t n, int i, TPt3d& point);
bool GetTGRotAxisLimits(int32_t n, int i, bool* limited, double limits[2]);
double GetTGRotAxisZero(int32_t n, int i);
bool GetTGRotAxisZeroDir(int32_t n, int i, TPt3d* direction);

// Tool positions. A position outside the group's range, a missing group or a null definition
// gives a default position.
CToolPos& GetTGToolPos(const CTGDef* def, int32_t p, CToolPos& out);
CToolPos& GetTGToolPosDef(int32_t n, int32_t p, CToolPos& out);
CToolPos& GetToolTGPosDef(int32_t tool, CToolPos& out);
bool TGAllowLatheSubPos(int32_t n, int32_t p);
bool TGAllowMillSubPos(int32_t n, int32_t p);
bool ToolPosSingleOrient(int32_t tool);
bool ToolPosInRange(int32_t tool);
bool GetTGHolderAttachPos(int32_t n, int32_t p, TPt3d& point);
bool GetToolHolderAttachPos(int32_t tool, TPt3d& point);
bool TGUseToolID(int32_t n);

// Work pieces a group reaches.
void GetTGAccessWPs(int32_t n, std::vector<int32_t>& list);
int32_t GetTGFirstAccessWP(int32_t n);
bool TGCanAccessWP(int32_t n, int32_t wp);
int32_t FindTGAccessWP(int32_t wp, int32_t n);
const char* GetTGDefaultAxisSet(int32_t n, int32_t wp);  // null when either is missing

// Matrices between a group and a work piece (identity for a missing group).
const trMatrix* GetWorldToTGMatrix(int32_t tg);
const trMatrix* GetTGToWorldMatrix(int32_t tg);
trMatrix& GetTGToWPMatrix(int32_t tg, int32_t wp, trMatrix& out);
trMatrix& GetWPToTGMatrix(int32_t wp, int32_t tg, trMatrix& out);
TPt3d& TransformTGPosToWP(int32_t tg, int32_t wp, TPt3d& point);
TPt3d& TransformTGDirToWP(int32_t tg, int32_t wp, TPt3d& direction);
TPt3d& TransformWPPosToTG(int32_t wp, int32_t tg, TPt3d& point);
TPt3d& TransformWPDirToTG(int32_t wp, int32_t tg, TPt3d& direction);

bool SetTGShankSize(int32_t n, double size);
bool SetTGBackend(int32_t n, int32_t type);
bool SetTGHolderLock(int32_t n, bool flag);
bool SetTGMillEnabled(int32_t n, bool flag);

void SaveTGHolders();
void SaveTGHoldersToApp();
std::string TGHoldersKey(int32_t n);

// The head of a work piece's rotary chain, else the first rotary axis of turret group 1.
bool GetWPSpindleDir(int32_t n, TPt3d& direction);

// Fills the machine seams of the lower layers (work pieces, turret groups, flows, stock box)
// and registers the part-flow steps of the tables. Start-up and tests call it once.
void InstallMachineTableServices();
