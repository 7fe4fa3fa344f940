#pragma once
// Adding a cutting-data row by names and values, as the plug-in interface offers it.
#include <cstdint>
#include <string>

struct NewMaterialValues {
  std::string family, alloy, kindName, hardness, label2, toolMaterialName;
  double depth = 0, diameter = 0, speed = 0, chipLoad = 0;  // inch values, feet per minute
  bool withComment = false;
  std::string comment, alloyComment;
};

// The family and alloy are found by name or made; the row is added with its comment when one
// is asked for and given. Answers the row's index, or -1 when a value's digits before the point
// do not fit its field (nothing is added, no family or alloy made for it) or the database cannot
// take the entry.
int32_t AddNewMaterial(const NewMaterialValues& v);
