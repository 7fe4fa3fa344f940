#pragma once
// A small machine for the stepper tests: X, Y, Z carry the turret group (kind 2, number 1) with
// tool 5 (kind 6) hanging 10 below it; a B table (rotary about Y) carries work piece 1 (kind 3).
#include <cmath>

#include "pathdata/steppers/mach_tree.h"

namespace steptest {

struct TestMachine {
  MachTree::NodePtr root, x, y, z, tg, tool, b, wp;
};

inline MachTree::NodeID Id(int32_t kind, int32_t number) { return MachTree::NodeID{kind, number, 0}; }

// cTable: the table turns about Z (a C axis) instead of Y.
inline TestMachine BuildTestMachine(double toolLength = 10, bool cTable = false) {
  TestMachine m;
  const trMatrix id;
  m.root = std::make_shared<MachTree::Node>(Id(0, 0));
  m.x = m.root->add_child(Id(1, 1), id);
  m.x->make_axis(MachTree::kLinearAxis, {1, 0, 0});
  m.y = m.x->add_child(Id(1, 2), id);
  m.y->make_axis(MachTree::kLinearAxis, {0, 1, 0});
  m.z = m.y->add_child(Id(1, 3), id);
  m.z->make_axis(MachTree::kLinearAxis, {0, 0, 1});
  m.tg = m.z->add_child(Id(2, 1), id);
  trMatrix down;
  TranslationMatrix(down, {0, 0, -toolLength});
  m.tool = m.tg->add_child(Id(6, 5), down);
  m.b = m.root->add_child(Id(1, 5), id);
  if (cTable) {
    m.b->make_axis(MachTree::kRotaryAxis, {0, 0, 1}, 2);
  } else {
    m.b->make_axis(MachTree::kRotaryAxis, {0, 1, 0}, 1);
  }
  m.wp = m.b->add_child(Id(3, 1), id);
  return m;
}

// The tool position in the work piece for axis values X, Y, Z (tool length 10) and B degrees.
inline TPt3d ToolInWorkpiece(double x, double y, double z, double bDeg) {
  const double r = -bDeg * 3.14159265358979323846 / 180;  // the table turns the other way
  const TPt3d p{x, y, z - 10};
  return {p.x * std::cos(r) + p.z * std::sin(r), p.y, -p.x * std::sin(r) + p.z * std::cos(r)};
}

}  // namespace steptest
