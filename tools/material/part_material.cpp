/*
 * Checks the part's family, alloy and hardness names against the active database and replaces
 * those that do not match. A custom database is checked through the cached name lists, the
 * built-in one by searching its rows. After a change the names are stored first and the callback
 * is told second, so a listener reads the new ones.
 */
#include "tools/material/part_material.h"

#include <algorithm>
#include <string>

#include "tools/material/cutting_data_select.h"
#include "tools/material/material_callbacks.h"
#include "tools/material/material_db.h"
#include "tools/material/material_records.h"

namespace {

constexpr int32_t kMaterialChanged = 5;  // user-interface entry: the part's material changed

// Exact comparison: a name differing only in letter case counts as missing.
bool InCache(const std::vector<std::string>& cache, const std::string& name) {
  return std::find(cache.begin(), cache.end(), name) != cache.end();
}

}  // namespace

void SyncPartMaterial() {
  if (CustomMaterialDBActive(false)) {
    // The caches must be refreshed before they are compared with the part's names.
    RefreshMaterialLists();
    const auto& families = MaterialFamilyCache();
    const auto& alloys = MaterialAlloyCache();
    const auto& hardness = MaterialHardnessCache();
    if (InCache(families, PartMaterialFamily()) && InCache(alloys, PartMaterialAlloy()) &&
        InCache(hardness, PartMaterialHardness()))
      return;
    // One missing name replaces all three with the first of each list; an empty list gives an
    // empty name.
    SetPartMaterialNames(families.empty() ? std::string() : families.front(),
                         alloys.empty() ? std::string() : alloys.front(),
                         hardness.empty() ? std::string() : hardness.front());
    CallMaterialDBCallback(kMaterialChanged, nullptr, 0);
    return;
  }
  if (!MaterialDB()) return;

  std::string family = PartMaterialFamily(), alloy = PartMaterialAlloy(), hardness = PartMaterialHardness();
  CuttingDataRow row{};
  SetFieldText(row.hardness, sizeof row.hardness, hardness);
  int16_t f = -1, a = -1, r = -1;
  const bool found = FindMaterialRow(&f, &a, &r, family, alloy, &row);
  if (!found) {
    f = std::max<int16_t>(f, 0);
    a = std::max<int16_t>(a, 0);
    r = std::max<int16_t>(r, 0);
  }
  // Read into a separate string so that a failed alloy lookup leaves the part's own alloy name
  // standing.
  std::string name;
  if (GetFamilyName(f, &name)) {
    family = name;
    if (GetAlloyName(f, a, &name)) alloy = name;
    if (GetCuttingDataRow(f, a, r, &row)) hardness = FieldText(row.hardness, sizeof row.hardness);
  } else if (CountFamilies() == 0) {
    // An empty database: the default entry is made and named.
    CuttingDataRow fresh{};
    DefaultMaterialEntry(&family, &alloy, &fresh);
    const int16_t nf = AddFamily(family);
    // A failed step passes -1 on, so no alloy or row is added under a parent that was not made.
    const int16_t na = nf >= 0 ? AddAlloy(nf, alloy) : int16_t(-1);
    if (na >= 0) AddCuttingDataRow(nf, na, fresh, "");
    hardness = FieldText(fresh.hardness, sizeof fresh.hardness);
  }
  SetPartMaterialNames(family, alloy, hardness);
  CallMaterialDBCallback(kMaterialChanged, nullptr, 0);
  RefreshMaterialLists();
}
