// The operation summary over small parts: the rows of one and two flows and of a flow that mixes
// lathe and mill operations, the cells of the tool and run-time columns, the totals, the drawing
// into window 55's port, the printed page header and the text export written to a file.
// Oracles: row counts and texts worked out by hand from the columns of 'SUMF' 5 and 7, and the
// totals summed here from the run times the store was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_texts.h"
#include "document/operations.h"
#include "document/part_io.h"
#include "document/tests/ops_fixture.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "document/partio/part_document.h"
#include "machine/workpieces/tg_table.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/summary_columns.h"
#include "toolkit/scrolltext/scroll_text.h"
#include "toolkit/scrolltext/scroll_text_wind.h"
#include "toolkit/table/window_table.h"
#include "toolpaths/lathe/run_time.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/part/tool_table.h"
#include "tools/tests/tool_test_support.h"
#include "display/tests/support/image_compare.h"
#include "toolkit/slots/window_slot_ops.h"
#include "ui/wizards/summary/op_summary.h"

namespace {

using namespace QVTools;

// Tools 20 to 99 sit in turret group 2, which is flow 2; the others in flow 1.
int32_t ToolTG(int32_t tool) { return tool >= 20 && tool < 100 ? 2 : 1; }
int32_t TGFlow(int32_t tg) { return tg; }

class OpSummaryTest : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    if (HasFatalFailure()) return;
    tooltest::BeginToolEnv();
    RegisterToolKinds();
    InstallToolTableServices();
    InstallToolInfoServices();
    tooltest::SetPart(true, true);
    OpServiceHooks hooks = GetOpServiceHooks();
    hooks.getToolTG = ToolTG;
    hooks.getTGFlow = TGFlow;
    SetOpServiceHooks(hooks);
    Machine(1);
    lang_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(lang_, 0);
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0);
    saved_ = refnums;
    refnums.lumStrRefNum = lang_;
    refnums.appRefNum = program_;
    // The program file (window 55's 'WIND') heads the chain, over the language file and the part.
    UseResFile(program_);
    InitGraf();
    InitWindows();
    ClearWindowTable();
    SetMainDeviceDepth(32);
    SetSummaryRunTimes(nullptr);
    SetSummaryLathe(false);
  }
  void TearDown() override {
    if (GetWindowOfNumber(kOpSummaryWindow)) CloseSlotWindow(kOpSummaryWindow);
    ClearWindowTable();
    QDShutdown();
    SetSummaryRunTimes(nullptr);
    SetSummaryLathe(false);
    SetCurrentMachineDef(CMachDef{});
    refnums.lumStrRefNum = saved_.lumStrRefNum;
    refnums.appRefNum = saved_.appRefNum;
    tooltest::EndToolEnv();
    OpsTest::TearDown();
  }
  static void Machine(int32_t flows) {
    CMachDef d;
    d.set_flows(flows);
    SetCurrentMachineDef(d);
  }
  // A finish end mill at the number unless a tool is there: a stored operation is as valid as
  // its tool.
  static void EnsureTool(int16_t tool) {
    if (GetTool(tool)) return;
    ASSERT_EQ(CreateMarskTool(tool, ToolType(1), "", nullptr), 0) << tool;
  }
  // An operation of a kind on a tool: mill (machine type 0) or lathe (1).
  static void MakeOp(int16_t op, int16_t tool, bool lathe, int32_t kind, void (*fill)(trOpInfo&) = nullptr) {
    EnsureTool(tool);
    ASSERT_TRUE(NewOp(op));
    SetOpStatus(op, 2);
    trOpInfo info{};
    info.setMachineType(lathe ? 1 : 0);
    info.setKind(kind);
    if (fill) fill(info);
    SetOpInfo(op, info);
    SetOpTool(op, tool);
  }
  // Run-time records of the estimate: op's machining from 0 to `seconds`, with its cut length.
  static void RunTimes(const std::vector<std::tuple<int16_t, double, double>>& ops) {
    auto store = std::make_unique<RunTimeCalc>();
    for (const auto& [op, seconds, cut] : ops) {
      RTBlockInfo item;
      item.key.phase = kRunMachining;
      item.key.from = PackedOpInstID{op, 1};
      item.key.to = PackedOpInstID{0, 1};
      item.start = 0;
      item.end = seconds / 60.0;  // the estimate keeps minutes
      item.cut = cut;
      store->items.push_back(item);
    }
    SetSummaryRunTimes(std::move(store));
  }
  // Window 55 as the Windows menu opens it, with the sheet attached.
  WindowPtr OpenSheet() {
    UseResFile(program_);  // writing the part's texts left the part's file current
    auto* object = new CScrollTextWind(kOpSummaryWindRes, kOpSummaryWindow, kScrollTextDefaultFont, kScrollTextDefaultSize);
    EXPECT_NE(object->GetWindow(), nullptr);
    WindowPtr w = object->GetWindow();
    ScrollTextViewHandle view = GetScrollTextView(w);
    // The estimate of InitOperationSummary would replace the records the test put in place.
    auto kept = TakeRunTimes();
    InitOperationSummary(view);
    SetSummaryRunTimes(std::move(kept));
    (**view).lineCount = CountSummaryRows(view, false, 0);
    return w;
  }
  static std::unique_ptr<RunTimeCalc> TakeRunTimes() {
    auto store = std::make_unique<RunTimeCalc>();
    // Read back what the test put in place, op by op.
    for (int16_t op = 1; op <= 40; ++op) {
      double feed = 0, seconds = 0;
      if (!GetOpRunTimes(op, &feed, &seconds)) continue;
      RTBlockInfo item;
      item.key.phase = kRunMachining;
      item.key.from = PackedOpInstID{op, 1};
      item.key.to = PackedOpInstID{0, 1};
      item.end = seconds / 60.0;
      item.cut = feed;
      store->items.push_back(item);
    }
    return store;
  }
  static ScrollTextViewHandle View() { return GetScrollTextView(GetWindowOfNumber(kOpSummaryWindow)); }

  // The texts drawn on one row, left to right, blanks at the ends cut.
  static std::vector<std::string> RowTexts(const std::vector<SummaryMark>& marks, int32_t row) {
    std::vector<std::string> out;
    for (const SummaryMark& m : marks) {
      if (m.row != row || m.text.empty()) continue;
      std::string t = m.text;
      t.erase(t.find_last_not_of(' ') + 1);
      t.erase(0, std::min(t.find_first_not_of(' '), t.size()));
      out.push_back(t);
    }
    return out;
  }
  static int32_t LastRow(const std::vector<SummaryMark>& marks) {
    int32_t r = -1;
    for (const SummaryMark& m : marks) r = std::max(r, m.row);
    return r;
  }
  // The text of a column of a row, found by the column's x.
  static std::string CellAt(const std::vector<SummaryMark>& marks, int32_t row, int16_t type, bool lathe = false) {
    const int32_t x = ColumnX(type, lathe);
    for (const SummaryMark& m : marks)
      if (m.row == row && m.x == x && !m.text.empty()) return m.text;
    return "<none>";
  }
  static int32_t ColumnX(int16_t type, bool lathe) {
    SummaryColumn c;
    int32_t x = 0;
    for (int32_t i = 0; GetSummaryColumn(lathe ? 7 : 5, i, &c); ++i) {
      if (!c.shown) continue;
      if (c.number == type) return x;
      x += c.number == 0 ? c.pixelWidth : c.pixelWidth + 6;
    }
    return -1;
  }

  int16_t lang_ = -1, program_ = -1;
  RefNums saved_{};
};

// Rows of a flow: the heading (3 rows, 4 with a flow title), one per operation, its texts, then
// the double rule, the totals and two empty rows.
TEST_F(OpSummaryTest, OneFlowShowsNoFlowTitleAndNoGrandTotals) {
  MakeOp(1, 1, false, 1);
  MakeOp(2, 1, false, 2);
  RunTimes({{1, 3725, 10}, {2, 60, 2.5}});
  OpenSheet();
  const std::vector<SummaryMark> marks = SummaryMarks(View(), false, 0, 0, 1000);
  // Row 0 empty, titles on row 1, the empty row 2, operations on rows 3 and 4, the rule on
  // 5 and the totals on 6; 7 and 8 empty.
  EXPECT_EQ(CountSummaryRows(View(), false, 0), 9);
  EXPECT_TRUE(RowTexts(marks, 0).empty());
  ASSERT_FALSE(RowTexts(marks, 1).empty());
  EXPECT_EQ(RowTexts(marks, 1).front(), "Op");
  EXPECT_EQ(RowTexts(marks, 3).front(), "1");
  EXPECT_EQ(RowTexts(marks, 4).front(), "2");
  EXPECT_EQ(LastRow(marks), 6);
  // 3,725 seconds is 62:05 in an operation row and 1:02:05 in a totals row.
  EXPECT_EQ(RowTexts(marks, 3).size(), RowTexts(marks, 4).size());
  auto trimmed = [](std::string s) {
    s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  };
  EXPECT_EQ(trimmed(CellAt(marks, 3, 17)), "62:05");
  EXPECT_EQ(trimmed(CellAt(marks, 6, 17)), "1:03:05");  // 3,725 + 60 seconds
  EXPECT_EQ(trimmed(CellAt(marks, 6, 16)), "12.500");
  // No flow title anywhere.
  for (const SummaryMark& m : marks) EXPECT_EQ(m.text.find("Flow #"), std::string::npos) << m.text;
}

TEST_F(OpSummaryTest, TwoFlowsGetTheirTitlesTotalsAndTheGrandTotals) {
  Machine(3);  // flow 3 has no operations: it makes no rows
  MakeOp(1, 1, false, 1);
  MakeOp(2, 20, false, 1);
  MakeOp(3, 1, false, 2);
  RunTimes({{1, 100, 1}, {2, 200, 2}, {3, 300, 4}});
  OpenSheet();
  const std::vector<SummaryMark> marks = SummaryMarks(View(), false, 0, 0, 1000);
  // Flow 1: heading 4 (title on row 1, column titles on 2), ops 1 and 3 on rows 4 and 5, rule 6,
  // totals 7; flow 2 from row 10: title 11, column titles 12, op 2 on 14, rule 15, totals 16;
  // the grand totals' rule on row 19 and totals on 20.
  EXPECT_EQ(CountSummaryRows(View(), false, 0), 21);
  EXPECT_EQ(RowTexts(marks, 1), std::vector<std::string>{"Flow #1"});
  EXPECT_EQ(RowTexts(marks, 11), std::vector<std::string>{"Flow #2"});
  EXPECT_EQ(RowTexts(marks, 4).front(), "1");
  EXPECT_EQ(RowTexts(marks, 5).front(), "3");
  EXPECT_EQ(RowTexts(marks, 14).front(), "2");
  auto trimmed = [](std::string s) {
    s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  };
  EXPECT_EQ(trimmed(CellAt(marks, 7, 17)), "6:40");   // 100 + 300 seconds
  EXPECT_EQ(trimmed(CellAt(marks, 16, 17)), "3:20");  // 200
  EXPECT_EQ(trimmed(CellAt(marks, 20, 17)), "10:00");
  EXPECT_EQ(trimmed(CellAt(marks, 20, 16)), "7.000");
  int rules = 0;
  for (const SummaryMark& m : marks)
    if (m.text.empty() && m.ruleWidth > 0) ++rules;
  EXPECT_EQ(rules, 6);  // two columns in each of three totals blocks
  EXPECT_EQ(LastRow(marks), 20);
}

TEST_F(OpSummaryTest, FlowsBeyondThirtyTwoKeepTheirOwnTotals) {
  Machine(40);
  OpServiceHooks hooks = GetOpServiceHooks();
  hooks.getToolTG = [](int32_t tool) { return tool; };
  SetOpServiceHooks(hooks);
  MakeOp(1, 1, false, 1);
  MakeOp(2, 36, false, 1);
  RunTimes({{1, 60, 1}, {2, 120, 3}});
  OpenSheet();
  const std::vector<SummaryMark> marks = SummaryMarks(View(), false, 0, 0, 1000);
  // Flow 1's one operation ends its block on row 8; flow 36's title is on row 10.
  EXPECT_EQ(RowTexts(marks, 10), std::vector<std::string>{"Flow #36"});
  auto trimmed = [](std::string s) {
    s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  };
  EXPECT_EQ(trimmed(CellAt(marks, 15, 17)), "2:00");
  EXPECT_EQ(trimmed(CellAt(marks, 19, 17)), "3:00");
}

TEST_F(OpSummaryTest, AFlowMixingLatheAndMillGetsNewTitlesAtEachChange) {
  MakeOp(1, 1, true, 0);
  MakeOp(2, 1, false, 1);
  MakeOp(3, 1, true, 0);
  OpenSheet();
  const std::vector<SummaryMark> marks = SummaryMarks(View(), false, 0, 0, 1000);
  // Three headings of 3 rows and one row each: titles on rows 1, 5 and 9.
  EXPECT_EQ(CountSummaryRows(View(), false, 0), 12 + 4);
  EXPECT_NE(CellAt(marks, 1, 22, true), "<none>");  // the lathe layout's side column
  EXPECT_EQ(CellAt(marks, 5, 9), "Bottom Z");       // the mill layout's titles
  EXPECT_NE(CellAt(marks, 9, 22, true), "<none>");
  // The layout of the last operation laid out stays in force.
  EXPECT_TRUE(IsSummaryLathe());
}

TEST_F(OpSummaryTest, ToolCellsShowTheirIdInAnAutomaticToolChanger) {
  struct Case {
    int16_t tool;
    int32_t id;
    bool atc;
    const char* shown;
  };
  const Case cases[] = {{7, 12, true, "7 (12)"}, {123, 4, true, "123(4)"}, {8, 3, false, "8  "}};
  int16_t op = 1;
  for (const Case& c : cases) {
    ASSERT_EQ(CreateMarskTool(c.tool, ToolType(1), "", nullptr), 0);
    QV_MarskTool* t = GetTool(c.tool);
    ASSERT_NE(t, nullptr);
    t->SetUseID(c.atc);
    t->SetID(c.id);
    MakeOp(op++, c.tool, false, 1);
  }
  OpenSheet();
  const std::vector<SummaryMark> marks = SummaryMarks(View(), false, 0, 0, 1000);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(CellAt(marks, int32_t(3 + i), 4), cases[i].shown) << i;
}

TEST_F(OpSummaryTest, ALatheRoughingModeOutsideTheThreeShowsBlankValueCells) {
  struct Case {
    int32_t mode;
    int32_t offset;  // where the value is stored
    const char* value;
  };
  // Modes 0, 1, 2 read their own doubles; any other leaves types 9 and 10 blank.
  const Case cases[] = {{0, 767, "0.1"}, {1, 782, "0.1"}, {2, 785, "0.1"}, {3, 767, "<none>"}, {-1, 782, "<none>"}};
  int16_t op = 1;
  for (const Case& c : cases) {
    ASSERT_TRUE(NewOp(op));
    SetOpStatus(op, 2);
    trOpInfo info{};
    info.setMachineType(1);
    info.setKind(1);
    info.set(OpInfoField<int32_t>{483}, c.mode);
    info.set(OpInfoField<double>{c.offset}, 0.1);
    SetOpInfo(op, info);
    EnsureTool(1);
    SetOpTool(op, 1);
    ++op;
  }
  OpenSheet();
  const std::vector<SummaryMark> marks = SummaryMarks(View(), false, 0, 0, 1000);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const int32_t row = int32_t(3 + i);
    for (int16_t type : {9, 10}) {
      std::string cell = CellAt(marks, row, type, true);
      cell.erase(cell.find_last_not_of(' ') + 1);
      EXPECT_EQ(cell, cases[i].value) << cases[i].mode << " type " << type;
    }
  }
}

TEST_F(OpSummaryTest, TextRowsFollowTheOperationInTheirOrder) {
  MakeOp(1, 1, false, 1);
  MakeOp(2, 1, false, 1);
  SetOpComment("the comment", 1);
  SetOpUtilText("at the end", false, 1);
  SetOpUtilText("at the start", true, 1);
  OpenSheet();
  const std::vector<SummaryMark> marks = SummaryMarks(View(), false, 0, 0, 1000);
  EXPECT_EQ(RowTexts(marks, 4), std::vector<std::string>{"at the start"});
  EXPECT_EQ(RowTexts(marks, 5), std::vector<std::string>{"at the end"});
  EXPECT_EQ(RowTexts(marks, 6), std::vector<std::string>{"the comment"});
  EXPECT_EQ(RowTexts(marks, 7).front(), "2");
  // After the number and lock columns.
  for (const SummaryMark& m : marks)
    if (m.row == 4) EXPECT_EQ(m.x, ColumnX(1, false) + 10 + 6);
}

TEST_F(OpSummaryTest, TheSheetRecountsAndDrawsIntoWindow55sPort) {
  MakeOp(1, 1, false, 1);
  WindowPtr w = OpenSheet();
  ScrollTextViewHandle view = View();
  const int32_t rows = (**view).lineCount;
  MakeOp(2, 1, false, 1);
  // A changed count is stored, and the window redrawn instead of drawn now.
  DrawSummaryRows(view, 0, rows - 1);
  EXPECT_EQ((**view).lineCount, rows + 1);
  // Drawn, the window holds ink where the first operation's row is.
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  EraseRect(&w->portRect);
  DrawSummaryRows(view, 0, (**view).lineCount - 1);
  SetPort(saved);
  // Dark pixels in the band of row 3 (the operation's row), left of x 40, and none in row 0's.
  const DecodedPNG image = kvimage::FromPort(reinterpret_cast<GrafPtr>(w));
  auto ink = [&](int32_t row) {
    const int32_t base = ScrollTextLineY(**view, row);
    int n = 0;
    for (int32_t y = std::max(0, base - 9); y <= base && y < image.height; ++y)
      for (int32_t x = (**view).viewRect.left; x < (**view).viewRect.left + 40 && x < image.width; ++x)
        if (image.rgb[size_t(y * image.width + x) * 3] < 0x80) ++n;
    return n;
  };
  EXPECT_GT(ink(3), 0);
  EXPECT_EQ(ink(0), 0);
  EXPECT_EQ(SummaryContentWidth(), (**view).widestLine);
}

TEST_F(OpSummaryTest, ThePrintedHeaderHasOneRowWithoutAFilePathAndComesOnThePageOfRow0Only) {
  MakeOp(1, 1, false, 1);
  OpenSheet();
  ScrollTextViewHandle view = View();
  // No file path: a one-row header, the flows from row 1.
  ASSERT_TRUE(CurrentPartFullPath().empty());
  const std::vector<SummaryMark> first = SummaryMarks(view, true, 1, 0, 20);
  const std::vector<std::string> header = RowTexts(first, 0);
  ASSERT_EQ(header.size(), 3u);
  EXPECT_EQ(header[2], "Page 1");
  EXPECT_EQ(RowTexts(first, 2).front(), "Op");  // the heading's titles on row 1 + 1
  EXPECT_EQ(RowTexts(first, 4).front(), "1");
  EXPECT_EQ(CountSummaryRows(view, true, 1), 1 + 8);
  // Later pages draw no header: page 2's first row is a sheet row.
  const std::vector<SummaryMark> later = SummaryMarks(view, true, 2, 4, 8);
  for (const SummaryMark& m : later) EXPECT_EQ(m.text.find("Page"), std::string::npos);
  EXPECT_EQ(RowTexts(later, 4).front(), "1");
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) out.push_back(line);
  return out;
}

TEST_F(OpSummaryTest, TheExportListsOperationsInNumberOrderWithTheirTotals) {
  Machine(2);
  MakeOp(1, 20, false, 1);
  MakeOp(2, 1, false, 2);
  MakeOp(4, 20, false, 0);
  SetOpComment("note", 2);
  RunTimes({{1, 3600, 1.5}, {2, 120, 2}, {4, 5, 0.25}});
  WindowPtr w = OpenSheet();
  const std::string path = dir_ + "summary.txt";
  ASSERT_EQ(ScrollTextSave(w, "", path.c_str()), noErr);
  const std::vector<std::string> lines = Lines(ReadFile(path));
  // Header, titles, three operation lines and the comment line, the two totals and the empty
  // line.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[1].substr(0, 3), "Op\t");
  EXPECT_EQ(lines[2].substr(0, 2), "1\t");
  EXPECT_EQ(lines[3].substr(0, 2), "2\t");
  EXPECT_EQ(lines[4], "\tnote");
  EXPECT_EQ(lines[5].substr(0, 2), "4\t");
  EXPECT_EQ(lines[6], "Length (in): 3.750     ");
  // 3,725 seconds and more is written in minutes: 3,600 + 120 + 5 = 62:05.
  EXPECT_EQ(lines[7], "Time:    62:05");
  EXPECT_EQ(lines[8], "");
  // The export's tool cell has no id, whatever the tool.
  const std::vector<std::string> cells = [&] {
    std::vector<std::string> out;
    std::stringstream s(lines[2]);
    for (std::string c; std::getline(s, c, '\t');) out.push_back(c);
    return out;
  }();
  ASSERT_GT(cells.size(), 4u);
  EXPECT_EQ(cells[4], "20 ");
}

TEST_F(OpSummaryTest, TheExportWritesEachLineInItsOwnLayoutWithTitlesAtEachChange) {
  MakeOp(1, 1, false, 1);
  MakeOp(2, 1, true, 0);
  MakeOp(3, 1, true, 0);
  WindowPtr w = OpenSheet();
  const std::string path = dir_ + "mixed.txt";
  ASSERT_EQ(ScrollTextSave(w, "", path.c_str()), noErr);
  const std::vector<std::string> lines = Lines(ReadFile(path));
  ASSERT_GE(lines.size(), 6u);
  EXPECT_NE(lines[1].find("Bottom Z"), std::string::npos);  // mill titles, then op 1
  EXPECT_EQ(lines[2].substr(0, 2), "1\t");
  EXPECT_NE(lines[3].find("Side"), std::string::npos);      // lathe titles, then ops 2 and 3
  EXPECT_EQ(lines[3].find("Bottom Z"), std::string::npos);
  EXPECT_EQ(lines[4].substr(0, 2), "2\t");
  EXPECT_EQ(lines[5].substr(0, 2), "3\t");
}

}  // namespace

namespace {

TEST_F(OpSummaryTest, TheSheetOfTwoFlowsAsDrawn) {
  Machine(2);
  MakeOp(1, 1, false, 1);
  MakeOp(2, 20, false, 2);
  MakeOp(3, 1, true, 1);
  SetOpComment("finish pass", 1);
  RunTimes({{1, 3725, 12.5}, {2, 90, 3}, {3, 30, 1}});
  WindowPtr w = OpenSheet();
  ScrollTextViewHandle view = View();
  SizeWindow(w, 900, 400, true);
  ScrollTextLayout(w);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  EraseRect(&w->portRect);
  DrawSummaryRows(view, 0, (**view).lineCount - 1);
  SetPort(saved);
  EXPECT_EQ(kvimage::CompareWithGolden(kvimage::FromPort(reinterpret_cast<GrafPtr>(w)), "operation_summary_two_flows.png", {}), "");
}

}  // namespace

namespace {

// One 114-byte column record as the resource holds it.
std::vector<uint8_t> ColumnRecord(int16_t type, const char* title, int16_t width, int16_t fieldWidth, int16_t decimals) {
  std::vector<uint8_t> r(114, 0);
  auto put16 = [&](size_t at, int16_t v) {
    r[at] = uint8_t(v & 0xFF);
    r[at + 1] = uint8_t((v >> 8) & 0xFF);
  };
  put16(0, type);
  std::memcpy(r.data() + 2, title, std::strlen(title));
  std::memcpy(r.data() + 52, title, std::strlen(title));
  put16(102, width);
  put16(104, fieldWidth);
  put16(106, decimals);
  put16(108, fieldWidth);
  put16(110, decimals);
  r[112] = 1;
  return r;
}

TEST_F(OpSummaryTest, ALayoutWithoutDecimalsKeepsTheZerosOfWholeNumbers) {
  // A flavour file's own mill layout comes first: number, feed length without decimals.
  const std::string path = dir_ + "flavour.flv";
  createresfile(path.c_str());
  const int16_t flavour = openresfile(path.c_str(), fsRdWrPerm);
  ASSERT_GT(flavour, 0);
  std::vector<uint8_t> bytes = ColumnRecord(0, "Op", 30, 4, 0);
  const std::vector<uint8_t> length = ColumnRecord(16, "Length", 80, 6, 0);
  bytes.insert(bytes.end(), length.begin(), length.end());
  Handle h = NewHandle(Size(bytes.size()));
  std::memcpy(*h, bytes.data(), bytes.size());
  UseResFile(flavour);
  addresource(h, FourCC("SUMF"), 5, "");
  const int16_t savedFlavour = refnums.flavorRefNum;
  refnums.flavorRefNum = flavour;
  MakeOp(1, 1, false, 1);
  RunTimes({{1, 60, 10}});
  OpenSheet();
  const std::vector<SummaryMark> marks = SummaryMarks(View(), false, 0, 0, 1000);
  EXPECT_EQ(CellAt(marks, 3, 16), "10");
  refnums.flavorRefNum = savedFlavour;
}

}  // namespace

namespace {

// A print manager of offscreen pages 400 x 80: a few lines a page. Each page opened notes where
// its marks begin.
CGrafPtr gPagePort = nullptr;
std::vector<size_t> gPageStarts;
std::vector<SummaryMark>* gPrinted = nullptr;

GrafPtr OpenTestDoc(const ScrollTextPrintRecord*) {
  Rect r{0, 0, 80, 400};
  gPagePort = NewOffscreenPort(&r, 32);
  return reinterpret_cast<GrafPtr>(gPagePort);
}
void OpenTestPage(GrafPtr) { gPageStarts.push_back(gPrinted->size()); }
void CloseTestPage(GrafPtr) {}
void CloseTestDoc(GrafPtr) {
  DisposeOffscreenPort(gPagePort);
  gPagePort = nullptr;
}
OSErr TestPrError() { return noErr; }
int32_t TestPageHeight(const ScrollTextPrintRecord*) { return 80; }

TEST_F(OpSummaryTest, ASheetPrintedOnThreePagesShowsItsHeaderOnTheFirstOnly) {
  for (int16_t op = 1; op <= 10; ++op) MakeOp(op, 1, false, 1);
  WindowPtr w = OpenSheet();
  std::vector<SummaryMark> marks;
  gPrinted = &marks;
  gPageStarts.clear();
  ScrollTextPrintManager manager;
  manager.PrOpenDoc = OpenTestDoc;
  manager.PrOpenPage = OpenTestPage;
  manager.PrClosePage = CloseTestPage;
  manager.PrCloseDoc = CloseTestDoc;
  manager.PrError = TestPrError;
  manager.OSKprGetPageHieght = TestPageHeight;
  SetScrollTextPrintManager(&manager);
  SetSummaryMarkRecorder(&marks);
  const OSErr err = ScrollTextPrint(w, ScrollTextPrintRecord{});
  SetSummaryMarkRecorder(nullptr);
  SetScrollTextPrintManager(nullptr);
  gPrinted = nullptr;
  ASSERT_EQ(err, noErr);
  // One header row and 3 + 10 + 4 rows of the flow: 18 rows over pages of a few lines.
  ASSERT_GE(gPageStarts.size(), 3u);
  int pageTexts = 0;
  std::vector<int> opRows(11, 0);
  for (size_t i = 0; i < marks.size(); ++i) {
    const size_t page = size_t(std::upper_bound(gPageStarts.begin(), gPageStarts.end(), i) - gPageStarts.begin());
    if (marks[i].text.rfind("Page ", 0) == 0) {
      ++pageTexts;
      EXPECT_EQ(marks[i].text, "Page 1");
      EXPECT_EQ(page, 1u);
      EXPECT_EQ(marks[i].row, 0);
    }
    // The operations' rows, each printed once: rows 4 to 13 (after the header and the heading).
    if (marks[i].x == 0 && marks[i].row >= 4 && marks[i].row <= 13) {
      EXPECT_EQ(marks[i].text, std::to_string(marks[i].row - 3));
      ++opRows[size_t(marks[i].row - 3)];
    }
  }
  EXPECT_EQ(pageTexts, 1);
  for (int16_t op = 1; op <= 10; ++op) EXPECT_EQ(opRows[size_t(op)], 1) << op;
}

}  // namespace

namespace {

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream s(line);
  for (std::string c; std::getline(s, c, '\t');) out.push_back(c);
  return out;
}

TEST_F(OpSummaryTest, TheExportsCellsFollowTheirOwnKindRules) {
  // A thread mill (kind 3), a drill (kind 0) and a surface (kind 4), each with its values set.
  // (The kinds' fields overlap: each record gets its own kind's only.)
  MakeOp(1, 1, false, 3, [](trOpInfo& info) {
    info.set(OpInfoField<double>{402}, -0.75);
    info.set(OpInfoField<double>{3130}, -0.5);
    info.set(OpInfoField<double>{3162}, 9.5);
  });
  MakeOp(2, 1, false, 0, [](trOpInfo& info) {
    info.set(OpInfoField<double>{402}, -0.75);
    info.set(OpInfoField<double>{3129}, 7.5);
  });
  MakeOp(3, 1, false, 4, [](trOpInfo& info) {
    info.set(OpInfoField<double>{402}, -0.75);
    info.set(OpInfoField<double>{429}, 11.5);
  });
  WindowPtr w = OpenSheet();
  const std::vector<SummaryMark> marks = SummaryMarks(View(), false, 0, 0, 1000);
  // On screen the thread mill shows its own depth and its thread feed.
  EXPECT_EQ(CellAt(marks, 3, 9), "-0.5");
  EXPECT_EQ(CellAt(marks, 3, 13), "9.5");
  const std::string path = dir_ + "kinds.txt";
  ASSERT_EQ(ScrollTextSave(w, "", path.c_str()), noErr);
  const std::vector<std::string> lines = Lines(ReadFile(path));
  ASSERT_GE(lines.size(), 5u);
  const std::vector<std::string> titles = Cells(lines[1]);
  auto column = [&](const char* title) {
    return size_t(std::find(titles.begin(), titles.end(), title) - titles.begin());
  };
  struct Expect {
    size_t line;
    const char* title;
    const char* cell;
  };
  const Expect expects[] = {
      {2, "Bottom Z", "-0.75"},  // every kind's +402 in the export
      {3, "Bottom Z", "-0.75"},
      {2, "Step", " "},          // a single blank but for contours, pockets and surfaces
      {4, "Step", ""},
      {2, "Stock", " "},
      {2, "Entry", ""},          // no entry feed of a thread mill in the export
      {3, "Entry", "7.5"},
      {4, "Entry", "11.5"},
      {2, "Cuts", ""},
  };
  for (const Expect& e : expects) {
    const std::vector<std::string> cells = Cells(lines[e.line]);
    const size_t c = column(e.title);
    ASSERT_LT(c, cells.size()) << e.title;
    EXPECT_EQ(cells[c], e.cell) << e.title << " on line " << e.line;
  }
}

}  // namespace
