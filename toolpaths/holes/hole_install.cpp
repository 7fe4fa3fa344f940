/*
 * Connects the hole feature tables to the geometry services and commands, the solid table, the
 * transforms, the part flow steps and undo by filling hook structures with functions and small
 * lambdas. InstallHoleFeatureTables empties the tables, then reads each existing hook structure,
 * sets its own entries and writes the structure back, so the other entries stay as they were. A
 * snapshot starts with a count and that many selected hole numbers, followed by the hole data
 * block; swapping one in captures the live state in the same layout first.
 */
#include "toolpaths/holes/hole_install.h"

#include <cstring>

#include "document/partio/part_document.h"
#include "document/undo/hole_undo_hooks.h"
#include "geometry/geo_commands.h"
#include "geometry/geo_services.h"
#include "geometry/georef.h"
#include "geometry/le_codec.h"
#include "geometry/coord_systems.h"
#include "geometry/workgroups.h"
#include "solids/build/hole_feature_hooks.h"
#include "solids/table/solid_table.h"
#include "toolpaths/holes/hole_block.h"
#include "toolpaths/holes/hole_face_tags.h"
#include "toolpaths/holes/hole_tables.h"
#include "toolpaths/holes/hole_transforms.h"

namespace {

// The axis as the hole services hand it out: in the XY CS of the hole's work piece.
bool ReadHoleAxis(int32_t hole, double out[6], int16_t* cs) {
  int32_t xy = 0;
  // The CS number is range-checked before it is narrowed; on a false return cs is left alone,
  // though out may already be written.
  if (!GetHoleAxisInWPXY(hole, out, out + 3, &xy) || xy < INT16_MIN || xy > INT16_MAX) return false;
  if (cs) *cs = int16_t(xy);
  return true;
}

int32_t ReloadSolidHoles(int32_t solid) {
  for (int32_t h = 1; h <= HoleCount(); ++h) {
    const HoleFeatureRec* r = GetHoleRec(h);
    // One matching hole is enough: the reload is asked for once, with -1 rather than a hole
    // number, and the scan ends.
    if (IsHoleValid(h) && r->ownerKind == 2 && r->solid == solid) {
      qv_HFReloadBoreInfo(-1);
      return 0;
    }
  }
  return -1;
}

}  // namespace

void CaptureHoleSnapshot(std::vector<uint8_t>& out) {
  const std::vector<int32_t> selected = ListSelectedHoleFeatures();
  std::vector<uint8_t> block;
  WriteHoleBlock(block);  // none valid: no block, the snapshot holds empty tables
  // With holes 3 and 7 selected the head is 12 bytes (2, 3, 7) and the block starts at offset 12.
  out.assign(4 + 4 * selected.size(), 0);
  lecodec::PutI32(out.data(), int32_t(selected.size()));
  for (size_t i = 0; i < selected.size(); ++i) lecodec::PutI32(out.data() + 4 + 4 * i, selected[i]);
  out.insert(out.end(), block.begin(), block.end());
}

// Exchanges held with the live state, so a second call with the same buffer brings the first state
// back.
void SwapHoleSnapshot(std::vector<uint8_t>& held) {
  if (held.size() < 4) return;
  const int32_t n = lecodec::GetI32(held.data());
  // Dividing the size avoids multiplying an unchecked count: 12 bytes admit at most 2 numbers.
  if (n < 0 || size_t(n) > (held.size() - 4) / 4) return;
  std::vector<uint8_t> live;
  CaptureHoleSnapshot(live);
  ResetHoleTables();
  const size_t blockAt = 4 + 4 * size_t(n);
  if (held.size() > blockAt) ReadHoleBlock(held.data() + blockAt, held.size() - blockAt);
  // Selection comes after the block is read, because the numbers refer to holes in the refilled
  // tables.
  for (int32_t i = 0; i < n; ++i) SetHoleSelected(lecodec::GetI32(held.data() + 4 + 4 * i), true);
  held.swap(live);
}

void InstallHoleFeatureTables() {
  ResetHoleTables();
  GeoServiceHooks geo = GetGeoServiceHooks();
  geo.isValidHoleIndex = &IsHoleValid;
  geo.isHoleFeatureSelected = &IsHoleSelected;
  geo.setHoleFeatureSelected = [](int32_t hole, bool on) { SetHoleSelected(hole, on); };
  geo.readHoleFeatureAxis = &ReadHoleAxis;
  SetGeoServiceHooks(geo);

  GeoCommandHooks cmd = GetGeoCommandHooks();
  cmd.removeHoleFeaturesOn = [](const GeoRef& ref) { DeleteEntityHoles(ref.slot, ref.type); };
  cmd.deleteHoleFeature = [](int32_t hole) { DeleteHoleFeatureNumber(hole); };
  SetGeoCommandHooks(cmd);

  SolidTableHooks solids = GetSolidTableHooks();
  solids.reloadHolesOfSolid = &ReloadSolidHoles;
  SetSolidTableHooks(solids);

  // The transforms give their matrix in the working CS, which they make current.
  HoleFeatureHooks follow = GetHoleFeatureHooks();
  follow.transformEntityHoleFeature = [](const GeoRef& ref, const trMatrix& m, bool scale) {
    int32_t hole = 0;
    // The entity is passed as one number, slot times 20 plus type: slot 7 with type 3 gives 143.
    return TransformEntityHole(GetCurWG(), ref.slot * 20 + ref.type, m, GetCurCS(), scale, &hole) == 1;
  };
  follow.transformSolidHoleFeaturesRaw = [](int32_t source, int32_t image, const trMatrix& m, bool scale) {
    return TransformSolidHoles(source, image, m, GetCurCS(), nullptr, nullptr, true, scale);
  };
  SetHoleFeatureHooks(follow);
  InstallHoleFaceTagHooks();

  RegisterPartFlowStep("DeleteAllHoleFeatures", [] {
    ResetHoleTables();
    return true;
  });
  RegisterPartFlowStep("ReadHoleFeatures", [] {
    LoadHolesFromCustomData();
    return true;
  });
  // Only this step can report failure; the two above return true whatever happens.
  RegisterPartFlowStep("StoreHoleFeatures", [] { return SaveHolesToCustomData(); });

  SetHoleUndoHooks(HoleUndoHooks{&CaptureHoleSnapshot, &SwapHoleSnapshot});
}
