/*
 * Copying packs the hole block together with one matrix per selected solid, and pasting
 * re-attaches the hole features and then moves them into the pasted solids' CS. Both directions
 * read the selections through the same two helpers, so selection order alone pairs a stored solid
 * or entity with its target. The matrix pass reads the raw bytes directly and therefore has to
 * follow a successful PasteHoleClipboardData.
 */
#include "toolpaths/holes/hole_clipboard.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/le_codec.h"
#include "geometry/machine_cs.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "platform/clipboard.h"
#include "solids/build/hole_feature_hooks.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "toolpaths/holes/hole_block.h"
#include "toolpaths/holes/hole_tables.h"
#include "toolpaths/holes/hole_transforms.h"

namespace {

constexpr size_t kHeaderSize = 16;
// A 4-byte solid number and twelve 8-byte matrix elements: 4 + 12 * 8 = 100.
constexpr size_t kSolidRecordSize = 100;

// Solid matrices are given to the first standard CS of the first work piece.
int16_t ReferenceCS() { return WPStdCS(1, kStdXY); }

std::vector<int32_t> SelectedSolids() {
  std::vector<int32_t> solids;
  GetSolidSelectList().GetSolidsInOrder(solids);
  return solids;
}

// The selected entities in key order, which the paste's copies keep.
std::vector<int32_t> SelectedEntityKeys() {
  std::vector<SelectEntry> entries;
  GetGeoSelectList().CollectEntries(entries);
  std::vector<int32_t> keys;
  keys.reserve(entries.size());
  // Slot 7 with type 3 gives key 143.
  for (const SelectEntry& e : entries) keys.push_back(e.ref.slot * 20 + e.ref.type);
  return keys;
}

trMatrix SolidToReference(int32_t solid) {
  const int16_t cs = GetSolidCS(solid);
  trMatrix m;
  if (cs != 0) m = *GetMatrixCSToCS(cs, ReferenceCS(), true);
  return m;
}

}  // namespace

int32_t CopyHolesToClipboard() {
  std::vector<HoleClipSolid> solids;
  for (int32_t s : SelectedSolids()) {
    HoleClipSolid rec;
    rec.solid = s;
    const trMatrix m = SolidToReference(s);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) rec.matrix[r * 4 + c] = m.m[r][c];
    solids.push_back(rec);
  }
  const std::vector<uint8_t> data = BuildHoleClipboardData(GetCurWG(), solids, SelectedEntityKeys());
  // With no valid hole feature the data is empty: nothing is put on the clipboard, and the result
  // is still 0.
  if (!data.empty()) PutPrivateClipboard(data.data(), kHoleClipboardFormat, data.size());
  return 0;
}

int32_t PasteHolesFromClipboard() {
  std::vector<uint8_t> data;
  if (!GetClipboardData(RegisterClipboardFormat(kHoleClipboardFormat), data)) return -1;
  const std::vector<int32_t> solids = SelectedSolids();
  const std::vector<int32_t> keys = SelectedEntityKeys();
  const int32_t before = HoleCount();
  if (PasteHoleClipboardData(data.data(), data.size(), solids, keys) != 0) return -1;
  // The data matched: its solid records are all there. Each pasted solid's hole features are
  // carried from the stored solid's CS, through the reference CS, into the pasted solid's CS.
  std::map<int32_t, std::pair<int32_t, trMatrix>> bySource;
  for (size_t i = 0; i < solids.size(); ++i) {
    // The third solid (i = 2) has its record at byte 16 + 2 * 100 = 216.
    const uint8_t* rec = data.data() + kHeaderSize + i * kSolidRecordSize;
    trMatrix stored;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) stored.m[r][c] = lecodec::GetF64(rec + 4 + 8 * (r * 4 + c));
    ClassifyMatrix(stored);
    bySource[lecodec::GetI32(rec)] = std::make_pair(solids[i], stored);  // as the paste maps them
  }
  const int16_t savedWG = GetCurWG();
  // ReferenceCS and GetCurCS are both evaluated with workgroup 1 current during the loop; the
  // user's workgroup is put back after it.
  if (!bySource.empty() && savedWG != 1) SetCurWG(1);
  for (auto& [source, target] : bySource) {
    trMatrix m = SolidToReference(target.first);
    // Inverted, m leads from the reference CS to the pasted solid's CS; the stored matrix supplies
    // the leg before it.
    InvertMatrix(m);
    ConcatMatrices(m, target.second);
    TransformSolidHoles(target.first, target.first, m, GetCurCS(), nullptr, nullptr, false, false);
  }
  if (GetCurWG() != savedWG) SetCurWG(savedWG);
  // The count stays the same when every stored hole feature was dropped, and then no reload is
  // needed.
  if (HoleCount() > before) {
    if (const auto reload = GetHoleFeatureHooks().reloadBoreInfo) reload(-1);
  }
  return 0;
}
