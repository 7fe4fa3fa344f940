/*
 * Checks how the crash report block is filled, kept current by file events, and copied out. The
 * fixture installs hooks that answer from file-level variables, and one of them stores the
 * registered callbacks in gFileEvents, so a test fires an event by calling the stored pointer. The
 * block is shared by the whole process, so each test registers it again before it reads the
 * fields.
 */
#include "services/crash_report.h"

#include "services/system_report.h"
#include "services/usage_stats.h"
#include "svc_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<int32_t, void (*)(const char*)> gFileEvents;
std::string gMachine = "Mill 3 Axis";
bool gPartOpen = false;
std::vector<std::string> gRows;

class CrashReport : public svctest::ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    gFileEvents.clear();
    gRows.clear();
    gPartOpen = false;
    gMachine = "Mill 3 Axis";
    CrashReportHooks hooks;
    hooks.getLanguage = [] { return int32_t(1031); };
    // The type number goes into the text so that the two machine fields can be told apart.
    // gMachine is read at each call, so a new name appears with the next event.
    hooks.getMachineText = [](int32_t type, char* buf, size_t size) {
      std::snprintf(buf, size, "%s #%d", gMachine.c_str(), type);
    };
    hooks.getScreenResolution = [](int32_t* x, int32_t* y) {
      *x = 96;
      *y = 120;
    };
    // Without an open part it returns false and leaves buf unwritten.
    hooks.getOpenPartPath = [](char* buf, size_t size) {
      if (gPartOpen) std::snprintf(buf, size, "/parts/open.prt");
      return gPartOpen;
    };
    hooks.addFileEventCallback = [](int32_t event, void (*proc)(const char*)) {
      gFileEvents[event] = proc;
    };
    SetCrashReportHooks(hooks);
  }
  void TearDown() override {
    // Both services are unhooked before the base class tears down, in the reverse order of SetUp.
    SetCrashReportHooks({});
    SetUsageStatsHooks({});
    ResetUsageStatistics();
    ServiceTest::TearDown();
  }
};

TEST_F(CrashReport, RegistrationFillsTheBlockAndFollowsFileEvents) {
  // Puts old texts in first, so that an empty vendor afterwards shows that registration cleared
  // it.
  RecordOpenGLInfo("OLD VENDOR", "OLD", "1.0");
  RegisterCrashReportBlock();
  const CrashReportBlock& b = GetCrashReportBlock();
  EXPECT_TRUE(IsCrashReportBlockRegistered());
  EXPECT_EQ(b.size, 3096u);
  EXPECT_EQ(b.version, 1u);
  EXPECT_EQ(b.language, 1031);
  EXPECT_EQ(b.dpiX, 96);
  EXPECT_EQ(b.dpiY, 120);
  EXPECT_STREQ(b.glVendor, "");  // cleared at registration
  EXPECT_STREQ(b.documentPath, "");
  EXPECT_EQ(std::string(b.cpu), ProcessorBrandText());
  EXPECT_EQ(std::string(b.memory), InstalledMemoryText());
  EXPECT_EQ(std::string(b.os), OperatingSystemText());

  // Events 0, 1 and 4 share the hook that takes a path; event 5 has its own, which asks
  // getOpenPartPath instead.
  ASSERT_EQ(gFileEvents.size(), 4u);
  for (int32_t e : {0, 1, 4}) EXPECT_EQ(gFileEvents[e], CrashBlockDocumentHook) << e;
  ASSERT_EQ(gFileEvents[5], CrashBlockPartHook);

  gFileEvents[1]("/parts/bracket.prt");
  EXPECT_STREQ(b.documentPath, "/parts/bracket.prt");
  EXPECT_STREQ(b.machineText1, "Mill 3 Axis #1");
  EXPECT_STREQ(b.machineText2, "Mill 3 Axis #2");

  // Event 5 without an open part keeps the path and refreshes the machine.
  gMachine = "Lathe";
  // Null is fine for this event, as the path does not come from the argument.
  gFileEvents[5](nullptr);
  EXPECT_STREQ(b.documentPath, "/parts/bracket.prt");
  EXPECT_STREQ(b.machineText1, "Lathe #1");
  gPartOpen = true;
  gFileEvents[5](nullptr);
  EXPECT_STREQ(b.documentPath, "/parts/open.prt");
}

TEST_F(CrashReport, LongTextsAreCutToTheirFields) {
  RegisterCrashReportBlock();
  const std::string longPath(2000, 'p');
  CrashBlockDocumentHook(longPath.c_str());
  const CrashReportBlock& b = GetCrashReportBlock();
  // 511 characters and a terminator fill the path field; the renderer field holds 255 the same
  // way.
  EXPECT_EQ(std::string(b.documentPath), longPath.substr(0, 511));
  EXPECT_EQ(b.machineText1[0], 'M');  // the next field is untouched by the long path
  const std::string longName(400, 'R');
  RecordOpenGLInfo("MESA", longName.c_str(), "4.5");
  EXPECT_EQ(std::string(b.glRenderer), longName.substr(0, 255));
  EXPECT_STREQ(b.glVersion, "4.5");
}

// Knows two names and answers -1 for others, leaving *proc untouched.
int32_t Named(const char* name, void** proc) {
  const std::string n = name;
  // The plus turns the captureless lambda into a plain function pointer, which the cast to void*
  // needs.
  if (n == "QVUserStatsUI") *proc = reinterpret_cast<void*>(+[](int32_t*) {});
  else if (n == "QVUserStats")
    *proc = reinterpret_cast<void*>(+[](int16_t c, const char* k, const char* v) {
      gRows.push_back(std::to_string(c) + "|" + k + "|" + v);
    });
  else return -1;
  return 0;
}

TEST_F(CrashReport, OpenGLInfoKeepsNonEmptyTextsAndReportsARow) {
  UsageStatsHooks usage;
  usage.getNamedCallback = Named;
  SetUsageStatsHooks(usage);
  dontSend_.Set("1");
  InitUsageStatistics();

  RegisterCrashReportBlock();
  RecordOpenGLInfo("MESA", "LLVMPIPE", "4.5 (Core Profile)");
  // Empty and null texts leave the stored vendor and renderer alone, but the row is built from
  // this call's own arguments, hence the gaps in " -  - 4.6".
  RecordOpenGLInfo("", nullptr, "4.6");
  const CrashReportBlock& b = GetCrashReportBlock();
  EXPECT_STREQ(b.glVendor, "MESA");
  EXPECT_STREQ(b.glRenderer, "LLVMPIPE");
  EXPECT_STREQ(b.glVersion, "4.6");
  EXPECT_EQ(gRows, (std::vector<std::string>{"0|OpenGL Info|MESA - LLVMPIPE - 4.5 (Core Profile)",
                                             "0|OpenGL Info| -  - 4.6"}));
}

}  // namespace

TEST_F(CrashReport, ACopyNeverReadsPastTheBlock) {
  RegisterCrashReportBlock();
  CrashBlockDocumentHook("/parts/bracket.kvx");
  const auto* block = reinterpret_cast<const uint8_t*>(&GetCrashReportBlock());
  struct Case {
    size_t asked, copied;
  };
  // Requests are capped at the block size: 3097 and 10000 both copy 3096 bytes.
  for (const Case& c : {Case{0, 0}, Case{10, 10}, Case{3096, 3096}, Case{3097, 3096}, Case{10000, 3096}}) {
    SCOPED_TRACE(c.asked);
    // Larger than the block and filled with a marker, so bytes written past the copied part would
    // lower the count checked below.
    std::vector<uint8_t> buf(10000, 0xA5);
    EXPECT_EQ(CopyWERData(buf.data(), c.asked), c.copied);
    EXPECT_EQ(std::memcmp(buf.data(), block, c.copied), 0);
    // Nothing beyond what was copied is touched.
    EXPECT_EQ(std::count(buf.begin() + long(c.copied), buf.end(), 0xA5), long(buf.size() - c.copied));
  }
  // The size field leads the block: a copy of 8 bytes is the block's own size, 3,096.
  uint64_t size = 0;
  CopyWERData(&size, sizeof size);
  EXPECT_EQ(size, 3096u);
  // A null target is refused with 0 bytes copied, whatever size is asked for.
  EXPECT_EQ(CopyWERData(nullptr, 100), 0u);
}
