/*
 * Each known option code selects one byte at a fixed offset in the record. Neither machine type
 * nor kind is tested, so the answer means something only for a mill contour record.
 */
#include "document/op_info_settings.h"

#include "document/op_info.h"
#include "document/op_services.h"
#include "pathdata/store/op_access.h"

namespace {

// Contour ordering options of mill contour records.
constexpr OpInfoField<uint8_t> kStraightLinks{3817};
constexpr OpInfoField<uint8_t> kShapesByColumn{3818};

}  // namespace

int32_t GetOpInfoOptionByte(const trOpInfo& info, int32_t code) {
  switch (code) {
    case pathops::kInfoOptionStraightLink:
      return info.get(kStraightLinks);
    case pathops::kInfoOptionByColumn:
      return info.get(kShapesByColumn);
    default:
      return 0;
  }
}
