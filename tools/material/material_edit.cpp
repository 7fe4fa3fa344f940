/*
 * Packs names and values into a fixed-width CuttingDataRow and passes it to the material database,
 * as a new row or as the confirmation of a pending edit. Both paths fill the whole row first and
 * change the database only once its four numbers are known to fit, so a refusal on that ground
 * leaves it as it was. An edit runs only while the pending flag is set. The selection then decides
 * whether a row is replaced or an alloy or family renamed, and its index moves to where the entry
 * now sits.
 */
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
  // Kind 3 is stored as " 3"; the row comparison reads it back with atoi, which skips the blank.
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
  // The flag follows the same condition as the text handed over, so a row never claims a note that
  // was left empty.
  const bool withComment = v.withComment && !v.comment.empty();
  row.commentFlag = withComment ? 1 : 0;

  if (family < 0) family = AddFamily(v.family);
  if (family < 0) return -1;
  int16_t alloy = FindAlloy(family, v.alloy);
  if (alloy < 0) alloy = AddAlloy(family, v.alloy);
  if (alloy < 0) return -1;
  const int16_t index = AddCuttingDataRow(family, alloy, row, withComment ? v.comment : std::string());
  if (index < 0) return -1;
  // Reached only once the row is in, and for an alloy that already existed as well as for a new
  // one.
  SetAlloyComment(family, alloy, v.alloyComment);
  return index;
}

#include <cmath>

#include "services/alerts.h"

namespace {
// One flag for the whole program, so only one edit can be pending at a time.
bool gEditPending = false;
constexpr double kMmPerInch = 25.4;
constexpr double kMetresPerFoot = 0.3048;
}  // namespace

// Tests the innermost index first: family 2, alloy 4, row -1 gives 1.
int32_t GetMaterialSelectionLevel(const MaterialSelection& s) {
  if (s.row >= 0) return 2;
  if (s.alloy >= 0) return 1;
  if (s.family >= 0) return 0;
  return 3;
}

void SetMaterialEditPending(bool pending) { gEditPending = pending; }
bool MaterialEditPending() { return gEditPending; }

// The row is built and checked at every selection level, so a number that does not fit also
// refuses a rename.
bool ApplyMaterialEdit(MaterialSelection* selection, const MaterialEditValues& v, bool metric) {
  if (!gEditPending || !selection) return false;
  CuttingDataRow row{};
  SetFieldText(row.hardness, sizeof row.hardness, v.hardness);
  SetFieldText(row.label2, sizeof row.label2, v.label2);
  row.commentFlag = v.comment.empty() ? 0 : 1;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%2d", int(v.toolMaterialItem));
  SetFieldText(row.toolMaterial, sizeof row.toolMaterial, buf);
  // Pop-up items count from 1 and kinds from 0: item 4 is stored as " 3". The tool material goes
  // in unshifted.
  std::snprintf(buf, sizeof buf, "%2d", int(v.kindItem - 1));
  SetFieldText(row.kind, sizeof row.kind, buf);
  // Rows hold inches and feet per minute: 12.7 mm becomes ".50000" in the diameter field, and 30
  // m/min becomes "98.4" in the speed field.
  const double length = metric ? 1.0 / kMmPerInch : 1.0;
  const double speed = metric ? 1.0 / kMetresPerFoot : 1.0;
  const bool fits = FormatFixedNumber(std::fabs(v.depth) * length, row.depth, sizeof row.depth) &&
                    FormatFixedNumber(v.diameter * length, row.diameter, sizeof row.diameter) &&
                    FormatFixedNumber(v.speed * speed, row.speed, sizeof row.speed) &&
                    FormatFixedNumber(v.chipLoad * length, row.chipLoad, sizeof row.chipLoad);
  if (!fits) {
    // Stored, the value would lose its leading digits and read as another number.
    OK_Alert("A value of the cutting data is too large for its field; the entry is not changed.");
    return false;
  }
  bool changed = false;
  switch (GetMaterialSelectionLevel(*selection)) {
    case 2: {
      const int16_t at = ReplaceCuttingDataRow(selection->family, selection->alloy, selection->row, row, v.comment);
      if (at >= 0) {
        // The replaced row may sort to another place; with the old index the next edit would reach
        // a different row.
        selection->row = at;
        changed = true;
      }
      break;
    }
    case 1: {
      const int16_t at = RenameAlloy(selection->family, selection->alloy, v.alloy);
      if (at >= 0) {
        selection->alloy = at;
        changed = true;
      }
      break;
    }
    case 0: {
      const int16_t at = RenameFamily(selection->family, v.family);
      if (at >= 0) {
        selection->family = at;
        changed = true;
      }
      break;
    }
    default:
      break;
  }
  // Cleared even when the database refused the change or nothing was selected; another edit needs
  // the flag set again.
  gEditPending = false;
  return changed;
}
