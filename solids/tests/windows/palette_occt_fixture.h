/*
 * SetUp builds a modeller session on top of the shapes' fixture, and TearDown takes it apart
 * again. The resource references and toolkit hooks are shared by the whole process, so their
 * earlier values wait in members until the end. started_ is set last and splits the cleanup in
 * two: the session is dismantled only if it was set up completely, while opened files are closed
 * after an early exit too.
 */
#pragma once
// The solid palettes and their dialogs on the OpenCASCADE modeller: the program's dialogs and
// texts, a modeller database and a solid table of the shapes' test part, undo states registered,
// and windows closed by the test's own closer. Skips when the module is not built.
#include <gtest/gtest.h>

#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "geometry/select_list.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/tests/shape_test_support.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "platform/tests/support/test_skip.h"
#include "services/res_access.h"
#include "solids/bi/body_interface.h"
#include "solids/build/solid_history.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "solids/tests/bi/bi_fixture.h"
#include "solids/tests/windows/palette_fixture.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"

namespace solidtest {

class OcctPaletteTest : public shapetest::ShapeGeoTest {
 protected:
  void SetUp() override {
    shapetest::ShapeGeoTest::SetUp();
    // A fatal failure inside the base SetUp returns only from that call, so it has to be asked for
    // here.
    if (HasFatalFailure()) return;
    if (!OcctImpl::Install()) KV_SKIP_MISSING("the OpenCASCADE module is not built");
    keepRes_ = CurResFile();
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0) << KV_LANGUAGE_FILE;
    UseResFile(keepRes_);
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
    ResetModellerScale();
    ResetUndoManager();
    RegisterUndoStateFactories();
    InstallSolidTable();
    SetSolidTableHooks(SolidTableHooks{});
    ASSERT_TRUE(LoadSolidTable());
    ResetSolidHistoryState();
    SetSolidHistoryHooks(SolidHistoryHooks{});
    ClearWindowTable();
    toolkit_ = GetToolkitHooks();
    // Starting from a copy of the current hooks leaves all but the closing one as they were.
    ToolkitHooks tk = toolkit_;
    tk.closeWindowByNumber = CloseForTest;
    SetToolkitHooks(tk);
    OSKClearMessageBoxLog();
    started_ = true;
  }
  void TearDown() override {
    if (started_) {
      // Windows close first, while the solid table and the modeller database still exist.
      for (int16_t n = 0; n < kNoWindow; ++n) CloseForTest(n);
      SetToolkitHooks(toolkit_);
      QDShutdown();
      CommitUndoStates();
      ResetUndoManager();
      GetGeoSelectList().Clear(false);
      GetSolidSelectList().ClearQuiet();
      ResetSolidHistoryState();
      DisposeSolidTable();
      BiDatabaseClose();
    }
    // Both numbers start at -1, so a file that was not opened is skipped.
    if (program_ > 0) CloseResFile(program_);
    if (language_ > 0) CloseResFile(language_);
    refnums = saved_;
    if (keepRes_ > 0) UseResFile(keepRes_);
    shapetest::ShapeGeoTest::TearDown();
  }

  bool started_ = false;
  int16_t keepRes_ = -1, program_ = -1, language_ = -1;
  RefNums saved_{};
  ToolkitHooks toolkit_;
};

}  // namespace solidtest
