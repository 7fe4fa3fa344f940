#pragma once
// Small machine definitions built in code for the definition tests.
#include "machine/def/mach_def.h"

namespace mach_test {

inline CAxisDef Axis(const char* name, const char* parent, int type, int index, TPt3d dir) {
  CAxisDef a(name, type, index, dir);
  a.set_parent(parent);
  return a;
}

// A vertical mill: Y carries X carries the table (work piece 1), Z carries tool changer 1.
inline CMachDef Mill3() {
  CMachDef d;
  SetMachText(d.machine_name, "test mill");
  SetMachText(d.machine_key, "test.mill");
  d.add_axis(Axis("Y", "", CAxisDef::kLinear, 1, {0, -1, 0}));
  d.add_axis(Axis("X", "Y", CAxisDef::kLinear, 0, {-1, 0, 0}));
  d.add_axis(Axis("Z", "", CAxisDef::kLinear, 2, {0, 0, 1}));
  CWPDef wp(1);
  wp.set_parent("X");
  d.add_component(wp);
  CTGDef tg(1);
  tg.set_parent("Z");
  tg.set_type(3);
  CToolPos p;
  p.set_atc(true);
  p.set_spins_tool(true);
  for (int i = 0; i < 4; ++i) tg.add_tool_pos(p);
  d.add_component(tg);
  return d;
}

// A lathe: the spindle (work piece 1) at the top, Z carries X carries turret group 1 with the
// given shank size; optional C (above the spindle) and B (above the turret) axes.
inline CMachDef Lathe(double shank, bool withC, bool withB) {
  CMachDef d;
  SetMachText(d.machine_key, "test.lathe");
  if (withC) d.add_axis(Axis("C", "", CAxisDef::kRotary, 2, {0, 0, 1}));
  CWPDef wp(1);
  wp.set_spins_part(true);
  if (withC) wp.set_parent("C");
  d.add_component(wp);
  d.add_axis(Axis("Z", "", CAxisDef::kLinear, 2, {0, 0, 1}));
  d.add_axis(Axis("X", "Z", CAxisDef::kLinear, 0, {1, 0, 0}));
  if (withB) d.add_axis(Axis("B", "X", CAxisDef::kRotary, 1, {0, 1, 0}));
  CTGDef tg(1);
  tg.set_parent(withB ? "B" : "X");
  tg.set_shank_size(shank);
  tg.add_tool_pos(CToolPos{});
  d.add_component(tg);
  return d;
}

}  // namespace mach_test
