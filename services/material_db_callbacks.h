#pragma once
// Callback tables of custom material databases: two tables, each of three blocks of 999 entries,
// all empty at load. A position outside the tables is refused and stores nothing.
#include <cstdint>

inline constexpr int32_t kMaterialDBTables = 2;
inline constexpr int32_t kMaterialDBBlocks = 3;
inline constexpr int32_t kMaterialDBEntries = 999;

using MaterialDBProc = void (*)();

// 0 when stored, -1 for a table, block or entry out of range.
int32_t SetMaterialDBCallback(int32_t table, int32_t block, int32_t entry, MaterialDBProc proc);
// Null when empty or out of range.
MaterialDBProc GetMaterialDBCallback(int32_t table, int32_t block, int32_t entry);
void ClearMaterialDBCallbacks();
