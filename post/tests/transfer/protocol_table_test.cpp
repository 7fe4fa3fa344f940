// The DNC protocol table: "Protocol.txt" read, upgraded and written back, the working table's
// look-ups and edits, the default protocol, and corrupt files that load what they can and are
// never overwritten.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os.h"
#include "platform/resources.h"
#include "post/transfer/protocol_table.h"
#include "services/folders.h"

namespace fs = std::filesystem;
using namespace NCTransfer;

namespace {

class ProtocolTable : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "kv-prot-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl + "/";
    Save("XDG_CONFIG_HOME", root_ + "cfg");
    Save("XDG_RUNTIME_DIR", root_ + "run");
    fs::create_directories(root_ + "run");
    char buf[4096];
    ASSERT_EQ(qv_GetFolderPath(5, buf, sizeof buf), 0);
    sys_ = buf;
    // The run's working folder outlives a test: no working table of an earlier one.
    ASSERT_EQ(qv_GetFolderPath(8, buf, sizeof buf), 0);
    std::error_code ec;
    fs::remove(std::string(buf) + "Protocol", ec);
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    CloseProtocolTable();
    for (auto& [name, value] : saved_) {
      if (value.second)
        setenv(name.c_str(), value.first.c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void Save(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved_.push_back({name, {old ? old : "", old != nullptr}});
    setenv(name.c_str(), value.c_str(), 1);
  }
  void WriteFile(const std::string& text) { std::ofstream(sys_ + "Protocol.txt", std::ios::binary) << text; }
  std::string ReadFile() {
    std::ifstream in(sys_ + "Protocol.txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    ForEachProtocolName([&](const std::string& n) { out.push_back(n); });
    return out;
  }
  static ProtocolRecord Named(const std::string& name) {
    ProtocolRecord r;
    SetProtocolName(r, name);
    return r;
  }

  std::string root_, sys_;
  std::vector<std::pair<std::string, std::pair<std::string, bool>>> saved_;
};

const char* kV5Lines =
    "HAAS,7,0,1,0,1,1,1,0,3,13+10,18,20,0,2\r\n"
    "FANUC,10,2,1,2,3,1,1,3,5, 13 + 10 ,,,,18+ 20,, 20,5,0\r\n";

TEST_F(ProtocolTable, RecordFieldsSitAtTheirOffsets) {
  ProtocolRecord r;
  SetProtocolName(r, "HAAS");
  r.baud = 7;
  r.handshake = 3;
  r.lineEndKind = 5;
  std::strcpy(r.lineEnd, "13+10");
  r.port = 2;
  std::strcpy(r.startString, "18");
  std::strcpy(r.endString, "20");
  r.lineDelay = 0x01020304;
  r.charDelay = 9;
  uint8_t b[kProtocolRecordSize];
  EncodeProtocolRecord(r, b);
  EXPECT_STREQ(reinterpret_cast<char*>(b), "HAAS");
  EXPECT_EQ(b[256], 7);
  EXPECT_EQ(b[272], 3);
  EXPECT_EQ(b[276], 5);
  EXPECT_STREQ(reinterpret_cast<char*>(b + 280), "13+10");
  EXPECT_EQ(b[323], 2);
  EXPECT_STREQ(reinterpret_cast<char*>(b + 327), "18");
  EXPECT_STREQ(reinterpret_cast<char*>(b + 352), "20");
  EXPECT_EQ(std::vector<uint8_t>(b + 377, b + 381), (std::vector<uint8_t>{4, 3, 2, 1}));
  EXPECT_EQ(b[381], 9);
  ProtocolRecord back;
  DecodeProtocolRecord(b, &back);
  EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
}

TEST_F(ProtocolTable, AVersionFiveFileLoadsItsRecordsOnlyWhenComplete) {
  WriteFile(std::string("PROTOCOL,5,1,2,1\r\n") + kV5Lines);
  ASSERT_TRUE(LoadProtocolTable());
  EXPECT_FALSE(LoadProtocolTable());  // already open
  EXPECT_EQ(CountProtocols(), 2);
  EXPECT_EQ(Names(), (std::vector<std::string>{"HAAS", "FANUC"}));
  ProtocolRecord r = Named("FANUC");
  ASSERT_TRUE(LoadProtocol(&r));
  EXPECT_EQ(+r.baud, 10);
  EXPECT_EQ(+r.parity, 2);
  EXPECT_EQ(+r.handshake, 3);
  EXPECT_EQ(+r.port, 3);
  EXPECT_EQ(+r.lineEndKind, 5);
  EXPECT_STREQ(r.lineEnd, " 13 + 10 ");  // runs of commas are one separator
  EXPECT_STREQ(r.startString, "18+ 20");
  EXPECT_STREQ(r.endString, " 20");
  EXPECT_EQ(+r.lineDelay, 5);
  EXPECT_EQ(FindProtocol("HAAS"), 0);
  EXPECT_EQ(FindProtocol("haas"), -1);
  CloseProtocolTable();

  const std::string incomplete = std::string("PROTOCOL,5,1,2,0\r\n") + kV5Lines;
  WriteFile(incomplete);
  EXPECT_FALSE(LoadProtocolTable());
  EXPECT_EQ(CountProtocols(), 0);
  EXPECT_EQ(ReadFile(), incomplete);  // never overwritten
}

TEST_F(ProtocolTable, CorruptFilesLoadWhatTheyCanAndStayAsTheyAre) {
  const struct {
    const char* text;
    bool loads;
    int32_t count;
  } cases[] = {
      {"HAAS,7,0,1,0,1,1,1,0,3,13+10,18,20,0,2\r\n", false, 0},  // no header
      {"PROTOCOL,5,1\r\n", false, 0},                            // short header
      {"PROTOCOL,5,1,2,1\r\nHAAS,7,0,1\r\nFANUC,10,2,1,2,3,1,1,3,5,13,18,20,5,0\r\n", true, 1},  // a short record
      {"PROTOCOL,5,1,3,1\r\nHAAS,7,0,1,0,1,1,1,0,3,13+10,18,20,0,2\r\n", true, 1},  // fewer lines than counted
  };
  for (const auto& c : cases) {
    WriteFile(c.text);
    EXPECT_EQ(LoadProtocolTable(), c.loads) << c.text;
    EXPECT_EQ(CountProtocols(), c.count) << c.text;
    CloseProtocolTable();
    EXPECT_EQ(ReadFile(), c.text);
  }
}

TEST_F(ProtocolTable, AVersionFourFileIsRewrittenAsVersionFive) {
  WriteFile("PROTOCOL,4,1,1,1\r\nOLD,6,1,0,0,0,0,0,2,3, ,18,20\r\n");
  ASSERT_TRUE(LoadProtocolTable());
  EXPECT_EQ(ReadFile(), "PROTOCOL,5,1,1,1\r\nOLD,6,1,0,0,0,1,1,2,3, ,18,20,0,0\r\n");
  ProtocolRecord r = Named("OLD");
  ASSERT_TRUE(LoadProtocol(&r));
  EXPECT_EQ(+r.port, 2);
  EXPECT_EQ(+r.lineDelay, 0);
  EXPECT_EQ(+r.charDelay, 0);
}

TEST_F(ProtocolTable, OlderVersionsTakeTheirMissingFields) {
  // Version 2: the line-end flag is asked (No: bare CR line ends, converted to CR LF).
  OSKQueueMessageBoxAnswer(kIDNO);
  WriteFile("PROTOCOL,2,1,1\rTWO,6,1,0,0,2,0,0,1\r");
  ASSERT_TRUE(LoadProtocolTable());
  ProtocolRecord r = Named("TWO");
  ASSERT_TRUE(LoadProtocol(&r));
  EXPECT_EQ(+r.port, 1);
  EXPECT_EQ(+r.handshake, 2);
  EXPECT_EQ(+r.lineEndKind, 0);
  EXPECT_STREQ(r.startString, " ");
  EXPECT_EQ(+r.legacy1, 1);  // the upgrade writes the legacy bytes as 1
  SaveProtocolTable();
  EXPECT_EQ(ReadFile(), "PROTOCOL,5,1,1,1\r\nTWO,6,1,0,0,2,1,1,1,0, , , ,0,0\r\n");
}

TEST_F(ProtocolTable, AMissingFileGivesAnEmptyTableAndAHeader) {
  ASSERT_TRUE(LoadProtocolTable());
  EXPECT_EQ(CountProtocols(), 0);
  EXPECT_EQ(ReadFile(), "PROTOCOL,5,1,0,1\r\n");
  EXPECT_FALSE(weHaveValidProtocol());  // 18 bytes
}

TEST_F(ProtocolTable, DefaultsForANameWithoutARecord) {
  ProtocolRecord r = Named("X");
  EXPECT_FALSE(LoadProtocol(&r));  // table closed
  ASSERT_TRUE(LoadProtocolTable());
  for (const char* name : {"NEW", "FADAL", "fadal"}) {
    ProtocolRecord d = Named(name);
    d.baud = 99;
    ASSERT_TRUE(LoadProtocol(&d));
    EXPECT_EQ(ProtocolName(d), name);
    EXPECT_EQ(+d.baud, 6);
    EXPECT_EQ(+d.parity, 1);
    EXPECT_EQ(+d.dataBits, 0);
    EXPECT_EQ(+d.stopBits, 0);
    EXPECT_EQ(+d.handshake, 0);
    EXPECT_EQ(+d.lineEndKind, 0);
    EXPECT_STREQ(d.lineEnd, " ");
    EXPECT_EQ(+d.port, std::string(name) == "FADAL" ? 1 : 0) << name;
  }
}

TEST_F(ProtocolTable, SavingUpdatingAndDeleting) {
  EXPECT_FALSE(SaveProtocol(Named("A"), false));  // table closed
  ASSERT_TRUE(LoadProtocolTable());
  for (const char* bad : {"(X", "A,B", "x^", "a!b", "a<b", "a/b"}) EXPECT_FALSE(SaveProtocol(Named(bad), false)) << bad;
  ProtocolRecord comma = Named("OK");
  std::strcpy(comma.startString, "18,20");
  EXPECT_FALSE(SaveProtocol(comma, false));
  EXPECT_EQ(CountProtocols(), 0);

  // More than the ten spare slots: the block grows.
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(SaveProtocol(Named("P" + std::to_string(i)), false));
  EXPECT_EQ(CountProtocols(), 12);
  ProtocolRecord p3 = Named("P3");
  p3.baud = 2;
  ASSERT_TRUE(SaveProtocol(p3, false));  // same name: replaced in place
  EXPECT_EQ(CountProtocols(), 12);
  EXPECT_EQ(FindProtocol("P3"), 3);

  ProtocolRecord renamed = Named("NEWNAME");
  EXPECT_FALSE(UpdateProtocol("P1", renamed, true));  // no protocol has the new name
  ProtocolRecord onto = Named("P2");
  onto.baud = 8;
  EXPECT_FALSE(UpdateProtocol("P1", onto, false));
  ASSERT_TRUE(UpdateProtocol("P1", onto, true));  // P2's record goes, P1's slot takes the new one
  EXPECT_EQ(CountProtocols(), 11);
  EXPECT_EQ(FindProtocol("P2"), 1);
  EXPECT_EQ(FindProtocol("P1"), -1);

  DeleteProtocol("P0");
  DeleteProtocol("nothing");
  EXPECT_EQ(CountProtocols(), 10);
  EXPECT_EQ(FindProtocol("P0"), -1);
  ASSERT_TRUE(SaveProtocol(Named("Z"), false));  // the first free slot
  EXPECT_EQ(FindProtocol("Z"), 0);

  ASSERT_TRUE(SetDefaultProtocolIndex(4));
  SaveProtocolTable();
  EXPECT_FALSE(ProtocolTableIsOpen());
  EXPECT_EQ(ReadFile().rfind("PROTOCOL,5,1,11,1\r\nZ,", 0), 0u) << ReadFile();
  EXPECT_EQ(GetDefaultProtocolIndex(), 4);  // read from the working file while closed
  ASSERT_TRUE(LoadProtocolTable());
  EXPECT_EQ(CountProtocols(), 11) << ReadFile();
  EXPECT_EQ(GetDefaultProtocolIndex(), 4);  // carried into the new working file
  ProtocolRecord got = Named("P2");
  ASSERT_TRUE(LoadProtocol(&got));
  EXPECT_EQ(+got.baud, 8);
  // The working table opens again as it was left.
  CloseProtocolTable();
  ASSERT_TRUE(OpenProtocolTable());
  EXPECT_EQ(CountProtocols(), 11);
}

TEST_F(ProtocolTable, AValidProtocolFileIsLongerThanThirtyBytes) {
  EXPECT_FALSE(weHaveValidProtocol());
  WriteFile(std::string(30, 'p'));
  EXPECT_FALSE(weHaveValidProtocol());
  WriteFile(std::string(31, 'p'));
  EXPECT_TRUE(weHaveValidProtocol());
}

TEST_F(ProtocolTable, ClosedTableAnswersNeutrally) {
  EXPECT_EQ(FindProtocol("A"), -1);
  EXPECT_EQ(CountProtocols(), 0);
  EXPECT_FALSE(SetDefaultProtocolIndex(2));
  EXPECT_EQ(GetDefaultProtocolIndex(), 1);
  EXPECT_FALSE(UpdateProtocol("A", Named("A"), true));
  EXPECT_FALSE(OpenProtocolTable());
  EXPECT_TRUE(Names().empty());
}

// Closing the protocol file writes "Protocol.txt" only when a protocol changed since the table
// opened. The file below holds a run of commas, which a rewrite would make single: an untouched
// file keeps its bytes.
TEST_F(ProtocolTable, ClosingTheFileWritesItBackOnlyAfterAnEdit) {
  const std::string original = std::string("PROTOCOL,5,1,2,1\r\n") + kV5Lines;
  struct Case {
    const char* what;
    std::function<void()> edit;
    bool rewritten;
    std::vector<std::string> names;  // as the next load reads them
  };
  const Case cases[] = {
      {"nothing", [] {}, false, {"HAAS", "FANUC"}},
      {"only read", [] {
         ProtocolRecord r = Named("HAAS");
         LoadProtocol(&r);
         SetDefaultProtocolIndex(2);  // kept in the working file, not in the text
       }, false, {"HAAS", "FANUC"}},
      {"a refused name", [] { EXPECT_FALSE(SaveProtocol(Named("A,B"), false)); }, false, {"HAAS", "FANUC"}},
      {"stored", [] { EXPECT_TRUE(SaveProtocol(Named("OKUMA"), false)); }, true, {"HAAS", "FANUC", "OKUMA"}},
      {"replaced", [] {
         ProtocolRecord r = Named("HAAS");
         ASSERT_TRUE(LoadProtocol(&r));
         r.baud = 3;
         EXPECT_TRUE(UpdateProtocol("HAAS", r, false));
       }, true, {"HAAS", "FANUC"}},
      {"deleted", [] { DeleteProtocol("HAAS"); }, true, {"FANUC"}},
  };
  for (const Case& c : cases) {
    WriteFile(original);
    ASSERT_TRUE(LoadProtocolTable()) << c.what;
    EXPECT_FALSE(ProtocolTableEdited()) << c.what;
    c.edit();
    EXPECT_EQ(ProtocolTableEdited(), c.rewritten) << c.what;
    CloseProtocolFile();
    EXPECT_FALSE(ProtocolTableIsOpen()) << c.what;
    EXPECT_EQ(ReadFile() != original, c.rewritten) << c.what;
    // Read again from the text alone: what the next session finds.
    std::error_code ec;
    char buf[4096];
    ASSERT_EQ(qv_GetFolderPath(8, buf, sizeof buf), 0);
    fs::remove(std::string(buf) + "Protocol", ec);
    ASSERT_TRUE(LoadProtocolTable()) << c.what;
    EXPECT_EQ(Names(), c.names) << c.what;
    if (std::string(c.what) == "replaced") {
      ProtocolRecord r = Named("HAAS");
      ASSERT_TRUE(LoadProtocol(&r));
      EXPECT_EQ(+r.baud, 3);
    }
    CloseProtocolTable();
  }
  CloseProtocolFile();  // a closed table: nothing to write, nothing to close
  EXPECT_FALSE(ProtocolTableIsOpen());
}

}  // namespace
