/*
 * Turns a cutting data row into the tab-separated text of one list line, and turns kind and tool
 * material names back into numbers. The row's kind picks a layout from a fixed table, which
 * decides the texts and numbers that appear; lengths and speeds are scaled when the part is metric
 * and then printed to fit their column. The name lookups work apart from this, each on its own
 * table built from a string list.
 */
#include "tools/material/cutting_data_rows.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "geometry/plane_geom.h"
#include "platform/menus.h"
#include "services/alerts.h"
#include "services/summary_columns.h"

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kMetresPerFoot = 0.3048;

enum class Suffix { kBlank, kTwoBlanks, kNone };

// What a kind shows: the 'STR#' 8 items of its name and suffixes (0: the fixed text given).
struct KindLayout {
  int16_t name;
  bool depth;
  int16_t depthSuffix;  // 0: two blanks
  bool diameter;
  int16_t chipSuffix;   // 0: one blank
  bool chip;
};

// The row's kind is the index, so the order is fixed and the length has to agree with the kind <
// 12 test in FormatCuttingDataRow. Kind 3, for example, takes its name from item 11 and shows a
// depth followed by item 10, a diameter, and a chip load followed by item 6.
constexpr KindLayout kLayouts[12] = {
    {14, true, 10, false, 3, true},   // 0
    {13, false, 0, false, 3, true},   // 1
    {12, false, 0, true, 3, true},    // 2
    {11, true, 10, true, 6, true},    // 3
    {9, true, 8, true, 6, true},      // 4
    {7, true, 8, false, 6, true},     // 5
    {5, false, 0, true, 3, true},     // 6
    {4, false, 0, false, 3, true},    // 7
    {2, false, 0, false, 0, false},   // 8
    {21, true, 22, false, 3, true},   // 9
    {23, true, 24, false, 3, true},   // 10
    {25, true, 26, false, -1, false}, // 11: no chip suffix at all
};
constexpr int32_t kThreadKind = 11;

std::string Text(int16_t item) {
  char buf[256] = {};
  getlocalresstr(buf, kCuttingDataTextsID, item);
  return buf;
}

std::string ToolMaterialName(int32_t material) {
  // A blank or non-numeric field arrives here as 0 from atoi and yields an empty name.
  if (material < 1 || material > 255) return {};
  MenuHandle menu = GetMenu(kToolMaterialMenuID);
  if (!menu) return {};
  Str255 p{};
  GetMenuItemText(menu, int16_t(material), p);
  DisposeMenu(menu);
  return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

std::string Printf(const char* fmt, int w, int p, double v) {
  char buf[128];
  std::snprintf(buf, sizeof buf, fmt, w, p, v);
  return buf;
}

}  // namespace

void FormatCuttingDataRow(const CuttingDataRow& row, std::string* out) {
  if (!out) return;
  const bool inch = PartUnitsInches();
  SummaryColumn col[8];
  for (int i = 0; i < 8; ++i) GetSummaryColumn(kCuttingDataColumnsResID, i, &col[i]);
  auto W = [&](int i) { return int(col[i].width(inch)); };
  auto P = [&](int i) { return int(col[i].precision(inch)); };
  const double lengthScale = inch ? 1.0 : kMmPerInch;
  const double speedScale = inch ? 1.0 : kMetresPerFoot;

  const int32_t kind = std::atoi(FieldText(row.kind, sizeof row.kind).c_str());
  const bool known = kind >= 0 && kind < 12;
  // An unknown kind still shows its speed and chip load, with no name, depth or diameter. A blank
  // kind field reads as 0 and so counts as known.
  const KindLayout layout = known ? kLayouts[kind] : KindLayout{0, false, 0, false, 0, true};

  const std::string name = known ? Text(layout.name) : std::string();
  const double depth = FixedNumberValue(row.depth, sizeof row.depth) * lengthScale;
  std::string depthText;
  if (kind == kThreadKind) {
    // A thread row's depth is a diameter class: below or above one inch.
    const double bound = lengthScale;
    // The bound is printed, not the row's depth: in a metric part a row of 0.75 inch scales to
    // 19.05 and shows as < followed by 25.4. Exactly one inch falls on the > side.
    depthText = Printf(depth < bound ? "<%*.*f" : ">%*.*f", W(3), P(3), bound);
  } else if (layout.depth) {
    depthText = Printf("%*.*f", W(3), P(3), depth);
  }
  const std::string depthSuffix =
      !known ? std::string() : layout.depthSuffix > 0 ? Text(layout.depthSuffix) : std::string("  ");
  const std::string diameterText =
      layout.diameter
          ? Printf("%*.*f", W(5), P(5), FixedNumberValue(row.diameter, sizeof row.diameter) * lengthScale)
          : std::string();
  const std::string speedText =
      Printf("%*.*f", W(6), P(6), FixedNumberValue(row.speed, sizeof row.speed) * speedScale);
  const std::string chipText =
      layout.chip ? Printf("%*.*f", W(7), P(7), FixedNumberValue(row.chipLoad, sizeof row.chipLoad) * lengthScale)
                  : std::string();
  const std::string chipSuffix =
      layout.chipSuffix > 0 ? Text(layout.chipSuffix) : layout.chipSuffix == 0 ? std::string(" ") : std::string();
  const std::string material =
      ToolMaterialName(std::atoi(FieldText(row.toolMaterial, sizeof row.toolMaterial).c_str()));
  const std::string hardness = FieldText(row.hardness, sizeof row.hardness);
  const std::string label2 = FieldText(row.label2, sizeof row.label2);

  char buf[1024];
  // A precision on %s cuts where the width pads, which keeps the fields at a fixed size: 0.5 gets
  // four leading blanks in a seven-wide field, and 12345.678 loses its last two digits.
  std::snprintf(buf, sizeof buf, "%*.*s\t%*.*s\t%*.*s\t%7.7s%2.2s\t%*.*s\t%7.7s\t%7.7s\t%7.7s%1.1s", W(0), P(0),
                name.c_str(), W(1), P(1), hardness.c_str(), W(2), P(2), label2.c_str(), depthText.c_str(),
                depthSuffix.c_str(), W(4), P(4), material.c_str(), diameterText.c_str(), speedText.c_str(),
                chipText.c_str(), chipSuffix.c_str());
  *out = buf;
}

namespace {

constexpr int16_t kKindNamesID = 90;
constexpr int16_t kToolMaterialNamesID = 91;

std::string Upper(std::string s) {
  // The cast matters because toupper is undefined for most negative values, which a plain char
  // above 127 can be.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Item texts upper-cased, with the item they stand for; a text listed twice keeps its later item.
struct NameTable {
  std::map<std::string, int32_t> items;
  explicit NameTable(int16_t listId) {
    for (int16_t i = 1; i <= 12; ++i) {
      char buf[256] = {};
      getlocalresstr(buf, listId, i);
      if (buf[0]) items[Upper(buf)] = i;
    }
  }
  int32_t find(const std::string& name, int32_t missing) const {
    const auto it = items.find(Upper(name));
    return it == items.end() ? missing : it->second;
  }
};

}  // namespace

int32_t KindIndexFromName(const std::string& name) {
  static const NameTable table(kKindNamesID);
  const int32_t item = table.find(name, 0);
  // Items count from 1 and kinds from 0, so a match on item 4 gives kind 3. Item 1 and an unknown
  // name both give 0, so the caller cannot tell them apart.
  return item > 0 ? item - 1 : 0;
}

int32_t ToolMaterialIndexFromName(const std::string& name) {
  static const NameTable table(kToolMaterialNamesID);
  return table.find(name, 1);
}
