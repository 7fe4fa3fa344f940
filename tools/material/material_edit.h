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

// What is selected in the material window: family, alloy and row indices (-1 for none).
struct MaterialSelection {
  int16_t family = -1, alloy = -1, row = -1;
};
// 2 a row, 1 an alloy but no row, 0 only a family, 3 nothing.
int32_t GetMaterialSelectionLevel(const MaterialSelection& s);

// The values of the material edit window, in the part's units (metric: mm and m/min).
struct MaterialEditValues {
  std::string family, alloy, hardness, label2, comment;
  int32_t kindItem = 1;          // pop-up item: kind + 1
  int32_t toolMaterialItem = 1;  // pop-up item: the tool material
  double depth = 0, diameter = 0, speed = 0, chipLoad = 0;
};

// The edit window's confirmation, when an edit is pending: the selected row is replaced, else
// the selected alloy or family renamed; the pending flag is cleared. A value whose digits before
// the point do not fit its field refuses the edit: an alert, nothing changed, the edit still
// pending. Answers whether the database was changed; *selection follows the changed entry.
bool ApplyMaterialEdit(MaterialSelection* selection, const MaterialEditValues& v, bool metric);
void SetMaterialEditPending(bool pending);
bool MaterialEditPending();
