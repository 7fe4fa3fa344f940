#include "services/material_db_callbacks.h"

#include <algorithm>
#include <array>

namespace {

using Block = std::array<MaterialDBProc, kMaterialDBEntries>;
using Table = std::array<Block, kMaterialDBBlocks>;

std::array<Table, kMaterialDBTables>& Tables() {
  static std::array<Table, kMaterialDBTables> tables{};
  return tables;
}

bool InRange(int32_t table, int32_t block, int32_t entry) {
  return table >= 0 && table < kMaterialDBTables && block >= 0 && block < kMaterialDBBlocks &&
         entry >= 0 && entry < kMaterialDBEntries;
}

}  // namespace

int32_t SetMaterialDBCallback(int32_t table, int32_t block, int32_t entry, MaterialDBProc proc) {
  if (!InRange(table, block, entry)) return -1;
  Tables()[table][block][entry] = proc;
  return 0;
}

MaterialDBProc GetMaterialDBCallback(int32_t table, int32_t block, int32_t entry) {
  if (!InRange(table, block, entry)) return nullptr;
  return Tables()[table][block][entry];
}

void ClearMaterialDBCallbacks() {
  for (auto& t : Tables())
    for (auto& b : t) b.fill(nullptr);
}
