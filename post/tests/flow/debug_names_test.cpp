/*
 * Checks the text that the debug name functions return for path elements, control codes and path
 * positions, and the form of temporary output names. Tables pair raw integers with exact expected
 * strings and include values just past the last name, so a shifted or lengthened name table fails
 * here.
 */
#include "post/flow/debug_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pathdata/elements/feature.h"

namespace {

using namespace PostDebugNames;

trFeature OfType(int32_t type) {
  // The empty braces zero the remaining fields, so the name depends on the type alone until a test
  // fills the union.
  trFeature f{};
  f.type = type;
  return f;
}

TEST(DebugNames, ElementTypesAreNamedInEnumeratorStyle) {
  struct Case {
    int32_t type;
    const char* name;
  };
  // 6 is unnamed although 41 has a name, so a bounds check alone is not enough.
  const Case cases[] = {{0, "ePoint"},    {1, "eLine"},          {3, "eRapid"},  {6, "unknown"},
                        {24, "eDwell"},   {41, "eSetNodeSynchPos"}, {42, "unknown"}, {-1, "unknown"}};
  for (const Case& c : cases) EXPECT_EQ(FeatureTypeName(OfType(c.type)), c.name) << c.type;
  // The debug names never mix with the names the post language compares.
  char plain[64];
  // The leading :: selects the global function that takes a caller's buffer.
  EXPECT_STRNE(FeatureTypeName(OfType(1)).c_str(), ::FeatureTypeName(OfType(1), plain, sizeof plain));
}

TEST(DebugNames, CToolElementsAndMarkersCarryTheirOwnNames) {
  // The type decides which union member is read: u.ctool.code for 4, u.custom_feat.name for 28.
  trFeature ct = OfType(4);
  ct.u.ctool.code = 53;
  EXPECT_EQ(FeatureTypeName(ct), "LatheRPMCT CTool");
  ct.u.ctool.code = 43;
  EXPECT_EQ(FeatureTypeName(ct), "Unknown CTool");
  CFeature marker;
  MakeMarkerFeature("DRILL", marker);
  EXPECT_EQ(FeatureTypeName(marker), "DRILL Custom Feat");
  // A name that fills its field has no terminator of its own.
  trFeature full = OfType(28);
  std::memset(full.u.custom_feat.name, 'A', sizeof full.u.custom_feat.name);
  EXPECT_EQ(FeatureTypeName(full), std::string(sizeof full.u.custom_feat.name, 'A') + " Custom Feat");
}

TEST(DebugNames, ControlCodesAndPositionKindsOutsideTheirTablesAreUnknown) {
  struct Case {
    int32_t code;
    const char* name;
  };
  // 7 and 8 are gaps inside the range, while 60 and -1 lie outside it.
  for (const Case& c : {Case{0, "StartFeature"}, Case{6, "IntraOpConnectCT"}, Case{7, "Unknown"}, Case{8, "Unknown"},
                        Case{9, "SyncPoint"}, Case{44, "PeriphRampStartCT"}, Case{59, "CSSChangeCT"},
                        Case{60, "Unknown"}, Case{-1, "Unknown"}})
    EXPECT_STREQ(ControlCodeName(c.code), c.name) << c.code;
  for (const Case& c : {Case{0, "eOpPathFeat"}, Case{4, "eRotExitFeat"}, Case{12, "eZPassEntryFeat"},
                        Case{13, "Unknown"}, Case{-5, "Unknown"}})
    EXPECT_STREQ(PathKindName(c.code), c.name) << c.code;
}

TEST(DebugNames, TemporaryOutputNamesArePaddedAndNeverCut) {
  EXPECT_EQ(TempOutputName(7), "Tmp-00007");
  // Five digits is a minimum width: 7 gains four zeros, 123456 keeps all six digits.
  EXPECT_EQ(TempOutputName(123456), "Tmp-123456");
}

}  // namespace
