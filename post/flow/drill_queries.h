#pragma once
// What the drilling built-ins ask about an operation: whether it drills for the post (a
// standard mill drill or a five-axis drill of a plug-in), with which cycle and peck value,
// whether an earlier operation drills the same hole pattern (so that the post can call it as a
// subprogram), the operation kinds some posts treat alike, and how an attribute name splits
// into a group and a key.
#include <cstdint>
#include <string>

#include "pathdata/steppers/mach_tree.h"  // OpInstID

// A five-axis custom operation whose toolpath has tool-axis vectors: it carries the group
// "ZA-5RORI-DRILL" with an integer "CycleType". Any other operation: IsDrillForPost.
bool IsOp5AxisDrillOp(int16_t op);
bool IsDrillCycle(int16_t op, int32_t cycle);
// The peck retract for cycle types 5, 6 and 8, the peck clearance for the others.
double GetOpPeckValue(int16_t op);

bool IsMillThreadOp(int16_t op);
// A contour, or a drilling operation milled as a contour (cycle 13).
bool IsContourLikeOp(int16_t op);
// A pocket, or a drilling operation milled as a pocket (cycle 12).
bool IsPocketLikeOp(int16_t op);
// A lathe operation other than a utility whose toolpath has tool-axis vectors.
bool IsLatheIJKOp(int16_t op);
// The text after the last "." of the custom type name (all of it when it has none or ends with
// one) is "MoveTool" in any case.
bool IsMoveToolOp(int16_t op);
// A mill operation whose coordinate system is not planar.
bool IsOpCSTilted(int16_t op);

// Whether the cutting-side normal of a turned operation points to the negative side of axis
// (0 X, 1 Y, 2 Z) in the tool's cutting frame: the normal of the line from the toolpath's first
// to its last point, (-dy, dx), with dy negated when the operation's cut direction matches its
// tool's, turned over when that match and tool side 1 disagree. False for an operation without
// a lathe post record, one the post does not turn, a path without moves or one that ends where
// it starts.
bool IsLatheCutNormalNegative(int32_t axis, int16_t op);
// The same test by its operation-flow name, for an instance (the operation's first instance
// carries the record it reads).
inline bool AxisMirroredForOp(int32_t axis, const OpInstID& inst) { return IsLatheCutNormalNegative(axis, inst.op); }

// Both drilling operations of one process, coordinate system and flow, with stored toolpaths of
// the same number (above 1) of elements of the same types: every hole at the same X and Y, and
// each later one shifted in Z by the shift of their first holes (with `noDrillSubsWithZ` also
// every later hole at the later path's first Z); tool-control elements of code 55 alike in
// their two values; no moves other than holes.
bool SameDrillPattern(int16_t later, int16_t earlier);
// The depth an operation cuts to, by its cycle kind (part units): a contour's or pocket's cut
// depth, a milled drilling cycle's Z step, and for another drilling cycle the depth it drills
// below its R level (the R level less the first hole's bottom); for a turning cycle its
// station's depth: a rough cycle's X step of a pass, a thread's cut depth. 0 for an operation
// without one of these and a drilling without holes.
double GetOpCutDepth(int16_t op);

// An attribute name as group and key: a name of a custom drill cycle's stream schema is a key
// of that stream; a name with a colon is group, colon, key (further parts ignored); any other
// name is a key of the operation's own.
void ResolveOpAttributeName(int16_t op, const std::string& name, std::string& group, std::string& key);

// Attributes of an operation: a key of the group's schema (an attribute group is a custom data
// stream of the operation) or, without a group, of the operation's own custom data. Types: 1, 2
// and 4 signed integers of that width, 8 a real, 9 and above text; 0 for no attribute. A name
// without a typed attribute reads the post text the working operation holds under it.
int32_t GetOpAttributeType(int16_t op, const std::string& group, const std::string& key);
double GetOpAttributeNumber(const std::string& name, int16_t op);
int32_t GetOpAttributeInt(const std::string& name, int16_t op);
std::string GetOpAttributeText(const std::string& name, int16_t op);
bool HasOpAttribute(const std::string& name, int16_t op);
