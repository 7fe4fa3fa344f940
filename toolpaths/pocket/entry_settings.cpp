/*
 * Copies fields of one operation record into plain settings structs through typed field constants.
 * The entry and lead readers reset their output first, so nothing of an earlier record survives in
 * it; the spring reader assigns two members without a reset.
 */
#include "toolpaths/pocket/entry_settings.h"

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "toolpaths/pocket/pocket_lookups.h"

namespace {
constexpr OpInfoField<double> kReferenceHeight{410};
constexpr OpInfoField<int32_t> kBoundaryType{3213};
constexpr OpInfoField<double> kSearchStep{3326};
constexpr OpInfoField<int32_t> kHelixTurn{3342};
constexpr OpInfoField<int32_t> kEntryKind{3346};
constexpr OpInfoField<int16_t> kSpringCount{3374};
constexpr OpInfoField<int32_t> kEntryStyle{3708};
constexpr OpInfoField<double> kFixedX{3708};  // entry kind 1 keeps the point where the style is
constexpr OpInfoField<double> kEntryHeight{3712};
constexpr OpInfoField<double> kFixedY{3716};
constexpr OpInfoField<double> kSlope{3720};
constexpr OpInfoField<double> kPitchFactor{3728};
constexpr OpInfoField<double> kClearance{3736};
constexpr OpInfoField<double> kAngleOrDiameter{3744};
constexpr OpInfoField<double> kStartAngleOrX{3752};
constexpr OpInfoField<double> kCentreY{3760};
}  // namespace

bool ReadEntrySettings(const trOpInfo& info, int32_t tool, EntrySettings& out) {
  out = EntrySettings{};
  out.reference = info.get(kReferenceHeight);
  out.boundary_type = info.get(kBoundaryType);
  out.search_step = info.get(kSearchStep);
  out.helix_turn = info.get(kHelixTurn);
  out.kind = info.get(kEntryKind);
  // The kind has to be read before this, because the style and the fixed X share one place in the
  // record. Kind 1 reads it as a coordinate and leaves style at its default; other kinds read it
  // as the style and leave the fixed point at its default.
  if (out.kind == 1) {
    out.fixed_x = info.get(kFixedX);
    out.fixed_y = info.get(kFixedY);
  } else {
    out.style = info.get(kEntryStyle);
  }
  out.height = info.get(kEntryHeight);
  out.slope = info.get(kSlope);
  out.pitch_factor = info.get(kPitchFactor);
  out.clearance = info.get(kClearance);
  out.angle_or_diameter = info.get(kAngleOrDiameter);
  out.start_angle_or_x = info.get(kStartAngleOrX);
  out.centre_y = info.get(kCentreY);
  // Comes from the tool passed in, not from the record.
  out.tool_radius = GetMTlRad(tool);
  out.mill_pocket_open_mode1 = IsMillPocketOpenMode1(info);
  return true;
}

// The type is fixed at 0 on both sides, so entry and exit can differ only in extension and radius.
bool ReadLeadSettings(const trOpInfo& info, LeadSettings& out) {
  out = LeadSettings{};
  out.entry.type = 0;
  out.entry.extension = info.GetStockA();
  out.entry.radius = info.GetStockB();
  out.exit.type = 0;
  out.exit.extension = info.GetAltStockA();
  out.exit.radius = info.GetAltStockB();
  return true;
}

bool ReadSpringSettings(const trOpInfo& info, SpringSettings& out) {
  out.count = info.get(kSpringCount);
  out.link_mode = IsOpInfoDrillSpecial(info) ? 1 : 0;
  return true;
}
