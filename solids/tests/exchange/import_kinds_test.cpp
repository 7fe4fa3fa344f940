// Import kinds by extension, with and without the exchange resource file, the user's extension
// table and registered handlers; the solid import options block and the scale it gives.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <cstring>
#include <string>

#include "document/partio/file_dialogs.h"
#include "document/partio/file_locations.h"
#include "document/tests/partio/partio_fixture.h"
#include "platform/memory.h"
#include "services/res_access.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_kinds.h"

namespace {

// Turns file extensions into an import kind and a handler index under different settings, then
// checks the solid options block and the scale it gives. The lookups depend on shared state: the
// exchange file number, the user's extension table, the list of registered handlers and the stored
// reader choice. Each test therefore sets what it needs before it calls GetImportKindForFile. The
// fixture puts the exchange file number back after each test, so a test may overwrite it freely.
// The last two tests use no fixture and reset their own state.
class ImportKindsTest : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    parttest::PartFlowTest::SetUp();
    // Read after the base SetUp and put back before the base TearDown, so the base fixture finds
    // the number it left.
    savedExchange_ = refnums.exchangeRefNum;
  }
  void TearDown() override {
    refnums.exchangeRefNum = savedExchange_;
    parttest::PartFlowTest::TearDown();
  }
  int16_t savedExchange_ = -1;
};

int32_t ImportIntoKvTest(const char*) { return 0; }
// Looks for "ok" anywhere in the path, not just in the file name, so the directories used in the
// tests must not contain it.
int32_t AcceptsOk(const char* path) { return std::strstr(path, "ok") != nullptr; }

TEST_F(ImportKindsTest, KindsByExtensionWithAndWithoutTheExchangeFile) {
  struct Case {
    const char* extension;
    ImportKind kind;
    // The expected results with the file number at -1 and at 30000. The kind is the same in both
    // passes: "igs" is kind 0 each time, but usable only in the second.
    bool usableWithout, usableWith;
  } cases[] = {
      {"", -1, false, false},     {"ekvx", -1, true, true},   {"EQVPKG", -1, true, true},
      {"mtk", -2, true, true},    {"igs", 0, false, true},    {"IGES", 0, false, true},
      {"dxf", 1, false, true},    {"txt", 2, false, true},    {"x_t", 3, true, true},
      {"XMT", 3, true, true},     {"sat", 4, true, true},     {"Sab", 4, true, true},
      {"asab", 4, true, true},    {"vda", 7, false, false},   {"model", 9, false, false},
      {"exp", 9, false, false},   {"zzz", -1, false, false},  {"stl", -1, false, false},
  };
  for (bool exchange : {false, true}) {
    refnums.exchangeRefNum = exchange ? 30000 : -1;
    for (const Case& c : cases) {
      // No case expects 99, so the test also fails if a refused extension leaves the two outputs
      // unwritten.
      ImportKind kind = 99;
      int32_t handler = 99;
      const bool usable = GetImportKindForFile("/x/file", c.extension, &kind, &handler);
      EXPECT_EQ(usable, exchange ? c.usableWith : c.usableWithout) << c.extension << exchange;
      EXPECT_EQ(kind, c.kind) << c.extension;
      EXPECT_EQ(handler, -1) << c.extension;
    }
  }
}

TEST_F(ImportKindsTest, TheUsersExtensionTableDecides) {
  // One entry and a terminating null.
  char text[kImportExtensionEntrySize + 1];
  EXPECT_STREQ(ImportExtensionEntry(5, text), "sat, sab, asat, asab");
  Handle h = GetUserDefaultsRes(FourCC("EngV"), 67);
  ASSERT_TRUE(h && *h);
  ASSERT_EQ(GetHandleSize(h), Size(384));
  // The whole 32-byte entry is zeroed first, so nothing of the longer old text can remain and the
  // seven copied characters are null-terminated. Entry 3 belongs to kind 2, just as entry 5, read
  // above, lists the extensions of kind 4.
  std::memset(*h + 3 * 32, 0, 32);
  std::memcpy(*h + 3 * 32, "txt;xyz", 7);
  // Kind 2 is usable only with the exchange file, so without this the lookup would fail whatever
  // the table said.
  refnums.exchangeRefNum = 30000;
  ImportKind kind = 0;
  int32_t handler = 0;
  EXPECT_TRUE(GetImportKindForFile("/x/p.xyz", "XYZ", &kind, &handler));
  EXPECT_EQ(kind, 2);
  EXPECT_TRUE(ExtensionInEntry("iges", "igs , iges"));
  // An extension must match a whole name in the list; a leading part of "igs" or "iges" is not
  // enough.
  EXPECT_FALSE(ExtensionInEntry("ige", "igs, iges"));
  EXPECT_FALSE(ExtensionInEntry("", "igs, iges"));
}

TEST_F(ImportKindsTest, RegisteredHandlersTakeTheirExtensionsWhenTheirTestAccepts) {
  // The count before the new entry is also that entry's index, since entries are added at the end.
  int32_t before = 0;
  GetImportFilterCount(&before);
  AddImportFilterEntry("Test kind", "kvtest, kvt", ImportIntoKvTest, -1, AcceptsOk);
  ImportKind kind = 0;
  int32_t handler = 0;
  EXPECT_TRUE(GetImportKindForFile("/x/ok.kvt", "KVT", &kind, &handler));
  EXPECT_EQ(kind, 10);
  EXPECT_EQ(handler, before);
  // The extension fits but AcceptsOk refuses the path, so the outputs left at 10 and the handler's
  // index by the call above must go back to -1.
  EXPECT_FALSE(GetImportKindForFile("/x/no.kvt", "kvt", &kind, &handler));
  EXPECT_EQ(kind, -1);
  EXPECT_EQ(handler, -1);
}

#if defined(KV_STEP_PARSER_MODULE) && defined(KV_GRANITE_PARSER_MODULE)
TEST_F(ImportKindsTest, TwoStepModulesGiveTheFileToTheOneThePreferenceNames) {
  // Both modules export a function of the same name. RTLD_LOCAL keeps them out of the global
  // symbol scope, and dlsym on each handle finds that module's own.
  void* stepParser = dlopen(KV_STEP_PARSER_MODULE, RTLD_NOW | RTLD_LOCAL);
  void* granite = dlopen(KV_GRANITE_PARSER_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(stepParser, nullptr);
  ASSERT_NE(granite, nullptr);
  auto proc = [](void* m) { return reinterpret_cast<ImportFilterProc>(dlsym(m, "KvTestReaderImport")); };
  ASSERT_NE(proc(stepParser), nullptr);
  ReaderChoice made{1, 0, 0};
  LoadReaderChoice(&made);  // the record, made from the defaults
  // Registered in this order: GraniteParser's entry is 0, StepParser's 1.
  AddImportFilterEntry("STEP (Granite)", "step, stp", proc(granite));
  // Both entries claim the same extensions, so only the stored choice can decide between them. The
  // indices expected below also need a handler list that was empty before these two.
  AddImportFilterEntry("STEP (parser)", "step, stp", proc(stepParser));
  const struct {
    int32_t stepChoice;
    const char* extension;
    int32_t handler;
  } cases[] = {{1, "STP", 1}, {1, "step", 1}, {0, "stp", 0}, {2, "STEP", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stepChoice) + " " + c.extension);
    // Stored anew for each case without registering again, so the choice has to be read at lookup
    // time.
    StoreReaderChoice(ReaderChoice{1, c.stepChoice, 0});
    ImportKind kind = -1;
    int32_t handler = -1;
    EXPECT_TRUE(GetImportKindForFile("/d/model.stp", c.extension, &kind, &handler));
    EXPECT_EQ(kind, 10);
    EXPECT_EQ(handler, c.handler);
  }
  // Asked while the record still holds choice 2 from the last case.
  EXPECT_TRUE(IsPreferredImportModule(reinterpret_cast<const void*>(proc(granite)), "igs"));
  // The program's own STEP handler is the parser of choice 1.
  StoreReaderChoice(ReaderChoice{1, 1, 0});
  // This function lies in the test program, in neither module. The unary plus below turns the
  // lambda into a plain function pointer, which the cast needs.
  auto own = [](const char*) -> int32_t { return 0; };
  EXPECT_TRUE(IsPreferredImportModule(reinterpret_cast<const void*>(+own), "stp"));
  StoreReaderChoice(ReaderChoice{1, 0, 0});
  EXPECT_FALSE(IsPreferredImportModule(reinterpret_cast<const void*>(+own), "stp"));
  // A preferred module that is not there turns no file away: the first that fits takes it.
  ClearFileFilters();
  // The choice is still 0, which picked the Granite entry above, but now only the parser is
  // registered, at index 0.
  AddImportFilterEntry("STEP (parser)", "step, stp", proc(stepParser));
  ImportKind kind = -1;
  int32_t handler = -1;
  EXPECT_TRUE(GetImportKindForFile("/d/model.stp", "stp", &kind, &handler));
  EXPECT_EQ(handler, 0);
  // The entries hold function pointers into the modules, so the list is emptied before the modules
  // are unloaded.
  ClearFileFilters();
  dlclose(stepParser);
  dlclose(granite);
}
#endif

TEST(SolidImportOptionsBlock, FieldsAndScale) {
  SolidImportOptions o;
  o.ScaleType = 1;
  o.ScaleFactor = 200;
  o.Simplify = 0;
  uint8_t block[kSolidImportOptionsSize];
  EncodeSolidImportOptions(o, block);
  EXPECT_EQ(block[0], 1);
  EXPECT_EQ(block[1], 1);
  EXPECT_EQ(block[21], 1);
  EXPECT_EQ(block[23], 0);
  SetSolidImportOptions(block);
  uint8_t back[kSolidImportOptionsSize];
  GetSolidImportOptions(back);
  EXPECT_EQ(0, std::memcmp(block, back, sizeof block));
  EXPECT_EQ(CurrentSolidImportOptions().ScaleFactor, 200);
  // The options are shared by the whole program, so the defaults go back in for later tests.
  EncodeSolidImportOptions(SolidImportOptions{}, block);
  SetSolidImportOptions(block);

  struct Case {
    int32_t type;
    // Type 1 converts the factor: 200 gives 100 * (1 - 100 / 200) = 50. A factor of 0 or 4e-5
    // gives 0 instead of a division by almost nothing. Type 0 takes the shrinkage as it is, here
    // 3, and type 2 takes the percentage passed as second argument, here 7.
    double shrinkage, factor, percent;
  } cases[] = {{1, 3, 0, 0}, {1, 3, 200, 50}, {1, 3, 4e-5, 0}, {0, 3, 200, 3}, {2, 3, 200, 7}};
  for (const Case& c : cases) {
    SolidImportOptions s;
    s.ScaleType = c.type;
    s.Shrinkage = c.shrinkage;
    s.ScaleFactor = c.factor;
    EXPECT_DOUBLE_EQ(ImportScalePercentFromOptions(s, 7), c.percent) << c.type << " " << c.factor;
  }
  // A scale factor of 200 percent, turned into a shrinkage, doubles.
  bool active = false;
  TPt3d scale{1, 1, 1};
  // 1 / (1 - 50 / 100) = 2.
  ShrinkageToScale(50, active, scale);
  EXPECT_DOUBLE_EQ(scale.x, 2);
}

TEST(ImportIntoNewPart, StartsTheShrinkageScaleAfresh) {
  ImportScale& s = ImportShrinkageScale();
  ShrinkageToScale(2, s.active, s.factors);
  // Without an active scale here, the checks below could not tell a reset from a scale that was
  // never set.
  ASSERT_TRUE(s.active);
  SetImportIntoNewPart(false);
  EXPECT_TRUE(ImportShrinkageScale().active);
  EXPECT_TRUE(IsImportIntoExistingPart());
  SetImportIntoNewPart(true);
  EXPECT_FALSE(ImportShrinkageScale().active);
  EXPECT_EQ(ImportShrinkageScale().factors.x, 1);
  EXPECT_FALSE(IsImportIntoExistingPart());
  SetImportIntoNewPart(false);
}

}  // namespace
