#pragma once
// The post operation records: for every operation instance a posting run posts, the values
// the built-ins and the operation flow read while the program runs (tool, turret group, work
// piece, flow, spindle, tool-length offset, rotary indexing, drilling chain, order marks) and,
// for lathe parts, the lathe cycle parameters. The pre-load fills them once per run.
#include <cstdint>
#include <map>
#include <memory>

#include "pathdata/steppers/mach_tree.h"  // OpInstID

#pragma pack(push, 1)
struct trPostOperation {
  int16_t tool = 0;
  int32_t postState = 0;
  int32_t turretGroup = 0;
  int32_t workpiece = 0;
  int32_t flow = 0;
  uint8_t cycleFlag = 0;  // mill drilling with a standard cycle: the drilling option is set
  int32_t tlOffset = 0;
  int32_t spindleDir = 0;  // 0 forward, 1 reverse, 2 off
  int32_t spindleDir2 = 0;
  int32_t rpm = 0;  // -1 when none
  int32_t rpm2 = 0;
  double infoZ = 0;
  uint8_t rotaryMill = 0;
  int16_t rotaryRepeats = 0;
  double rotaryStep = 0;
  double rotaryAngle = 0;
  int32_t latheMode = 0;  // tool-change kind against the previous operation; 2 undetermined
  uint8_t toolChange = 0;
  uint8_t firstOfFlow = 0;
  uint8_t firstToolOfFlow = 0;
  uint8_t lastToolOfFlow = 0;
  uint8_t lastOfFlow = 0;
  uint8_t indexChange = 0;
  uint8_t coolantChange = 0;
  uint8_t isChainHead = 0;
  int32_t chainSub = -1;
  int32_t chainHead = -1;  // first operation of the drilling chain; -2 without an earlier partner
  double drillStartZ = 0;  // clearance value of standard mill drilling
  double partZeroZ = 0;
};

// The threading and further cycle values of a turning station, in record order.
struct trLatheThread {
  uint8_t stationOption4 = 0, stationOption5 = 0, stationOption6 = 0, stationOption7 = 0;
  uint8_t singleCut = 0;  // the thread is cut in one pass
  double threadStartX = 0;  // X of the thread's start (major) diameter
  double cutDepth = 0;      // depth of one threading cut
  double cycleLength1 = 0, cycleLength2 = 0, cycleLength3 = 0, cycleLength4 = 0;
  double cycleFactor = 0;
  int16_t cycleCount1 = 0, cycleCount2 = 0;
  double cycleX1 = 0;
  double cycleZ2 = 0, cycleZ3 = 0;
  double cycleDiameter1 = 0, cycleDiameter2 = 0, cycleDiameter3 = 0;
};

// The pattern-shift and taper values.
struct trLathePShift {
  uint16_t patternShiftCuts = 0;
  double taperZ = 0;
  double taperX = 0;
};

// The turning-station record of a lathe operation instance (GetPostOpTurnStation).
struct trLatheOperation {
  int32_t stationKind = 0;  // direction kind of the cut: the side code from the ID/OD code
  double stationX = 0, stationZ = 0;  // X and Z stock allowances of a rough cycle
  uint8_t stationOption1 = 0;
  // The spindle speed and surface speed in force, then the operation's own two, which each
  // operation's reset copies back. The surface speeds keep the record's fraction (152.4 metres
  // a minute is 500 feet, 152 is 498): the posted speed is converted from them once and rounded.
  int32_t spindleSpeed = 0;
  double spindleSpeedB = 0;
  int32_t spindleSpeedCopy = 0;
  double spindleSpeedBCopy = 0;
  int32_t spindleDir = 0;  // the built-ins do not read the two directions
  int32_t spindleDirB = 0;
  int32_t speedLimit = 0;   // the maximum spindle speed under constant surface speed
  int32_t spindleKind = 0;  // the cycle style: 1 rough, 2 pattern shift, 3 the third style, 4 none
  uint8_t stationOption2 = 0;  // the operation is posted as a cycle
  uint8_t stationOption3 = 0;  // a cut-off
  double cycleValue = 0;
  double cycleZ1 = 0;        // the cycle's start Z; a drilling cycle's Z reference
  double threadFinishX = 0;  // X of the thread's finish (minor) diameter
  double finishZ = 0;        // the Z at which the cycle finishes
  double taperAngle = 0;     // degrees
  trLatheThread rThread;
  trLathePShift rPShift;
};
#pragma pack(pop)
static_assert(sizeof(trPostOperation) == 102);
static_assert(sizeof(trLatheThread) == 113);
static_assert(sizeof(trLathePShift) == 18);
static_assert(sizeof(trLatheOperation) == 234);

struct trPostOpRecord {
  std::shared_ptr<trPostOperation> postOp;
  std::shared_ptr<trLatheOperation> latheOp;  // lathe parts only
};

struct OpInstIDLess {
  bool operator()(const OpInstID& a, const OpInstID& b) const {
    return a.op != b.op ? a.op < b.op : a.inst < b.inst;
  }
};
using PostOpRecordMap = std::map<OpInstID, std::shared_ptr<trPostOpRecord>, OpInstIDLess>;

// The table of the running program, emptied and refilled by every pre-load.
PostOpRecordMap& PostOpRecords();

// Fills a new record for a posted instance from the operation table.
void FillPostOperation(const OpInstID& inst, trPostOperation& rec);
// Gives every posted instance of every flow its lathe cycle parameters (lathe parts).
void PreloadLatheCycles();
// The record of an instance; a post error when the instance has none.
trPostOperation& GetPostOpRecord(const OpInstID& inst);
trPostOperation* FindPostOpRecord(const OpInstID& inst);
// Its turning-station record; an instance without one (a static part station) raises the post
// error about a mill part posted with a lathe post.
trLatheOperation& GetPostLatheOp(const OpInstID& inst);
inline trLatheOperation& GetPostOpTurnStation(const OpInstID& inst) { return GetPostLatheOp(inst); }

// Run state of the fill.
double& LastRotaryIndexAngle();
bool& LegacyGeoRadFound();
// Lowest and highest work fixture offset numbers the operations use.
int16_t& LowestWFO();
int16_t& HighestWFO();
// Smallest and largest coordinate-system number of the posted instances (32000 and 0 before any).
int16_t& LowestCSNumber();
int16_t& HighestCSNumber();
// Both ranges back to their start, before the fill.
void ResetWFORange();

// The drilling chain link of a mill drilling operation made by a process.
void LinkDrillChain(trPostOperation& rec, int16_t op);
