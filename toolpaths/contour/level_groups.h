#pragma once
// Contour operations by level groups: when the face sections flag some levels, every unflagged
// level starts a group that also takes the flagged levels met since the previous unflagged one.
// Each level's regions are cut into nets (the pieces of a loop between marked features and check
// edges), every net becomes a level loop record, records of consecutive groups are linked, and the
// records are finally ordered into operations.
#include <cstdint>
#include <vector>

#include "pathdata/regions/path_region.h"

struct ContourRegionSets;
struct CRgnContainer;
struct trOpInfo;

struct LevelLoopRecord {
  uint8_t visited = 0;
  uint8_t closed = 0;
  CPathRgn regionA;  // the net (closed shape for a whole loop, else an open shape)
  CPathRgn regionB;  // the whole loop the net was cut from, oriented
  CPathRgn regionC;  // the net as an open shape
  int32_t lastShapeA = -1;
  std::vector<int32_t> links;  // indices of linked records, ascending
  std::vector<LevelLoopRecord> children;  // records of the flagged levels attached to this one
  int32_t group = 0;
};
using LevelRecords = std::vector<LevelLoopRecord>;

// The orientation of the region's last shape (1 counter-clockwise, 0 clockwise); 1 when it cannot
// be told.
int32_t LastShapeOrientation(CPathRgn& region);
// 0 when the record's whole loop runs in the cut direction (setting), 1 otherwise.
int32_t ClassifyLevelRecord(LevelLoopRecord& record, int32_t setting);
// The XY boxes of the two records' whole loops overlap, grown by the geometric tolerance.
bool LevelRecordsOverlap(LevelLoopRecord& a, LevelLoopRecord& b);

// Cross-links of the new records with the previous ones of the same classification; indices are
// positions in the final record list (previous from base, new after them).
void LinkLevelLoops(int32_t setting, int32_t base, LevelRecords& previous, LevelRecords& fresh);
// Each new record becomes a child of one previous record.
void AttachLevelLoops(int32_t setting, LevelRecords& previous, LevelRecords& fresh);
// The records into operations of process: one per chain of linked records when the process asks
// for one operation per chain, else one holding them all. Data slots go to createdOps.
void OrderLevelRecords(LevelRecords& records, int16_t process, std::vector<int16_t>& createdOps);

// One record per net of every shape of levelRegion, appended to out.
void BuildLevelLoopRecords(CPathRgn& levelRegion, const trOpInfo& info, int32_t tool, CRgnContainer* m,
                           CRgnContainer* set1, LevelRecords& out);
// The driver: 0, or -5265 when there is nothing to work on or the flags do not match the levels.
int16_t CreateLevelContourOps(int16_t process, CRgnContainer* p, CRgnContainer* m, ContourRegionSets& sets,
                              std::vector<double> levels, std::vector<bool> levelFlags,
                              std::vector<int16_t>& createdOps);
