#pragma once
// A part with an operation table for the posting tests: a private part file whose operations
// the test makes, each a zeroed information record with an optional straight toolpath.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/op_persist.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "platform/resources.h"
#include "services/res_access.h"

namespace posttest {

class PostedPart {
 public:
  void Open(const std::filesystem::path& dir) {
    path_ = (dir / "part.kvx").string();
    createresfile(path_.c_str());
    ref_ = openresfile(path_.c_str(), fsRdWrPerm);
    ASSERT_GT(ref_, 0);
    refnums.docRefNum = ref_;
    ASSERT_EQ(LoadPathTables(), noErr);
    ASSERT_TRUE(LoadOpList());
    // Tool n sits in turret group n; turret group 2 runs in flow 2, every other in flow 1.
    OpServiceHooks h;
    h.getToolTG = [](int32_t tool) { return tool; };
    h.getTGFlow = [](int32_t tg) { return tg == 2 ? 2 : 1; };
    h.flowCount = [] { return Flows(); };
    SetOpServiceHooks(h);
  }
  static int32_t& Flows() {
    static int32_t n = 1;
    return n;
  }
  void Close() {
    SetOpServiceHooks(OpServiceHooks{});
    Flows() = 1;
    DisposeOpList();
    ResetPathTables();
    if (ref_ > 0) CloseResFile(ref_);
    ref_ = -1;
    refnums.docRefNum = -1;
  }

  // A zeroed information record of a machine type and kind: no syncs, no rotary indexing.
  static trOpInfo Info(int32_t machine, int32_t kind) {
    trOpInfo info{};
    info.setMachineType(machine);
    info.setKind(kind);
    return info;
  }
  // An operation (status 2: with its toolpath); with two points or more, a stored toolpath of
  // lines through them.
  static void AddOp(int16_t op, const trOpInfo& info, int16_t tool, const std::vector<TPt3d>& points = {},
                    int16_t process = -1, int32_t status = 2) {
    ASSERT_TRUE(NewOp(op));
    SetOpStatus(op, status);
    SetOpInfo(op, info);
    SetOpTool(op, tool);
    SetOpProcessID(op, process);
    if (points.empty()) return;
    CPath p;
    ASSERT_TRUE(p.open_ex(0, int16_t(OpSlotPathIndex(0, GetOpDataIndex(op))), false, 1, 0));
    for (size_t i = 1; i < points.size(); ++i) {
      CFeature f;
      f.set_type(kFeatLine);
      f.set_start(points[i - 1]);
      f.set_end(points[i]);
      p.append(f);
    }
    ASSERT_TRUE(p.close());
  }

 private:
  std::string path_;
  int16_t ref_ = -1;
};

}  // namespace posttest
