#pragma once
// A lathe tool's database holder as the rest of the program sees it: its data in the part's
// units, its outline placed for rendering and for plug-ins, the tool's reference offset (from the
// programmed point to the tool's reference point) and a short description of holder and insert.
// Records found once are kept for the run: a holder id reaches the database once.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vecmat.h"

class CPath;
struct tLTHolder;
struct tLTHolderPoly;

struct LatheHolderData {
  int16_t code = 0;    // the id, truncated
  uint8_t flagA = 0;
  uint8_t flagB = 0;   // a neutral holder
  double shankSize = 0;     // inches
  double fDim = 0;          // inches
  double firstLength = 0;   // inches
  double secondLength = 0;  // inches
  double refAngle = 0;      // degrees: the direction the reference offset is laid off along
  double thirdLength = 0;   // inches (the record's length)
  double gageTipRad = 0;    // inches
  std::string name;
};

// The holder's own outline: count points (x, y), at most twelve.
struct LatheHolderOutline {
  int16_t count = 0;
  double points[12][2] = {};
};

// 1 and the holder's data (and outline when asked) from the kept records, the database asked
// only the first time; 0 when the database does not have it (not kept).
int32_t LookupLatheHolder(double id, LatheHolderData* out, LatheHolderOutline* outline);
// The whole record the same way (for the lathe tool class's lookups).
int32_t LookupLatheHolderRecord(double id, tLTHolder* out, tLTHolderPoly* poly);
// Forgets the kept records (a different database was opened).
void ClearLatheHolderCache();
// How often the database was asked for one lathe record since the cache was cleared.
int32_t LatheHolderLookupCount();

// 1 for a lathe tool on a database holder (holder type neither 2 nor 3) the database has.
int32_t GetToolHolderData(int32_t tool, LatheHolderData* out, LatheHolderOutline* outline);
// Part units; 0 without a database holder.
double ToPartUnits(double inches);
double GetToolHolderShankSize(int32_t tool);
double GetToolHolderFDim(int32_t tool);
double GetToolHolderFirstLength(int32_t tool);
double GetToolHolderSecondLength(int32_t tool);
double GetToolHolderThirdLength(int32_t tool);
double GetToolHolderGageTipRad(int32_t tool);
// The holder's reference angle, else the tool's insert angle.
double GetToolHolderRefAngle(int32_t tool);
// flagB of a database holder; without one true for grooving and cut-off tools (210, 211).
bool ToolHasHolderFlag(int32_t tool);

// Insert angle less the tip half-angle (the insert angle alone for 210 and 211), and 90 less
// the insert angle and the half-angle (twice the half-angle for 210 and 211); 0 for tools
// without edge angles.
double InsertStartAngle(int32_t tool);
double InsertEndAngle(int32_t tool);

// The vector from the programmed point to the tool's reference point, part units.
TPt3d GetToolRefOffset(int32_t tool);
// Inches to the part's units, then moved by the reference offset.
trMatrix& GetHolderMatrix(int32_t tool, trMatrix& out);
// The holder outline placed by GetHolderMatrix, cut to the tool's rendered holder length; empty
// without a database holder or an outline.
std::vector<TPt3d> GetHolderOutline(int32_t tool);
// The same as a closed chain of lines appended to path (opened as a temporary path when it is
// not open), turned by orientation when given; false when there is no outline.
bool GetHolderOutlinePath(int32_t tool, const trMatrix* orientation, CPath& path);
double GetHolderOutlineMaxX(int32_t tool);

// Lines of a value and its label (text list 18), each ended by a carriage return; at most 255
// characters and a NUL into text (256 bytes).
void DescribeLatheTool(int32_t tool, char* text);

// The database's lathe holders that fit lathe tool n, into the registry's lathe list; the
// current holder index 0. The number listed.
int32_t LoadMatchingLatheHolders(int32_t tool);
// Whether the database has holders for lathe tool n of a holder type (mode) and a hand (flag):
// asked by the tool's insert kind (its kind less 200), its size code (the holder style the
// database files its holders by), turret group 1's shank size in inches and the length
// tolerance. False for a tool number that holds no lathe tool.
bool LookUpLatheHolder(int32_t mode, int32_t tool, int32_t flag);
// The list entry of the tool's holder id made the current index; true when listed.
bool FindToolHolderIndex(int32_t tool);
// The entry at the current index, when the tool's holder id is listed.
bool GetCurrentHolderData(int32_t tool, tLTHolder* out);
// The index of the entry with exactly that id; -1 when none or the tool's holder type is 2.
int32_t FindLatheHolderIndex(int32_t tool, double id);
double GetLatheHolderId(int32_t index);
