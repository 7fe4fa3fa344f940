#pragma once
// A small machine for the stepper tests: X, Y, Z carry the turret group (kind 2, number 1) with
// tool 5 (kind 6) hanging 10 below it; a B table (rotary about Y) carries work piece 1 (kind 3).
#include <cmath>
#include <string>

#include "pathdata/steppers/mach_tree.h"

namespace steptest {

struct TestMachine {
  MachTree::NodePtr root, x, y, z, tg, tool, b, wp;
};

inline MachTree::NodeID Id(int32_t kind, int32_t number) { return MachTree::NodeID{kind, number, 0}; }

inline MachTree::NodePtr Datum(const MachTree::NodePtr& parent, const MachTree::NodeID& id,
                               const trMatrix& datum = trMatrix{}) {
  auto n = std::make_shared<MachTree::DatumNode>("N" + std::to_string(id.type) + "." + std::to_string(id.val.a), "",
                                                 id, datum);
  if (parent) MachTree::AddChild(parent, n);
  return n;
}

inline MachTree::NodePtr Linear(const MachTree::NodePtr& parent, const MachTree::NodeID& id, const TPt3d& dir,
                                int32_t index) {
  auto n = std::make_shared<MachTree::LinearAxisNode>("L" + std::to_string(index), "", id);
  n->direction = dir;
  n->axis = index;
  MachTree::AddChild(parent, n);
  return n;
}

inline MachTree::NodePtr Rotary(const MachTree::NodePtr& parent, const MachTree::NodeID& id, const TPt3d& dir,
                                int32_t index) {
  auto n = std::make_shared<MachTree::RotaryAxisNode>("R" + std::to_string(index), "", id);
  n->direction = dir;
  n->axis = index;
  MachTree::AddChild(parent, n);
  return n;
}

// cTable: the table turns about Z (a C axis) instead of Y.
inline TestMachine BuildTestMachine(double toolLength = 10, bool cTable = false) {
  TestMachine m;
  m.root = std::make_shared<MachTree::Node>(MachTree::kRootNodeName, "", MachTree::NodeID{});
  m.x = Linear(m.root, Id(1, 1), {1, 0, 0}, 0);
  m.y = Linear(m.x, Id(1, 2), {0, 1, 0}, 1);
  m.z = Linear(m.y, Id(1, 3), {0, 0, 1}, 2);
  m.tg = Datum(m.z, Id(2, 1));
  trMatrix down;
  TranslationMatrix(down, {0, 0, -toolLength});
  m.tool = Datum(m.tg, Id(6, 5), down);
  m.b = cTable ? Rotary(m.root, Id(1, 5), {0, 0, 1}, 2) : Rotary(m.root, Id(1, 5), {0, 1, 0}, 1);
  m.wp = Datum(m.b, Id(3, 1));
  return m;
}

// The tool position in the work piece for axis values X, Y, Z (tool length 10) and B degrees.
inline TPt3d ToolInWorkpiece(double x, double y, double z, double bDeg) {
  const double r = -bDeg * 3.14159265358979323846 / 180;  // the table turns the other way
  const TPt3d p{x, y, z - 10};
  return {p.x * std::cos(r) + p.z * std::sin(r), p.y, -p.x * std::sin(r) + p.z * std::cos(r)};
}

}  // namespace steptest
