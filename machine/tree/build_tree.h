#pragma once
// Building the machine tree of a machine definition: one node per definition node, linked to
// its parent by name, plus the nodes the definition implies: the tool positions of each turret
// group, a part datum under each work piece and the tools of fixed positions.
#include <cstdint>
#include <string>

#include "pathdata/steppers/mach_tree.h"

class CMachDef;
class CNodeDef;
class CComponentDef;
class CAxisDef;
class CTGDef;

// The root of a new tree. add_parts adds the part datums and mounts the tools of fixed
// positions; display_frames gives work pieces their display frames; no_linear_limits leaves
// linear axes unlimited. Every axis value is 0.
MachTree::NodePtr MakeMachTree(const CMachDef& def, bool add_parts, bool display_frames, bool no_linear_limits);

MachTree::NodePtr MakeNodeFromDef(const CNodeDef& d, int32_t index, bool display_frames, bool no_linear_limits);
MachTree::NodePtr MakeComponentNode(const CComponentDef& c, bool display_frames);
MachTree::NodePtr MakeLinearAxisNode(const CAxisDef& a, const MachTree::NodeID& id, bool no_linear_limits);
MachTree::NodePtr MakeRotaryAxisNode(const CAxisDef& a, const MachTree::NodeID& id);
// Position j (from 0) of turret group t; axis is the group's tool-change axis or null.
MachTree::NodePtr MakeToolPosNode(const CTGDef& t, int32_t j, const MachTree::AxisNode* axis);
// The part datum {Part, n, 0} under a work-piece node {WorkPiece, n, 0}, placed by the part offset.
MachTree::NodePtr AddPartDatum(const MachTree::NodePtr& workpiece);

// "MARSK PART n" and "Pn".
std::string PartDatumName(int32_t n);
std::string PartDatumUserName(int32_t n);
