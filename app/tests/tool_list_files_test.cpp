// Tool list files and the tool clipboard as the program wires them: the tool list menu's Save
// Tools... and Open Tools... through the file-dialog module's answer queue, and Copy, Cut and
// Paste of tools between parts; the process-file open with the load options it shares with the
// tool list's Open Tools..., through the program's drawn dialog. Oracle: the tools' own values,
// set by the test.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/context_menu_wiring.h"
#include "app/holder_database_wiring.h"
#include "app/part_document_wiring.h"
#include "app/process_files_wiring.h"
#include "app/tests/program_dialog_fixture.h"
#include "document/processes.h"
#include "document/partio/file_dialogs.h"
#include "document/partio/file_locations.h"
#include "document/processes/process_files.h"
#include "document/processes/process_transfer.h"
#include "document/tests/partio/partio_fixture.h"
#include "platform/clipboard.h"
#include "platform/events.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"
#include "geometry/attr_lists.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/kinds/hole_tools.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_attributes.h"
#include "tools/part/tool_list.h"
#include "tools/part/tool_list_files.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "tools/part/tool_table.h"
#include "ui/dialogs/context_menu_owners.h"
#include "ui/dialogs/file_dialog.h"

namespace parttest {
namespace {

// The end points of tool n's stored profile, element by element; empty without one.
std::vector<TPt3d> ProfileEnds(int32_t n) {
  std::vector<TPt3d> out;
  const int32_t cell = GetToolCellIndex(n);
  CPath p;
  if (cell < 0 || !StoredPathExists(kToolShapePathKind, int16_t(cell)) ||
      !p.open_ex(kToolShapePathKind, int16_t(cell), false, 0, 0))
    return out;
  CFeature f;
  for (int32_t i = 0; i < p.count(); ++i)
    if (p.get(i, f)) out.push_back(f.end());
  p.close();
  return out;
}

std::vector<std::string> gDeleted;  // what the delete hook saw, in order

class ToolListFiles : public PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    // Part files are written with their solid data: the modeller's test kit stands in.
    bi::InstallTestKit();
    BiErrorSilent(1);
    QVTools::RegisterToolKinds();
    WirePartDocument();
    WireProcessFiles();
    SetProcessSpawnHook([](const std::vector<std::string>&) { return true; });
    ResetClipboard();
    gDeleted.clear();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove(ToolClipFilePath(), ec);
    UnloadFileDialogModule();
    SetProcessSpawnHook(nullptr);
    SetToolListFileHooks(ToolListFileHooks{});
    ResetClipboard();
    PartFlowTest::TearDown();
    DisposeToolCellList();
    BiFreeLibrary();
  }
  // Mill tool n of radius r.
  static void Mill(int32_t n, double r) {
    ASSERT_EQ(QVTools::CreateMarskTool(n, QVTools::ToolType(1), "", nullptr), 0);
    SetToolStatus(n, 2);
    QVTools::GetMillTool(n)->SetRad(r);
  }
  static double Radius(int32_t n) {
    const QVTools::QV_MillTool* m = QVTools::GetMillTool(n);
    return m ? m->GetRad(false) : -1;
  }
  std::string Parts() const { return dir_ + "parts/"; }
};

TEST_F(ToolListFiles, TheToolListMenuSavesTheSelectedToolsAndOpensThemInAnotherPart) {
  ASSERT_EQ(LoadFileDialogModuleFrom(KV_PROGRAM_DIR "/PartExchange.so"), 0);
  // The menu's entries as the program wires them.
  WireContextMenus();
  ASSERT_NE(GetToolRowMenuHooks().saveToolList, nullptr);
  ASSERT_TRUE(NewPart("source.ekvx"));
  Mill(1, 0.125);
  Mill(2, 0.25);
  Mill(3, 0.375);
  SetToolSelected(1, true);
  SetToolSelected(3, true);
  QueueFileDialogModuleAnswer(kKvAnswerChoose, Parts().c_str(), "mine.tlst");
  GetToolRowMenuHooks().saveToolList();
  ASSERT_TRUE(std::filesystem::exists(Parts() + "mine.tlst"));
  EXPECT_EQ(CountedText(GetFileLocName(kToolListLocSlot)), "mine.tlst");
  EXPECT_EQ(GetToolTableStatus(2), 2);  // the part's own table is whole
  ASSERT_TRUE(ClosePart(true, false));

  ASSERT_TRUE(NewPart("target.ekvx"));
  // Keep numbers on, holder comparison off, as the options record remembers them.
  StoreProcessOpenOptions(ProcessOpenOptions{2, 0, 1}, FourCC("prcp"));
  QueueFileDialogModuleAnswer(kKvAnswerChoose, Parts().c_str(), "mine.tlst");
  GetToolRowMenuHooks().loadToolList();
  EXPECT_DOUBLE_EQ(Radius(1), 0.125);
  EXPECT_DOUBLE_EQ(Radius(3), 0.375);
  EXPECT_EQ(GetToolTableStatus(2), 0);
  // The same file again: its tools are the part's now, so nothing is added.
  QueueFileDialogModuleAnswer(kKvAnswerChoose, Parts().c_str(), "mine.tlst");
  GetToolRowMenuHooks().loadToolList();
  for (int32_t n : {2, 4, 5}) EXPECT_EQ(GetToolTableStatus(n), 0) << n;
  // A cancelled dialog brings nothing.
  QueueFileDialogModuleAnswer(kKvAnswerCancel, nullptr, nullptr);
  GetToolRowMenuHooks().loadToolList();
  EXPECT_EQ(GetToolTableStatus(4), 0);
  // Without the module the user is told, and nothing is read.
  UnloadFileDialogModule();
  GetToolRowMenuHooks().loadToolList();
  EXPECT_TRUE(AnyAlertContains("SYSTEM ERROR: PLEASE RE-INSTALL"));
}

TEST_F(ToolListFiles, CopiedToolsArePastedAtTheLowestFreeNumbersInPlaceOfTheSelection) {
  ToolListFileHooks hooks;
  hooks.deleteSelectedTools = [] {
    for (int32_t n = 1; n <= 999; ++n) {
      if (GetToolTableStatus(n) != 0 && IsToolSelected(n)) {
        gDeleted.push_back(std::to_string(n));
        DeleteTool(n);
      }
    }
  };
  SetToolListFileHooks(hooks);
  ASSERT_TRUE(NewPart("source.ekvx"));
  Mill(5, 0.5);
  Mill(6, 0.625);
  Mill(7, 0.75);
  SetToolSelected(5, true);
  SetToolSelected(7, true);
  ASSERT_TRUE(CopyTools());
  EXPECT_EQ(ToolClipFileName(), "_tools_clip." + std::to_string(long(getpid())) + ".tol");
  EXPECT_TRUE(std::filesystem::exists(ToolClipFilePath()));
  EXPECT_TRUE(CanPasteTools());
  EXPECT_TRUE(gDeleted.empty());  // a copy deletes nothing
  ASSERT_TRUE(ClosePart(true, false));

  ASSERT_TRUE(NewPart("target.ekvx"));
  Mill(1, 1.0);
  Mill(3, 1.5);
  SetToolSelected(1, true);
  ASSERT_TRUE(PasteTools());
  // Tool 1 made room, so the two pasted tools are 1 and 2.
  EXPECT_EQ(gDeleted, (std::vector<std::string>{"1"}));
  EXPECT_DOUBLE_EQ(Radius(1), 0.5);
  EXPECT_DOUBLE_EQ(Radius(2), 0.75);
  EXPECT_DOUBLE_EQ(Radius(3), 1.5);
  EXPECT_EQ(GetToolTableStatus(4), 0);

  // A copy made by another version of the program is not pasted, and nothing is deleted.
  gDeleted.clear();
  ASSERT_TRUE(OpenClipboard());
  const char other[] = "0.0.1";
  SetClipboardData(RegisterClipboardFormat(kAppVersionClipFormat), other, sizeof other);
  CloseClipboard();
  SetToolSelected(3, true);
  EXPECT_FALSE(PasteTools());
  EXPECT_TRUE(gDeleted.empty());
  EXPECT_EQ(GetToolTableStatus(3), 2);
}

TEST_F(ToolListFiles, ACutDeletesOnlyWhatTheClipboardFileHolds) {
  ToolListFileHooks hooks;
  hooks.deleteSelectedTools = [] { gDeleted.push_back("deleted"); };
  SetToolListFileHooks(hooks);
  ASSERT_TRUE(NewPart("source.ekvx"));
  Mill(2, 0.25);
  SetToolSelected(2, true);
  CutTools();
  EXPECT_EQ(gDeleted, (std::vector<std::string>{"deleted"}));
  // A clipboard file that cannot be read: the selection stays, and the reader says so.
  gDeleted.clear();
  std::filesystem::remove(ToolClipFilePath());
  EXPECT_FALSE(PasteTools());
  EXPECT_TRUE(gDeleted.empty());
  EXPECT_EQ(GetToolTableStatus(2), 2);
  // Without a part nothing is copied, so nothing is cut.
  ASSERT_TRUE(ClosePart(true, false));
  CutTools();
  EXPECT_TRUE(gDeleted.empty());
}

// A form tool's drawn profile travels with it, and a second load finds the part's form tool of
// that profile instead of adding another.
TEST_F(ToolListFiles, AFormToolTakesItsProfileAlongAndIsFoundAgainByIt) {
  ASSERT_EQ(LoadFileDialogModuleFrom(KV_PROGRAM_DIR "/PartExchange.so"), 0);
  auto profileOf = [](int32_t n, double dx) {
    const int32_t cell = GetToolCellIndex(n);
    ASSERT_GE(cell, 0);
    CPath p;
    ASSERT_TRUE(p.open_ex(kToolShapePathKind, int16_t(cell), false, 1, 0));
    for (int i = 0; i < 3; ++i) {
      CFeature f;
      f.set_type(kFeatLine);
      f.set_start(TPt3d{dx + i, 0.1 * i, 0});
      f.set_end(TPt3d{dx + i + 1, 0.1 * (i + 1), 0});
      p.append(f);
    }
    ASSERT_TRUE(p.close());
  };
  // The end x of every element of tool n's profile; empty without one.
  auto ends = [](int32_t n) {
    std::vector<double> out;
    for (const TPt3d& e : ProfileEnds(n)) out.push_back(e.x);
    return out;
  };
  auto form = [](int32_t n) {
    ASSERT_EQ(QVTools::CreateMarskTool(n, QVTools::ToolType(19), "", nullptr), 0);
    SetToolStatus(n, 2);
  };
  ASSERT_TRUE(NewPart("source.ekvx"));
  form(4);
  profileOf(4, 0);
  SetToolSelected(4, true);
  QueueFileDialogModuleAnswer(kKvAnswerChoose, Parts().c_str(), "forms.tlst");
  SaveToolList();
  ASSERT_TRUE(ClosePart(true, false));

  ASSERT_TRUE(NewPart("target.ekvx"));
  // A form tool of another profile is no match.
  form(1);
  profileOf(1, 5);
  StoreProcessOpenOptions(ProcessOpenOptions{2, 0, 0}, FourCC("prcp"));
  QueueFileDialogModuleAnswer(kKvAnswerChoose, Parts().c_str(), "forms.tlst");
  LoadToolList();
  ASSERT_EQ(GetToolTableStatus(2), 2);
  EXPECT_EQ(ends(2), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(ends(1), (std::vector<double>{6, 7, 8}));
  QueueFileDialogModuleAnswer(kKvAnswerChoose, Parts().c_str(), "forms.tlst");
  LoadToolList();
  EXPECT_EQ(GetToolTableStatus(3), 0);
  // The tool file's copies stay out of the open part's own resources.
  UseResFile(refnums.docRefNum);
  EXPECT_EQ(Count1Resources(PathTypeCode(4)), 0);
}

// A drawn profile is in its part's units: a tool file of the other units brings it in scaled by
// 25.4 (or its inverse), there and back, while a profile made from a tool's dimensions is left
// to be made again in the new units.
TEST_F(ToolListFiles, AFormToolsProfileComesInScaledIntoThePartsUnits) {
  ASSERT_EQ(LoadFileDialogModuleFrom(KV_PROGRAM_DIR "/PartExchange.so"), 0);
  const double inch = 25.4;  // millimetres
  auto draw = [](int32_t n, const std::vector<double>& xs) {
    const int32_t cell = GetToolCellIndex(n);
    ASSERT_GE(cell, 0);
    CPath p;
    ASSERT_TRUE(p.open_ex(kToolShapePathKind, int16_t(cell), false, 1, 0));
    double x0 = 0;
    for (double x : xs) {
      CFeature f;
      f.set_type(kFeatLine);
      f.set_start(TPt3d{x0, 0.5 * x0, 0});
      f.set_end(TPt3d{x, 0.5 * x, 0});
      p.append(f);
      x0 = x;
    }
    ASSERT_TRUE(p.close());
  };
  auto ends = ProfileEnds;
  auto expectEnds = [&](int32_t n, const std::vector<double>& xs) {
    const std::vector<TPt3d> got = ends(n);
    ASSERT_EQ(got.size(), xs.size()) << n;
    for (size_t i = 0; i < xs.size(); ++i) {
      EXPECT_NEAR(got[i].x, xs[i], 1e-9) << n << " " << i;
      EXPECT_NEAR(got[i].y, 0.5 * xs[i], 1e-9) << n << " " << i;
    }
  };
  auto partIn = [this](const std::string& name, bool inches) {
    ASSERT_TRUE(NewPart(name));
    rPart.info.units = inches ? 1 : 0;
  };
  auto save = [&](const char* file) {
    for (int32_t n = 1; n <= 9; ++n)
      if (GetToolTableStatus(n) != 0) SetToolSelected(n, true);
    QueueFileDialogModuleAnswer(kKvAnswerChoose, Parts().c_str(), file);
    SaveToolList();
    ASSERT_TRUE(ClosePart(true, false));
  };
  auto load = [&](const char* file) {
    StoreProcessOpenOptions(ProcessOpenOptions{2, 0, 1}, FourCC("prcp"));
    QueueFileDialogModuleAnswer(kKvAnswerChoose, Parts().c_str(), file);
    LoadToolList();
  };

  partIn("metric.ekvx", false);
  ASSERT_EQ(QVTools::CreateMarskTool(4, QVTools::ToolType(19), "", nullptr), 0);
  SetToolStatus(4, 2);
  draw(4, {10, 20, 35});
  Mill(5, 3.0);
  draw(5, {1, 2});  // a profile of the end mill's own, made from its dimensions
  save("metric.tlst");

  partIn("inch.ekvx", true);
  load("metric.tlst");
  ASSERT_EQ(GetToolTableStatus(4), 2);
  expectEnds(4, {10 / inch, 20 / inch, 35 / inch});
  ASSERT_EQ(GetToolTableStatus(5), 2);
  EXPECT_FALSE(StoredPathExists(kToolShapePathKind, int16_t(GetToolCellIndex(5))));
  save("inch.tlst");

  // Back into millimetres, and into a part of the file's own units, unscaled.
  partIn("metric2.ekvx", false);
  load("inch.tlst");
  expectEnds(4, {10, 20, 35});
  ASSERT_TRUE(ClosePart(true, false));
  partIn("inch2.ekvx", true);
  load("inch.tlst");
  expectEnds(4, {10 / inch, 20 / inch, 35 / inch});
}

// A tool file of five tools (two drills, an end mill on a database holder with an attribute of
// its own, a lathe insert tool on a holder of its own, a form tool with its drawn profile) comes
// into a new part whole: with matching and kept numbers under the same numbers, again with
// matching as nothing new, and without matching as five new tools after them. Oracle: the values
// the test gave the tools.
TEST_F(ToolListFiles, FiveToolsComeIntoANewPartWithAndWithoutMatching) {
  ASSERT_EQ(LoadFileDialogModuleFrom(KV_PROGRAM_DIR "/PartExchange.so"), 0);
  struct Seen {
    int32_t kind = -1;
    double size = 0, length = 0, angle = 0, holderId = 0;
    int32_t holderType = -1;
    bool operator==(const Seen&) const = default;
  };
  auto seen = [](int32_t n) {
    Seen out;
    const QVTools::QV_MarskTool* t = GetToolTableStatus(n) == 2 ? QVTools::GetTool(n) : nullptr;
    if (!t) return out;
    out.kind = int32_t(t->GetType());
    out.holderId = t->GetHolderID();
    if (const QVTools::QV_LatheTool* l = QVTools::GetLatheTool(t)) {
      out.size = l->GetTipRad(false);
      out.angle = l->GetInsertAngle();
      out.holderType = l->GetHolderType();
    } else if (const QVTools::QV_MillTool* m = QVTools::GetMillTool(t)) {
      out.size = m->GetRad(false);
      out.length = m->GetLen(false);
      out.holderType = m->GetHolderType();
      if (const auto* d = dynamic_cast<const QVTools::QV_Drill*>(t)) out.angle = d->GetTipAngle();
    }
    return out;
  };
  // The profile of tool n: each element's kind and end point.
  auto profile = [](int32_t n) {
    std::vector<std::vector<double>> out;
    const int32_t cell = GetToolCellIndex(n);
    CPath p;
    if (cell < 0 || !StoredPathExists(kToolShapePathKind, int16_t(cell)) ||
        !p.open_ex(kToolShapePathKind, int16_t(cell), false, 0, 0))
      return out;
    CFeature f;
    for (int32_t i = 0; i < p.count(); ++i)
      if (p.get(i, f)) out.push_back({double(f.type), f.end().x, f.end().y});
    p.close();
    return out;
  };
  auto coolant = [](int32_t n) {
    int32_t v = -1;
    const QVTools::QV_MarskTool* t = QVTools::GetTool(n);
    AttList* list = t ? t->GetAttList() : nullptr;
    const Attribute* a = list ? FindAttrDef(list, FindAttrDefKey("Coolant")) : nullptr;
    return a && GetAttrInt(a, &v) ? v : -1;
  };
  auto make = [](int32_t n, int32_t kind) {
    ASSERT_EQ(QVTools::CreateMarskTool(n, QVTools::ToolType(kind), "", nullptr), 0) << kind;
    SetToolStatus(n, 2);
  };

  ASSERT_TRUE(NewPart("five.ekvx"));
  const double drills[2][3] = {{0.125, 2.0, 135}, {0.25, 3.0, 118}};
  for (int32_t n : {1, 2}) {
    make(n, 6);
    auto* d = dynamic_cast<QVTools::QV_Drill*>(QVTools::GetTool(n));
    ASSERT_NE(d, nullptr);
    d->SetRad(drills[n - 1][0]);
    d->SetLen(drills[n - 1][1]);
    d->SetTipAngle(drills[n - 1][2]);
  }
  make(3, 1);
  QVTools::QV_MillTool* mill = QVTools::GetMillTool(3);
  mill->SetRad(0.375);
  mill->SetHolderType(0);
  mill->SetHolderID(102);
  ASSERT_TRUE(InstallAttDef("Coolant", kAttrInt));
  AttList* list = mill->AddAttList();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(SetAttrInt(AddAttribute(list, FindAttrDefKey("Coolant")), 7));
  make(4, 200);
  QVTools::QV_LatheTool* insert = QVTools::GetLatheTool(4);
  insert->SetHolderType(2);
  ASSERT_TRUE(insert->SetInsertAngle(35));
  insert->SetTipRad(0.03125);
  make(5, 19);
  {
    CPath p;
    ASSERT_TRUE(p.open_ex(kToolShapePathKind, int16_t(GetToolCellIndex(5)), false, 1, 0));
    const double xs[] = {0.1, 0.35, 0.5};
    double x0 = 0;
    for (double x : xs) {
      CFeature f;
      f.set_type(kFeatLine);
      f.set_start(TPt3d{x0, 2 * x0, 0});
      f.set_end(TPt3d{x, 2 * x * x, 0});
      p.append(f);
      x0 = x;
    }
    ASSERT_TRUE(p.close());
  }
  std::vector<Seen> original(6);
  for (int32_t n = 1; n <= 5; ++n) {
    original[size_t(n)] = seen(n);
    SetToolSelected(n, true);
  }
  ASSERT_EQ(original[4].angle, 35);
  ASSERT_EQ(original[1].angle, 135);
  const std::vector<std::vector<double>> drawn = profile(5);
  ASSERT_EQ(drawn.size(), 3u);
  QueueFileDialogModuleAnswer(kKvAnswerChoose, Parts().c_str(), "five.tlst");
  SaveToolList();
  ASSERT_TRUE(ClosePart(true, false));

  ASSERT_TRUE(NewPart("into.ekvx"));
  // Matching on, the file's numbers kept, holders not compared.
  auto load = [&] {
    StoreProcessOpenOptions(ProcessOpenOptions{2, 0, 1}, FourCC("prcp"));
    QueueFileDialogModuleAnswer(kKvAnswerChoose, Parts().c_str(), "five.tlst");
    LoadToolList();
  };
  load();
  for (int32_t n = 1; n <= 5; ++n) EXPECT_EQ(seen(n), original[size_t(n)]) << n;
  EXPECT_EQ(profile(5), drawn);
  EXPECT_EQ(coolant(3), 7);
  EXPECT_EQ(GetToolTableStatus(6), 0);
  load();
  EXPECT_EQ(GetToolTableStatus(6), 0) << "the part's tools stand for the file's";

  // Without matching every tool of the file is a new one; the kept numbers are taken, so each
  // goes to the next free number.
  const std::string path = Parts() + "five.tlst";
  ASSERT_TRUE(LoadProcessFile(path.c_str(), 0, 1, true, 1, 0));
  for (int32_t n = 1; n <= 5; ++n) {
    EXPECT_EQ(seen(n + 5), original[size_t(n)]) << n + 5;
    EXPECT_EQ(seen(n), original[size_t(n)]) << n;
  }
  EXPECT_EQ(profile(10), drawn);
  EXPECT_EQ(coolant(8), 7);
  EXPECT_EQ(GetToolTableStatus(11), 0);
}

// The steps a person takes in the drawn file dialog, one each time it waits for input.
std::vector<std::function<void(int16_t)>> gDialogSteps;
size_t gDialogStep = 0;
void PlayDialogStep(int16_t window) {
  if (gDialogStep < gDialogSteps.size()) gDialogSteps[gDialogStep++](window);
}

// A click on the middle of a dialog item: the press, then the mouse held and let go there.
void ClickDialogItem(int16_t window, int16_t item) {
  const Rect r = TKGetItemRecRect(window, item);
  Point p{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)};
  GrafPtr was = nullptr;
  GetPort(&was);
  SetPort(GetWindowOfNumber(window));
  LocalToGlobal(&p);
  SetPort(was);
  EventRecord e{};
  e.what = mouseDown;
  e.where = p;
  e.when = TickCount();
  PostEventRecord(e);
  QueueMouseState(p, true);
  QueueMouseState(p, false);
}

// The program's drawn file dialogs on the headless toolbox, the host forced on and the dialog's
// waits played by PlayDialogStep, for the life of the object.
struct DrawnFileDialogs {
  DrawnFileDialogs() {
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    Rect device{0, 0, 1024, 1280};
    EXPECT_EQ(SetMainDeviceBounds(&device), noErr);
    FlushEvents(everyEvent, 0);
    ClearQueuedMouseStates();
    files.Open();
    SetFileDialogHost(DrawnFileDialogHost([]() -> int32_t { return 1; }));
    SetFileDialogIdleHook(PlayDialogStep);
  }
  ~DrawnFileDialogs() {
    SetFileDialogIdleHook(nullptr);
    SetFileDialogHost(KvDialogHost{});
    FlushEvents(everyEvent, 0);
    ClearQueuedMouseStates();
    files.Close();
    InitWindows();
  }
  programdlgtest::ProgramResourceFiles files;
};

// The process-file open asks through the program's drawn dialog with the two load options as its
// checks, shown as 'prcp' holds them. What the user leaves checked is what the load does (the
// file's tool number kept, or the first free number taken) and what is stored back; Cancel
// loads nothing and leaves the stored options as they were. Oracle: the library's process was
// made on tool 3 by the test.
TEST_F(ToolListFiles, TheProcessFileOpenLoadsWithTheOptionsCheckedInItsDialog) {
  ASSERT_EQ(LoadFileDialogModuleFrom(KV_PROGRAM_DIR "/PartExchange.so"), 0);
  ASSERT_TRUE(NewPart("library.ekvx"));
  Mill(3, 0.375);
  NewProcessSlot(1);
  SetProcessStatus(1, 2);
  SetProcessTool(1, 3);
  SetProcessOpInfo(1, MillInfo(1, 7));
  QueueFileDialogModuleAnswer(kKvAnswerChoose, Parts().c_str(), "library.eprc2");
  SaveProcessFileDialog();
  const std::string library = Parts() + "library.eprc2";
  ASSERT_TRUE(std::filesystem::exists(library));
  ASSERT_TRUE(ClosePart(true, false));

  DrawnFileDialogs drawn;

  struct Round {
    const char* what;
    ProcessOpenOptions stored;
    std::vector<int16_t> clicks;
    bool open;
    int16_t tool;  // the loaded process's tool; 0: nothing loaded
    ProcessOpenOptions after;
  };
  const Round rounds[] = {
      {"numbers kept checked", {2, 1, 0}, {kFDOption2}, true, 3, {2, 1, 1}},
      {"numbers kept unchecked", {2, 0, 1}, {kFDOption1, kFDOption2}, true, 1, {2, 1, 0}},
      {"a check changed, then Cancel", {2, 0, 1}, {kFDOption1}, false, 0, {2, 0, 1}},
  };
  int n = 0;
  for (const Round& r : rounds) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(NewPart("into" + std::to_string(++n) + ".ekvx"));
    ASSERT_EQ(GetProcessStatus(1), 0);
    ASSERT_EQ(GetToolTableStatus(1), 0);
    ASSERT_EQ(GetToolTableStatus(3), 0);
    StoreProcessOpenOptions(r.stored, FourCC("prcp"));
    int16_t window = 0;
    int32_t shown[2] = {-1, -1};
    gDialogStep = 0;
    gDialogSteps = {[&](int16_t w) {
                      window = w;
                      shown[0] = TKGetItemValue(w, kFDOption1);
                      shown[1] = TKGetItemValue(w, kFDOption2);
                      for (int16_t item : r.clicks) ClickDialogItem(w, item);
                    },
                    [&](int16_t w) {
                      TKSetItemText(w, kFDName, library.c_str());
                      PostEvent(keyDown, r.open ? 0x0D : 0x1B);
                    }};
    OpenProcessFileDialog();
    EXPECT_EQ(gDialogStep, 2u) << "the dialog was drawn and waited for the user";
    EXPECT_EQ(window, 20);
    EXPECT_EQ(shown[0], r.stored.option1);
    EXPECT_EQ(shown[1], r.stored.option2);
    if (r.tool > 0) {
      EXPECT_EQ(GetProcessStatus(1), 2);
      EXPECT_EQ(GetProcessTool(1), r.tool);
      EXPECT_EQ(GetToolTableStatus(r.tool), 2);
      EXPECT_DOUBLE_EQ(Radius(r.tool), 0.375);
    } else {
      EXPECT_EQ(GetProcessStatus(1), 0);
      EXPECT_EQ(GetToolTableStatus(1), 0);
      EXPECT_EQ(GetToolTableStatus(3), 0);
    }
    ProcessOpenOptions now{0, -1, -1};
    LoadProcessOpenOptions(&now, FourCC("prcp"));
    EXPECT_EQ(now.format, r.after.format);
    EXPECT_EQ(now.option1, r.after.option1);
    EXPECT_EQ(now.option2, r.after.option2);
    ASSERT_TRUE(ClosePart(true, false));
  }
}

// The process-file open's first check, "Compare the tools' holders": the file's process is on a
// mill tool of radius 0.375 on database holder 102, and the part has the same cutter as its tool
// 5. With the holders compared, the part's tool takes the process when it stands on the same
// holder; on another holder it does not, and the file's tool comes in as a tool of its own
// (number 3, the file's number kept by the second check). With the holders not compared, the
// part's tool takes the process whatever its holder. Oracle: the test made both tools.
TEST_F(ToolListFiles, TheHolderComparisonDecidesWhetherThePartsToolTakesTheLoadedProcess) {
  ASSERT_EQ(LoadFileDialogModuleFrom(KV_PROGRAM_DIR "/PartExchange.so"), 0);
  auto holder = [](int32_t n, int32_t id) {
    QVTools::QV_MillTool* mill = QVTools::GetMillTool(n);
    ASSERT_NE(mill, nullptr);
    mill->SetHolderType(0);
    mill->SetHolderID(id);
  };
  auto holderOf = [](int32_t n) {
    const QVTools::QV_MillTool* mill = QVTools::GetMillTool(n);
    return mill ? int32_t(mill->GetHolderID()) : -1;
  };
  ASSERT_TRUE(NewPart("holders.ekvx"));
  Mill(3, 0.375);
  holder(3, 102);
  NewProcessSlot(1);
  SetProcessStatus(1, 2);
  SetProcessTool(1, 3);
  SetProcessOpInfo(1, MillInfo(1, 7));
  QueueFileDialogModuleAnswer(kKvAnswerChoose, Parts().c_str(), "holders.eprc2");
  SaveProcessFileDialog();
  const std::string library = Parts() + "holders.eprc2";
  ASSERT_TRUE(std::filesystem::exists(library));
  ASSERT_TRUE(ClosePart(true, false));

  DrawnFileDialogs drawn;
  struct Round {
    const char* what;
    int32_t partHolder;
    int32_t compare;  // the first check as the dialog shows it
    int16_t tool;     // the tool the loaded process is on
  };
  const Round rounds[] = {
      {"the same holder, compared", 102, 1, 5},
      {"another holder, compared", 205, 1, 3},
      {"another holder, not compared", 205, 0, 5},
  };
  int n = 0;
  for (const Round& r : rounds) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(NewPart("holders" + std::to_string(++n) + ".ekvx"));
    Mill(5, 0.375);
    holder(5, r.partHolder);
    StoreProcessOpenOptions(ProcessOpenOptions{2, r.compare, 1}, FourCC("prcp"));
    int32_t shown = -1;
    gDialogStep = 0;
    gDialogSteps = {[&](int16_t w) {
      shown = TKGetItemValue(w, kFDOption1);
      TKSetItemText(w, kFDName, library.c_str());
      PostEvent(keyDown, 0x0D);
    }};
    OpenProcessFileDialog();
    EXPECT_EQ(gDialogStep, 1u) << "the dialog was drawn and waited for the user";
    EXPECT_EQ(shown, r.compare);
    EXPECT_EQ(GetProcessStatus(1), 2);
    EXPECT_EQ(GetProcessTool(1), r.tool);
    EXPECT_EQ(holderOf(5), r.partHolder) << "the part's tool is left as it was";
    if (r.tool == 3) {
      EXPECT_EQ(GetToolTableStatus(3), 2);
      EXPECT_EQ(holderOf(3), 102);
      EXPECT_DOUBLE_EQ(Radius(3), 0.375);
    } else {
      EXPECT_EQ(GetToolTableStatus(3), 0) << "no tool came in beside the part's";
    }
    ASSERT_TRUE(ClosePart(true, false));
  }
}

}  // namespace
}  // namespace parttest
