#pragma once
// A part replayed by the program iterator on one of the shipped machines, its operations linked
// by the lathe's own link calculators: the machine made current with its work-piece table, the
// operation, tool and link services installed, and the part given the CSs its machine requires
// with the turning CS current, as a lathe process has it. UseStockBoxBar adds the real lathe
// operation generators and the bar built from each work piece's stock box. Everything installed
// is put back by Restore (call it from TearDown).
#include <gtest/gtest.h>

#include <string>

#include "document/op_info_setters.h"
#include "document/op_link_queries.h"
#include "document/operations.h"
#include "geometry/machine_cs.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/interop_install.h"
#include "machine/interop/interop_services.h"
#include "machine/progitr/replay_services.h"
#include "machine/stockoutline/wp_stock_outline.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/store/op_access.h"
#include "tools/frames/tool_frames.h"
#include "tools/part/tool_table.h"
#include "toolpaths/lathe/lathe_ops.h"
#include "toolpaths/lathefinish/finish_region.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "toolpaths/links/interop_calc.h"

namespace linktest {

// The real lathe operation generators, with each work piece's bar built from its stock box; the
// lathe stock hooks that were installed before are returned to be put back.
inline LatheStockHooks UseStockBoxBarHooks() {
  const LatheStockHooks saved = GetLatheStockHooks();
  LatheStockHooks stock = saved;
  stock.ensureWPStockOutline = &EnsureWPStockOutline;
  SetLatheStockHooks(stock);
  FinishRegionHooks finish;
  finish.wpStockBox = &GetWPStockBox;
  SetFinishRegionHooks(finish);
  SetLatheOpGenerators(DefaultLatheOpGenerators());
  return saved;
}

class ShippedLinkReplay {
 public:
  // Makes the shipped machine `file` current and installs the services; a fatal failure when it
  // does not read.
  void Install(const char* file) {
    savedInterOp_ = GetInterOpServices();
    savedAccess_ = GetOpAccessHooks();
    savedPlacement_ = GetToolPlacementHooks();
    installed_ = true;
    CMachDef def;
    ASSERT_TRUE(def.read_from_file((std::string(KV_MACHINES_DIR) + "/" + file).c_str())) << def.last_error();
    // The work-piece table is built as the machine is made current, through these services.
    InstallMachineTableServices();
    SetCurrentMachineDef(def);
    InstallOpAccessHooks();
    InstallToolTableServices();
    // The tools stand in their real frames on the machine, as in the program.
    InstallToolPlacementFrames();
    InstallOpLinkQueries();
    SetOpRepeatServices(OpRepeatServices{});
    SetInterOpServices(InterOpServices{});
    InstallInterOpMachineServices();
    InstallLinkCalculators();
    ReconcileCSsWithMachine();
    SelectTurningCS();
  }
  // The operations are generated for real, from the bar each work piece's stock box gives.
  void UseStockBoxBar() {
    savedStock_ = UseStockBoxBarHooks();
    stockSaved_ = true;
  }
  void Restore() {
    if (stockSaved_) SetLatheStockHooks(savedStock_);
    stockSaved_ = false;
    if (!installed_) return;
    installed_ = false;
    SetInterOpCalcFactory(nullptr);
    SetMachineLinkBuilder(nullptr);
    SetInterOpServices(savedInterOp_);
    SetOpAccessHooks(savedAccess_);
    SetToolPlacementHooks(savedPlacement_);
    SetOpRepeatServices(OpRepeatServices{});
    SetCurrentMachineDef(CMachDef{});
  }

 private:
  InterOpServices savedInterOp_;
  OpAccessHooks savedAccess_;
  ToolPlacementHooks savedPlacement_;
  LatheStockHooks savedStock_;
  bool installed_ = false, stockSaved_ = false;
};

}  // namespace linktest
