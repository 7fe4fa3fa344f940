#include "document/op_info_settings.h"

#include "document/op_info.h"
#include "document/op_services.h"
#include "pathdata/store/op_access.h"

namespace {

int32_t (*gSpindleDir)(int32_t tool) = nullptr;

int32_t I32(const trOpInfo& info, int32_t offset) { return info.get(OpInfoField<int32_t>{offset}); }

// Contour ordering options of mill contour records.
constexpr OpInfoField<uint8_t> kStraightLinks{3817};
constexpr OpInfoField<uint8_t> kShapesByColumn{3818};

}  // namespace

void SetToolSpindleDirQuery(int32_t (*query)(int32_t tool)) { gSpindleDir = query; }

int32_t GetOpInfoSetting(const trOpInfo& info, int32_t tool) {
  int32_t v = 2;
  if (info.machineType() == 0) {
    switch (info.kind()) {
      case 0:
        v = OpInfoDrill::IsSpecialCycle(info.get(OpInfoDrill::kCycle)) ? I32(info, 3185) : I32(info, 3342);
        break;
      case 1:
      case 2:
        v = I32(info, 3342);
        break;
      case 4:
        v = I32(info, 3256) != 0 ? 1 : 0;
        break;
      default:
        break;
    }
  }
  const bool reversed = GetToolType(tool) == 0 && gSpindleDir && gSpindleDir(tool) != 0;
  if (reversed && (v == 0 || v == 1)) v = 1 - v;
  return v;
}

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
