#pragma once
// What the material window (23) and its edit window (46) do with the database, apart from
// drawing: the selection they show for the part's material, the New and Delete buttons, the
// selected entries and the plug-in reads of one row. The window handlers fill their lists and
// items from the results.
#include <cstdint>
#include <functional>
#include <string>

#include "tools/material/material_edit.h"
#include "tools/material/material_records.h"

// What window 23 shows for the part's material: the selected family, alloy and row (missing
// ones at 0), the row's and the alloy's comments, and the row's surface speed and chip load in
// the part's units (metric: m/min and mm).
struct MaterialWindowView {
  MaterialSelection selection;
  std::string rowComment, alloyComment;
  double speed = 0, chipLoad = 0;
};

// The part's material found in the database (a database without families first gets the default
// entry); false when no database is open or nothing can be shown.
bool ShowPartMaterial(bool metric, MaterialWindowView* view);

// The New button by selection level: nothing selected, the default entry; a family, a second
// family of its name with the default alloy and row; an alloy, a second alloy of its name in the
// family with the default row; a row, a copy of it without comment in the same alloy. True when
// the entry was made; *selection then names it (for the family and alloy levels, the new family
// or alloy with nothing below it selected).
bool NewMaterialEntry(MaterialSelection* selection);

// The Delete button. A row goes without a question; an alloy or a family only when `confirm`
// answers true to the question of string list 911 (item 26 for an alloy, 27 for a family). The
// last row of an alloy, the last alloy of a family and the last family are never deleted: the
// beep sounds. *selection follows what the window selects after the delete.
enum class MaterialDeleteResult { kDeleted, kLastOne, kCancelled, kNothing };
MaterialDeleteResult DeleteSelectedMaterial(MaterialSelection* selection,
                                            const std::function<bool(const std::string&)>& confirm);

// The selected entry and its index; -1 with the default entry's name (string list 11 items 1 and
// 2) or row when nothing is selected or the entry does not exist.
int16_t GetSelectedFamilyName(const MaterialSelection& selection, std::string* name);
int16_t GetSelectedAlloyName(const MaterialSelection& selection, std::string* name);
int16_t GetSelectedRow(const MaterialSelection& selection, CuttingDataRow* row);

// One row's stored (inch) values; 0, or -1 when the row does not exist (outputs untouched).
struct MaterialRowValues {
  int32_t kind = 0, toolMaterial = 0;
  std::string hardness, label2, comment;
  double depth = 0, diameter = 0, speed = 0, chipLoad = 0;
  bool hasComment = false;
};
int32_t GetMaterialRowValues(int16_t family, int16_t alloy, int16_t row, MaterialRowValues* out);

// The plug-in functions over one row: -5 while a plug-in's database serves; texts are 256-byte
// buffers (the comment too).
// Exported with its C name.
extern "C" int32_t qv_GetMaterial(int32_t family, int32_t alloy, int32_t row, int32_t* kind, char* hardness,
                                  char* label2, double* depth, int32_t* toolMaterial, double* diameter,
                                  double* speed, double* chipLoad, int32_t* hasComment, char* comment);
// Exported with its C name.
extern "C" int32_t qv_AddNewMaterial(const char* family, const char* alloy, const char* kindName,
                                     const char* hardness, const char* label2, double depth,
                                     const char* toolMaterialName, double diameter, double speed,
                                     double chipLoad, int32_t withComment, const char* comment,
                                     const char* alloyComment);
