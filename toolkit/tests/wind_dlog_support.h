#pragma once
// Headless windows and dialogs for the window-object tests: a private resource file holding
// small 'WIND', 'DLOG', 'DITL' and 'PICT' records, the toolbox layers started, the window
// table, the toolkit's hooks and the queued mouse input emptied around each test.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/tests/scratch_res_file.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/native_windows.h"
#include "platform/quickdraw.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "services/ticks.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"

namespace tktest {

class WindowObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    FlushEvents(everyEvent, 0);
    ZMKXFlushWinEvents(everyEvent);
    SetMouseState(Point{0, 0}, false);
    SetKeyModifiers(0);
    ClearQueuedMouseStates();
    ClearWindowTable();
    SetToolkitHooks(ToolkitHooks{});
    ClearLiveWindowFlags();
    ClearWindowItemHandlers();
    ZMKXSetNativeModeForTests(false);
    res_ = std::make_unique<ScratchResFile>("windows.rsc");
    file_ = res_->Ref();
    dir_ = res_->Dir();
    ASSERT_GT(file_, 0);
    // The test file stands in for the program's own file, the last layer pictures come from.
    savedAppFile_ = refnums.appRefNum;
    refnums.appRefNum = file_;
  }
  void TearDown() override {
    for (int16_t n = 0; n < kNoWindow; ++n) {
      if (CWind* object = WindowObjectOf(n)) delete object;
      WindowSlotRec* slot = WindowSlotOf(n);
      if (slot->window) DisposeWindow(slot->window);
      if (slot->itemRecords) DisposeHandle(slot->itemRecords);
    }
    ClearWindowTable();
    SetToolkitHooks(ToolkitHooks{});
    ClearQueuedMouseStates();
    SetTickSource(nullptr);
    ZMKXSetNativeModeForTests(false);
    ClearWindowItemHandlers();
    InitWindows();
    FlushEvents(everyEvent, 0);
    ZMKXFlushWinEvents(everyEvent);
    while (true) {  // no fed hit may leak into another test
      int16_t hit = 0;
      PostDialogItemHit(-99);
      ModalDialog(nullptr, &hit);
      if (hit == -99) break;
    }
    refnums.appRefNum = savedAppFile_;
    res_.reset();
  }

  void Add(const char (&type)[5], int16_t id, const std::vector<uint8_t>& bytes) { res_->Add(type, id, bytes); }
  void AddWind(int16_t id, const Rect& bounds, bool visible = true) {
    WindRecord w;
    w.bounds = {bounds.top, bounds.left, bounds.bottom, bounds.right};
    w.procID = documentProc;
    w.visible = visible;
    w.title = "Window";
    Add("WIND", id, EncodeWind(w));
  }
  void AddDialog(int16_t id, const Rect& bounds, const DitlRecord& items) {
    DlogRecord d;
    d.bounds = {bounds.top, bounds.left, bounds.bottom, bounds.right};
    d.procID = movableDBoxProc;
    d.visible = true;
    d.itemsID = id;
    d.title = "Dialog";
    Add("DLOG", id, EncodeDlog(d));
    Add("DITL", id, EncodeDitl(items));
  }
  // A solid picture of that size, stored as 'PICT' id.
  void AddPicture(int16_t id, int16_t width, int16_t height, uint32_t colour) {
    const Rect frame{0, 0, height, width};
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), colour);
    PicHandle p = NewPictureFromPixels(&frame, 32, pixels.data(), width * 4, false);
    ASSERT_NE(p, nullptr);
    Handle h = reinterpret_cast<Handle>(p);
    std::vector<uint8_t> bytes(size_t(GetHandleSize(h)));
    std::memcpy(bytes.data(), *h, bytes.size());
    KillPicture(p);
    Add("PICT", id, bytes);
  }
  // The global position of a point local to a window.
  static Point Global(WindowPtr w, Point local) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(w);
    LocalToGlobal(&local);
    SetPort(saved);
    return local;
  }

  std::unique_ptr<ScratchResFile> res_;
  std::string dir_;
  int16_t file_ = -1;
  int16_t savedAppFile_ = 0;
};

}  // namespace tktest
