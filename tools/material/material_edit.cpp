#include "tools/material/material_edit.h"

#include <cstdio>

#include "services/log.h"
#include "tools/material/cutting_data_rows.h"
#include "tools/material/material_db.h"
#include "tools/material/material_records.h"

int32_t AddNewMaterial(const NewMaterialValues& v) {
  int16_t family = FindFamily(v.family);
  CuttingDataRow row{};
  if (family < 0) {
    std::string unusedFamily, unusedAlloy;
    DefaultMaterialEntry(&unusedFamily, &unusedAlloy, &row);
  }
  SetFieldText(row.hardness, sizeof row.hardness, v.hardness);
  SetFieldText(row.label2, sizeof row.label2, v.label2);
  char buf[8];
  std::snprintf(buf, sizeof buf, "%2d", int(KindIndexFromName(v.kindName)));
  SetFieldText(row.kind, sizeof row.kind, buf);
  std::snprintf(buf, sizeof buf, "%2d", int(ToolMaterialIndexFromName(v.toolMaterialName)));
  SetFieldText(row.toolMaterial, sizeof row.toolMaterial, buf);
  // A value whose whole digits do not fit would be stored as another number: refuse it before
  // anything is made.
  const bool fits = FormatFixedNumber(v.depth, row.depth, sizeof row.depth) &&
                    FormatFixedNumber(v.diameter, row.diameter, sizeof row.diameter) &&
                    FormatFixedNumber(v.speed, row.speed, sizeof row.speed) &&
                    FormatFixedNumber(v.chipLoad, row.chipLoad, sizeof row.chipLoad);
  if (!fits) {
    KvLogInfo("material: a value of the new row for %s %s does not fit its field; nothing is added",
              v.family.c_str(), v.alloy.c_str());
    return -1;
  }
  const bool withComment = v.withComment && !v.comment.empty();
  row.commentFlag = withComment ? 1 : 0;

  if (family < 0) family = AddFamily(v.family);
  if (family < 0) return -1;
  int16_t alloy = FindAlloy(family, v.alloy);
  if (alloy < 0) alloy = AddAlloy(family, v.alloy);
  if (alloy < 0) return -1;
  const int16_t index = AddCuttingDataRow(family, alloy, row, withComment ? v.comment : std::string());
  if (index < 0) return -1;
  SetAlloyComment(family, alloy, v.alloyComment);
  return index;
}
