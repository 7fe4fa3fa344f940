#pragma once
// The vocabulary of the link paths that move machine axes: axis items (the entries of AXIS MOVE
// and axis-state elements), node-position records, the moves written around interpolation
// markers, tests on machine-axis moves, and the visitors that walk a path's axis elements.
#include <cstdint>
#include <string>
#include <vector>

#include "pathdata/elements/axis_records.h"
#include "pathdata/steppers/mach_tree.h"
#include "platform/vecmat.h"

class CFeature;
class CPath;
class PathBuffer;

// ---- Axis items (72 bytes: name, mode, value, kind 10, index -1, 0, step, 0) ----
enum : int32_t { kAxisItemAbsolute = 0, kAxisItemIncremental = 1, kAxisItemShortWay = 2 };
AxisMoveEntry MakeAxisItem(const std::string& name, int32_t mode, double value, double step = 0);
std::string AxisItemName(const AxisMoveEntry& item);
double AxisItemStep(const AxisMoveEntry& item);
// An incremental item of (nearly) no distance moves nothing.
bool AxisItemIsEmpty(const AxisMoveEntry& item);
// Appends the item unless it is empty; true when appended.
bool AddAxisItem(AxisMoveList& list, const AxisMoveEntry& item);
// The first item named as the node; null when none.
const AxisMoveEntry* FindAxisItem(const AxisMoveList& items, const MachTree::AxisNode& node);
// Applies the item to values[index] of the node's axis index (0 to 5: X, Y, Z, A, B, C; linear
// axes 0 to 2, rotary axes 3 + their index). False when the node has no usable index.
bool ApplyAxisItem(const AxisMoveEntry& item, const MachTree::AxisNode& node, double values[6]);
// The short-way target of a rotary item: whole turns to within 180 degrees of the node's
// value, then into its limits when it has them.
double ShortWayTarget(double target, const MachTree::AxisNode& node);

// ---- Node-position records (180 bytes) ----
// Offsets this layer reads and writes: valid flag (int32 at 0), position (3 doubles at 4), node
// id (kind, a, b as int32 at 28), related node ids (seven at 76), axis mask (int32 at 168),
// move mode (int32 at 172).
inline constexpr int32_t kNodePosValid = 0;
inline constexpr int32_t kNodePosPoint = 4;
inline constexpr int32_t kNodePosID = 28;
inline constexpr int32_t kNodePosRelated = 76;
inline constexpr int32_t kNodePosMask = 168;
inline constexpr int32_t kNodePosMode = 172;
struct NodePosition {
  bool valid = false;
  TPt3d pos;
  MachTree::NodeID id;
  int32_t mask = 0;
  int32_t mode = 0;
  // The end nodes and axes of the interpolation set the position was written for.
  MachTree::NodeID related[7] = {MachTree::kNoneID, MachTree::kNoneID, MachTree::kNoneID, MachTree::kNoneID,
                                 MachTree::kNoneID, MachTree::kNoneID, MachTree::kNoneID};
};
// Writes the fields above into a record (the other bytes kept; InitNodePosRec for a new one).
void WriteNodePosRec(const NodePosition& p, uint8_t* rec);
NodePosition ReadNodePosRec(const uint8_t* rec);
// Stations and tool nodes stand for their turret group, parts for their work piece.
MachTree::NodeID NormaliseNodeID(const MachTree::NodeID& id);

// ---- Move classes ----
// Field 5: 1 leaving the part, 2 entering the next operation, 3 between operations off the part.
enum : int32_t { kMoveLeavePart = 1, kMoveEnterOp = 2, kMoveOffPart = 3, kMoveToXY = 7 };
// Field 0 = value & 7, field 1 = (value >> 3) & 7.
void SetMoveClass(CFeature& f, int32_t value);
void MarkAxisMoveClass(CFeature& f, int32_t moveClass);

// ---- Moves around interpolation markers ----
void WriteMarkerMove(int32_t rapidFlag, int32_t moveClass, const TPt3d& from, const TPt3d& to, PathBuffer& buf,
                     bool setField6);
void WriteMoveToXY(int32_t rapidFlag, const TPt3d& point, const TPt3d& xy, PathBuffer& buf);
void WriteMoveToZ(int32_t rapidFlag, int32_t moveClass, const TPt3d& point, double z, PathBuffer& buf, bool flag);
void WriteMoveFromZ(int32_t rapidFlag, int32_t moveClass, double z, const TPt3d& point, PathBuffer& buf, bool flag);
void WriteRetractToZ(int32_t rapidFlag, const TPt3d& point, double z, PathBuffer& buf);
void WritePlungeFromZ(int32_t rapidFlag, double z, const TPt3d& point, PathBuffer& buf);
// 1 when the toolpath has tool-axis vectors or the operation rapids in.
int32_t OpRapidIn(int16_t op);
bool LatheOpsLinkable(int16_t a, int16_t b);
// The depth per repeat times n when the operation's base CS list equals its full list; else 0.
double RepeatDepthShift(int16_t op, int32_t n);

// ---- Tests on machine-axis moves ----
void ClearMachineAxisMasks(CFeature& f);
bool AnyRotaryAxisMoves(const CFeature& f);
bool IsNullMotion(const CFeature& f);
bool IsPlainMoveClass(const CFeature& f);
inline int32_t ClearAxisBit(int32_t mask, int32_t index) { return mask & ~(1 << index) & 63; }
// 8 << the axis index of the rotary slot; 0 for an empty slot.
int32_t RotaryAxisBit(const InterpSetAxis& slot);
bool AxisValueDiffers(const MachTree::AxisNode& node, const double values[6]);
void AxisInterval(const MachTree::AxisNode& node, const double values[6], double out[2]);

// ---- Path visitors ----
// The items of the set's linear and rotary axes applied to a position (x, y, z, A, B, C).
void ApplyItemsToPos(double pos[6], const AxisMoveList& items, const InterpSet& set);
// The same for every AXIS MOVE and axis-state element of the path, in order.
void ApplyPathItemsToPos(double pos[6], CPath& path, const InterpSet& set);
void CollectNodePositions(std::vector<NodePosition>& list, CFeature& f);
// A node-position element carrying the record (valid records only); false when nothing written.
bool WriteNodePosition(const NodePosition& rec, int32_t mode, CPath& path);
// The same with the node-position feature type given (setting or initial position); no validity
// test of the record.
bool AppendNodePositionFeature(const NodePosition& rec, int32_t type, int32_t mode, CPath& path);
// A node-position element carrying only the record's node id (an empty position).
bool WriteNodeRelease(const NodePosition& rec, int32_t mode, CPath& path);
// The interpolation-marker settings by position (0 to 4): polar and cylindrical. Until the move
// buffers' settings hold them every position is on, as the link builders write the markers.
struct InterpMarkerSettings {
  bool polar[5] = {true, true, true, true, true};
  bool cyl[5] = {true, true, true, true, true};
};
void SetInterpMarkerSettings(const InterpMarkerSettings& s);
const InterpMarkerSettings& GetInterpMarkerSettings();
bool PolarInterpEnabledAt(int16_t op, int32_t position);
bool CylInterpEnabledAt(int16_t op, int32_t position);

// Node positions kept per (normalised) node id while a path is walked.
class NodePositionTable {
 public:
  // AXIS MOVE and axis-state elements move the kept positions of the axes they name (linear axes
  // of the tree by their index); node-position elements store their record under the normalised
  // id, replacing the one kept.
  void apply(CFeature& f, const MachTree::NodePtr& tree);
  const NodePosition* find(const MachTree::NodeID& id) const;
  size_t size() const { return positions_.size(); }

 private:
  std::vector<NodePosition> positions_;
};
// Node-position elements: the id normalised and the mode set to 2; answers the node the id
// names in the tree (null when none or for other elements).
MachTree::NodePtr NormaliseFeatureNodes(CFeature& f, const MachTree::NodePtr& tree);
// A motion element through the matrix; machine-axis moves move their points and keep their
// rotary values.
void TransformFeaturePoints(CFeature& f, const trMatrix& m);

// Replays the path's axis elements on the tree in path order. AXIS MOVE and axis-state elements
// set the axes they name. A node-position element holds its node at its point in the frame of its
// interpolation set's part-side end, moving the set's linear axes there; while it holds, the
// items of those linear axes give the node's coordinates in that frame (the axis index picks x,
// y or z), so the node is posed again after each element that names them.
void ReplayPathAxes(CPath& path, const MachTree::NodePtr& tree);
