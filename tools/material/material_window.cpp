/*
 * Turns the window's selection and the part's material names into database reads, additions and
 * deletions, holding no state of its own beyond what the database keeps. The selection level
 * decides what New and Delete act on, and both write the selection back only after the database
 * call has succeeded. The plug-in functions at the end pass the same row data through C types, and
 * refuse to run while a custom database is active. Results are built in locals and copied out
 * last, so a failed read leaves the caller's structure unchanged.
 */
#include "tools/material/material_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/toolbox_util.h"
#include "services/alerts.h"
#include "tools/material/cutting_data_select.h"
#include "tools/material/material_callbacks.h"
#include "tools/material/material_db.h"

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kMetresPerFoot = 0.3048;
constexpr int16_t kDefaultEntryTexts = 11;  // 'STR#': family, alloy, then the row's fields
constexpr int16_t kQuestions = 911;
constexpr int16_t kDeleteAlloyQuestion = 26;
constexpr int16_t kDeleteFamilyQuestion = 27;
// Returned by both plug-in functions before any argument is looked at.
constexpr int32_t kCustomDatabase = -5;

std::string IndText(int16_t list, int16_t index) {
  // Starts zeroed, so an item that leaves the buffer unwritten reads as an empty string.
  char s[256] = {};
  getlocalresstr(s, list, index);
  return s;
}

// The default row (string list 11) added to the alloy; its index, -1 when it cannot be added.
int16_t AddDefaultRow(int16_t family, int16_t alloy) {
  // DefaultMaterialEntry fills names and row together; only the row matters here, since the family
  // and alloy already exist.
  std::string unusedFamily, unusedAlloy;
  CuttingDataRow row{};
  DefaultMaterialEntry(&unusedFamily, &unusedAlloy, &row);
  return AddCuttingDataRow(family, alloy, row, "");
}

// A family of the name holding the default alloy and row; false when any of them cannot be made
// (what was made stays: the database has no undo).
bool AddDefaultFamily(const std::string& name, MaterialSelection* made) {
  // Only the alloy name is taken here; AddDefaultRow asks for the default row again once the alloy
  // has an index to hang it on.
  std::string unusedFamily, alloyName;
  CuttingDataRow unusedRow{};
  DefaultMaterialEntry(&unusedFamily, &alloyName, &unusedRow);
  const int16_t f = AddFamily(name);
  if (f < 0) return false;
  const int16_t a = AddAlloy(f, alloyName);
  if (a < 0) return false;
  const int16_t r = AddDefaultRow(f, a);
  if (r < 0) return false;
  *made = MaterialSelection{f, a, r};
  return true;
}

// Copies at most 255 characters and a zero into a 256-byte buffer.
void CopyOut(char* buffer, const std::string& text) {
  // A null buffer is skipped, so a plug-in may pass null for a text it does not want.
  if (!buffer) return;
  const size_t n = std::min<size_t>(text.size(), kMaterialTextBuffer - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

// Null becomes an empty string. The length scan stops after 255 bytes, so a full 256-byte buffer
// without a NUL is not read past its end.
std::string Text(const char* s) { return s ? std::string(s, strnlen(s, kMaterialTextBuffer - 1)) : std::string(); }

}  // namespace

bool ShowPartMaterial(bool metric, MaterialWindowView* view) {
  if (!view || !MaterialDB()) return false;
  // The steps below fall back to index 0 at each level, so there must be at least one family,
  // alloy and row before the search.
  if (CountFamilies() == 0) {
    MaterialSelection none;
    if (!NewMaterialEntry(&none)) return false;
  }
  CuttingDataRow row{};
  // The search takes the hardness from the row and the family and alloy as names; the other row
  // fields stay empty.
  SetFieldText(row.hardness, sizeof row.hardness, PartMaterialHardness());
  int16_t f = -1, a = -1, r = -1;
  FindMaterialRow(&f, &a, &r, PartMaterialFamily(), PartMaterialAlloy(), &row);
  // A level the search left at -1 becomes the first entry, while levels it did find keep their
  // index: family 4 with no matching alloy shows as 4, 0, 0.
  f = std::max<int16_t>(f, 0);
  a = std::max<int16_t>(a, 0);
  r = std::max<int16_t>(r, 0);
  MaterialWindowView out;
  out.selection = MaterialSelection{f, a, r};
  if (!GetCuttingDataRow(f, a, r, &row)) return false;
  out.rowComment = GetRowComment(f, a, r);
  GetAlloyComment(f, a, &out.alloyComment);
  // Rows hold feet per minute and inches per tooth whatever the part's units, so conversion
  // happens only for display: 100 ft/min shows as 30.48 m/min, and 0.004 in as 0.1016 mm.
  out.speed = FixedNumberValue(row.speed, sizeof row.speed) * (metric ? kMetresPerFoot : 1.0);
  out.chipLoad = FixedNumberValue(row.chipLoad, sizeof row.chipLoad) * (metric ? kMmPerInch : 1.0);
  *view = out;
  return true;
}

bool NewMaterialEntry(MaterialSelection* selection) {
  if (!selection || !MaterialDB()) return false;
  MaterialSelection made;
  // Levels are 3 for nothing selected, 0 for a family, 1 for an alloy and 2 for a row, which the
  // default branch takes.
  switch (GetMaterialSelectionLevel(*selection)) {
    case 3:
      if (!AddDefaultFamily(IndText(kDefaultEntryTexts, 1), &made)) return false;
      break;
    case 0: {
      std::string name;
      if (!GetFamilyName(selection->family, &name) || !AddDefaultFamily(name, &made)) return false;
      made.alloy = made.row = -1;
      break;
    }
    case 1: {
      std::string name;
      if (!GetAlloyName(selection->family, selection->alloy, &name)) return false;
      const int16_t a = AddAlloy(selection->family, name);
      if (a < 0 || AddDefaultRow(selection->family, a) < 0) return false;
      made = MaterialSelection{selection->family, a, -1};
      break;
    }
    default: {
      CuttingDataRow row{};
      if (!GetCuttingDataRow(selection->family, selection->alloy, selection->row, &row)) return false;
      // The copy is added with an empty comment, so the flag copied from the source row would
      // announce a comment the new row does not have.
      row.commentFlag = 0;
      const int16_t r = AddCuttingDataRow(selection->family, selection->alloy, row, "");
      if (r < 0) return false;
      made = MaterialSelection{selection->family, selection->alloy, r};
      break;
    }
  }
  *selection = made;
  return true;
}

MaterialDeleteResult DeleteSelectedMaterial(MaterialSelection* selection,
                                            const std::function<bool(const std::string&)>& confirm) {
  if (!selection || !MaterialDB()) return MaterialDeleteResult::kNothing;
  // A copy of the indices, because *selection is overwritten in the branches below while the
  // messages and deletes still work from the old values.
  const MaterialSelection s = *selection;
  auto lastOne = [] {
    SysBeep(3);
    return MaterialDeleteResult::kLastOne;
  };
  // An empty `confirm` counts as a refusal, so without a way to ask, no alloy or family is
  // deleted.
  auto asked = [&](int16_t item) { return confirm && confirm(IndText(kQuestions, item)); };
  switch (GetMaterialSelectionLevel(s)) {
    case 2:
      // The count is tested before the deletion, and at the other levels before the question too,
      // so the user is not asked about an entry that has to stay. This keeps the index 0 selected
      // afterwards pointing at an entry.
      if (CountRows(s.family, s.alloy) < 2) return lastOne();
      if (!DeleteCuttingDataRow(s.family, s.alloy, s.row)) return MaterialDeleteResult::kNothing;
      selection->row = 0;
      return MaterialDeleteResult::kDeleted;
    case 1:
      if (CountAlloys(s.family) < 2) return lastOne();
      if (!asked(kDeleteAlloyQuestion)) return MaterialDeleteResult::kCancelled;
      if (!DeleteAlloy(s.family, s.alloy)) return MaterialDeleteResult::kNothing;
      *selection = MaterialSelection{s.family, 0, -1};
      return MaterialDeleteResult::kDeleted;
    case 0:
      if (CountFamilies() < 2) return lastOne();
      if (!asked(kDeleteFamilyQuestion)) return MaterialDeleteResult::kCancelled;
      if (!DeleteFamily(s.family)) return MaterialDeleteResult::kNothing;
      *selection = MaterialSelection{0, -1, -1};
      return MaterialDeleteResult::kDeleted;
    default:
      return MaterialDeleteResult::kNothing;
  }
}

int16_t GetSelectedFamilyName(const MaterialSelection& selection, std::string* name) {
  // The index is tested before the database is asked. `name` must not be null, since the fallback
  // writes through it.
  if (selection.family >= 0 && GetFamilyName(selection.family, name)) return selection.family;
  *name = IndText(kDefaultEntryTexts, 1);
  return -1;
}

int16_t GetSelectedAlloyName(const MaterialSelection& selection, std::string* name) {
  if (selection.family >= 0 && selection.alloy >= 0 && GetAlloyName(selection.family, selection.alloy, name))
    return selection.alloy;
  *name = IndText(kDefaultEntryTexts, 2);
  return -1;
}

int16_t GetSelectedRow(const MaterialSelection& selection, CuttingDataRow* row) {
  if (selection.family >= 0 && selection.alloy >= 0 && selection.row >= 0 &&
      GetCuttingDataRow(selection.family, selection.alloy, selection.row, row))
    return selection.row;
  // The caller gets a complete row to show even without a selection; the -1 tells it that the row
  // is the default and not a stored one.
  std::string unusedFamily, unusedAlloy;
  DefaultMaterialEntry(&unusedFamily, &unusedAlloy, row);
  return -1;
}

int32_t GetMaterialRowValues(int16_t family, int16_t alloy, int16_t row, MaterialRowValues* out) {
  CuttingDataRow r{};
  if (!out || !GetCuttingDataRow(family, alloy, row, &r)) return -1;
  MaterialRowValues v;
  // The number is right-aligned text such as " 3"; atoi skips the leading blank, and an empty
  // field gives 0.
  v.kind = std::atoi(FieldText(r.kind, sizeof r.kind).c_str());
  v.hardness = FieldText(r.hardness, sizeof r.hardness);
  v.label2 = FieldText(r.label2, sizeof r.label2);
  v.depth = FixedNumberValue(r.depth, sizeof r.depth);
  v.toolMaterial = std::atoi(FieldText(r.toolMaterial, sizeof r.toolMaterial).c_str());
  v.diameter = FixedNumberValue(r.diameter, sizeof r.diameter);
  v.speed = FixedNumberValue(r.speed, sizeof r.speed);
  v.chipLoad = FixedNumberValue(r.chipLoad, sizeof r.chipLoad);
  v.hasComment = r.commentFlag != 0;
  // The comment list is read only when the row's flag is set; otherwise the comment stays empty.
  if (v.hasComment) v.comment = GetRowComment(family, alloy, row);
  *out = v;
  return 0;
}

int32_t qv_GetMaterial(int32_t family, int32_t alloy, int32_t row, int32_t* kind, char* hardness, char* label2,
                       double* depth, int32_t* toolMaterial, double* diameter, double* speed, double* chipLoad,
                       int32_t* hasComment, char* comment) {
  if (CustomMaterialDBActive(false)) return kCustomDatabase;
  // The database indexes are 16-bit. Without this check a plug-in's 65536 would be cast to 0 and
  // answer with the first entry instead of -1.
  const auto in16 = [](int32_t v) { return v >= INT16_MIN && v <= INT16_MAX; };
  MaterialRowValues v;
  if (!in16(family) || !in16(alloy) || !in16(row) ||
      GetMaterialRowValues(int16_t(family), int16_t(alloy), int16_t(row), &v) != 0)
    return -1;
  if (kind) *kind = v.kind;
  CopyOut(hardness, v.hardness);
  CopyOut(label2, v.label2);
  if (depth) *depth = v.depth;
  if (toolMaterial) *toolMaterial = v.toolMaterial;
  if (diameter) *diameter = v.diameter;
  if (speed) *speed = v.speed;
  if (chipLoad) *chipLoad = v.chipLoad;
  if (hasComment) *hasComment = v.hasComment ? 1 : 0;
  // Without a comment the caller's buffer is not written, so `hasComment` has to be looked at
  // before the text is used.
  if (v.hasComment) CopyOut(comment, v.comment);
  return 0;
}

int32_t qv_AddNewMaterial(const char* family, const char* alloy, const char* kindName, const char* hardness,
                          const char* label2, double depth, const char* toolMaterialName, double diameter,
                          double speed, double chipLoad, int32_t withComment, const char* comment,
                          const char* alloyComment) {
  if (CustomMaterialDBActive(false)) return kCustomDatabase;
  // Numbers go on as given, with no unit conversion here; texts are cut to 255 characters. The
  // result of AddNewMaterial is handed back unchanged.
  NewMaterialValues v;
  v.family = Text(family);
  v.alloy = Text(alloy);
  v.kindName = Text(kindName);
  v.hardness = Text(hardness);
  v.label2 = Text(label2);
  v.toolMaterialName = Text(toolMaterialName);
  v.depth = depth;
  v.diameter = diameter;
  v.speed = speed;
  v.chipLoad = chipLoad;
  v.withComment = withComment != 0;
  v.comment = Text(comment);
  v.alloyComment = Text(alloyComment);
  return AddNewMaterial(v);
}
