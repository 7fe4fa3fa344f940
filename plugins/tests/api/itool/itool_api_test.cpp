// The intermediate-tooling surface against a stand-in module: the callbacks it registers record
// every call they get (which name, the arguments in order), so the fixed values, the argument
// order and the answers are checked; without the callbacks nothing is called and -1 comes back.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "document/part_io.h"
#include "plugins/api/itool/itool_api.h"
#include "plugins/api/qv_plugin.h"
#include "pathdata/steppers/mach_tree.h"
#include "services/plugin_registries.h"

namespace {

// The callback names the module registers, by slot.
const char* const kNames[] = {
    "cbIT_Blocks_EditBlock",          "cbIT_Blocks_EditMake",          "cbIT_Blocks_EditShank",
    "cbIT_Blocks_EditType",           "cbIT_Blocks_GetNumMakes",       "cbIT_Blocks_GetMakeName",
    "cbIT_Blocks_GetNumBlocks",       "cbIT_Blocks_GetName",           "cbIT_Blocks_GetInfo",
    "cbIT_Blocks_SetInfo",            "cbIT_Machine_GetInfo",          "cbIT_Machine_SetInfo",
    "cbIT_Machine_GetToolGroupInfo",  "cbIT_Machine_SetToolGroupInfo", "cbIT_Machine_GetStationInfo",
    "cbIT_Machine_SetStationInfo",    "cbIT_Machine_GetAttachNodeInfo", "cbIT_Machine_SetAttachNodeInfo",
    "cbIT_Machine_GetFixtureNodeInfo", "cbIT_Machine_SetFixtureNodeInfo", "cbIT_Setup_Node_Fixture",
    "cbIT_Setup_Part_Fixture",        "cbIT_Setup_Station_Block",      "cbIT_Setup_Station_GetInfo",
    "cbIT_Setup_Station_SetInfo",     "cbIT_Setup_Tool_Block",         "cbIT_Setup_Tool_GetInfo",
    "cbIT_Setup_Tool_SetInfo",        "cbIT_GetText",                  "cbIntermediateToolingOption",
    "cbDoesToolStationUseIT",         "cbIntermediateToolingPartSetup", "cbITRefreshImage",
    "cbGetITFolder",
};

std::vector<std::string> gCalls;
std::map<const void*, std::string> gTags;  // the test's own pointers by name
int32_t gAnswer = 0;
uint8_t gByte = 0;
// What a callback with a name record or a folder writes before it answers.
std::function<void(int32_t slot, void* record)> gWrite;

std::string Fmt(int32_t v) { return std::to_string(v); }
std::string Fmt(intptr_t v) { return std::to_string(v); }
std::string Fmt(uint8_t v) { return "b" + std::to_string(int(v)); }
std::string Tag(const void* p) {
  if (!p) return "null";
  auto it = gTags.find(p);
  return it == gTags.end() ? "" : it->second;
}
std::string Fmt(void* p) {
  const std::string t = Tag(p);
  return t.empty() ? "?" : t;
}
// A typed pointer the test did not pass is a forwarder's temporary: its value is shown.
std::string Fmt(int32_t* p) {
  const std::string t = Tag(p);
  return t.empty() ? "&" + std::to_string(*p) : t;
}
std::string Fmt(uint8_t* p) {
  const std::string t = Tag(p);
  return t.empty() ? "&b" + std::to_string(int(*p)) : t;
}
std::string Fmt(double* p) {
  const std::string t = Tag(p);
  if (!t.empty()) return t;
  char buf[32];
  std::snprintf(buf, sizeof buf, "&%g", *p);
  return buf;
}
std::string Fmt(char* p) {
  const std::string t = Tag(p);
  return t.empty() ? "?" : t;
}

template <class... A>
void Record(int Slot, A... args) {
  std::string s = std::string(kNames[Slot]) + "(";
  bool first = true;
  ((s += (first ? "" : ",") + Fmt(args), first = false), ...);
  gCalls.push_back(s + ")");
}
template <class T>
void* AsPointer(T v) {
  if constexpr (std::is_pointer_v<T>) {
    return const_cast<void*>(static_cast<const void*>(v));
  } else {
    return nullptr;
  }
}
template <int Slot, class... A>
int32_t Rec(A... args) {
  Record(Slot, args...);
  return gAnswer;
}
template <int Slot, class... A>
uint8_t RecByte(A... args) {
  Record(Slot, args...);
  return gByte;
}
// The module writes into what it was given (a name record, a folder) before it answers.
template <int Slot, class... A>
int32_t RecWriting(A... args) {
  Record(Slot, args...);
  if (gWrite) {
    void* ptrs[] = {AsPointer(args)...};
    for (void* p : ptrs) {
      if (p && gTags.find(p) == gTags.end()) gWrite(Slot, p);
    }
  }
  return gAnswer;
}

template <class F>
NamedCallbackProc P(F* f) {
  return reinterpret_cast<NamedCallbackProc>(f);
}

void RegisterModule() {
  using I = int32_t;
  using V = void*;
  using X = intptr_t;
  using B = uint8_t;
  const NamedCallbackProc procs[] = {
      P(&Rec<0, I, V, X>),
      P(&Rec<1, I, V, X>),
      P(&Rec<2, I, V, X, I>),
      P(&Rec<3, I, V, X, I>),
      P(&Rec<4, V, B>),
      P(&Rec<5, I, V>),
      P(&Rec<6, V, V>),
      P(&Rec<7, V, I, V>),
      P(&Rec<8, V, V, I, I, I*, B*, double*, char*>),
      P(&Rec<9, V, V, I, I, I*, B*, double*, char*>),
      P(&Rec<10, I, I, I*, B*, double*, char*>),
      P(&Rec<11, I, I, I*, B*, double*, char*>),
      P(&Rec<12, I, I, I, I*, B*, double*, char*>),
      P(&Rec<13, I, I, I, I*, B*, double*, char*>),
      P(&Rec<14, I, I, I, I, I*, B*, double*, char*>),
      P(&Rec<15, I, I, I, I, I*, B*, double*, char*>),
      P(&Rec<16, I, I, I*, B*, double*, char*>),
      P(&Rec<17, I, I, I*, B*, double*, char*>),
      P(&Rec<18, I, I, I*, B*, double*, char*>),
      P(&Rec<19, I, I, I*, B*, double*, char*>),
      P(&RecWriting<20, I, I, V, X, V>),
      P(&RecWriting<21, I, I, V, X, V>),
      P(&RecWriting<22, I, I, I, V, X, V>),
      P(&Rec<23, I, I, I, I, I*, B*, double*, char*>),
      P(&Rec<24, I, I, I, I, I*, B*, double*, char*>),
      P(&RecWriting<25, I, I, V, X, V>),
      P(&Rec<26, I, I, I, I*, B*, double*, char*>),
      P(&Rec<27, I, I, I, I*, B*, double*, char*>),
      P(&RecByte<28, I, I, char*>),
      P(&Rec<29, I>),
      P(&RecByte<30, I, I>),
      P(&Rec<31, B>),
      P(&Rec<32>),
      P(&RecWriting<33, char*>),
  };
  static_assert(sizeof procs / sizeof procs[0] == sizeof kNames / sizeof kNames[0]);
  for (size_t k = 0; k < sizeof kNames / sizeof kNames[0]; ++k) {
    ASSERT_EQ(qv_AddNamedCallback(kNames[k], procs[k]), 0) << kNames[k];
  }
}
void UnregisterModule() {
  for (const char* name : kNames) qv_RemoveNamedCallback(name);
}

class ITSurface : public ::testing::Test {
 public:
  void SetUp() override {
    UnregisterModule();
    ResetIntermediateToolingState();
    gCalls.clear();
    gAnswer = 0;
    gByte = 0;
    gWrite = nullptr;
    gTags = {{&make, "M"}, {&block, "K"}, {&i, "I"}, {&b, "B"}, {&d, "D"}, {s, "S"},
             {list, "L"},  {&out, "O"},   {first, "F1"}, {second, "F2"}};
    wasOpen = rPart.open;
  }
  void TearDown() override {
    UnregisterModule();
    ResetIntermediateToolingState();
    gWrite = nullptr;
    rPart.open = wasOpen;
  }
  int make = 0, block = 0, out = 0;
  int32_t i = 0;
  uint8_t b = 0;
  double d = 0;
  char s[256] = {};
  int32_t list[4] = {};
  char first[256] = {};
  char second[256] = {};
  decltype(rPart.open) wasOpen = 0;
};

struct Case {
  std::function<int32_t(ITSurface&)> call;
  const char* made;  // the call the module gets
};

// One call of each kind of forwarding, with the fixed values each one inserts.
std::vector<Case> ForwardingCases() {
  return {
      {[](ITSurface& t) { return qvit_Blocks_EditBlock(7, &t.make, 9); }, "cbIT_Blocks_EditBlock(7,M,9)"},
      {[](ITSurface& t) { return qvit_Blocks_AddNewBlock(&t.make, 9); }, "cbIT_Blocks_EditBlock(1,M,9)"},
      {[](ITSurface& t) { return qvit_Blocks_DeleteBlock(&t.make, 9); }, "cbIT_Blocks_EditBlock(2,M,9)"},
      {[](ITSurface& t) { return qvit_Blocks_EditMake(5, &t.make, 4); }, "cbIT_Blocks_EditMake(5,M,4)"},
      {[](ITSurface& t) { return qvit_Blocks_AddNewMake(&t.make); }, "cbIT_Blocks_EditMake(1,M,0)"},
      {[](ITSurface& t) { return qvit_Blocks_DeleteMake(&t.make); }, "cbIT_Blocks_EditMake(2,M,0)"},
      {[](ITSurface& t) { return qvit_Blocks_RenameMake(&t.make, 6); }, "cbIT_Blocks_EditMake(3,M,6)"},
      {[](ITSurface& t) { return qvit_Blocks_EditShank(4, &t.make, 3, 8); }, "cbIT_Blocks_EditShank(4,M,3,8)"},
      {[](ITSurface& t) { return qvit_Blocks_AddNewShankSize(&t.make, 3, 8); }, "cbIT_Blocks_EditShank(1,M,3,8)"},
      {[](ITSurface& t) { return qvit_Blocks_DeleteShankSize(&t.make, 3, 8); }, "cbIT_Blocks_EditShank(2,M,3,8)"},
      {[](ITSurface& t) { return qvit_Blocks_EditType(4, &t.make, 3, 8); }, "cbIT_Blocks_EditType(4,M,3,8)"},
      {[](ITSurface& t) { return qvit_Blocks_AddNewType(&t.make, 3, 8); }, "cbIT_Blocks_EditType(1,M,3,8)"},
      {[](ITSurface& t) { return qvit_Blocks_DeleteType(&t.make, 3, 8); }, "cbIT_Blocks_EditType(2,M,3,8)"},
      {[](ITSurface& t) { return qvit_Blocks_GetNumMakes(&t.out, 1); }, "cbIT_Blocks_GetNumMakes(O,b1)"},
      {[](ITSurface& t) { return qvit_Blocks_GetMakeName(3, &t.out); }, "cbIT_Blocks_GetMakeName(3,O)"},
      {[](ITSurface& t) { return qvit_Blocks_GetNumBlocks(&t.make, &t.out); }, "cbIT_Blocks_GetNumBlocks(M,O)"},
      {[](ITSurface& t) { return qvit_Blocks_GetName(&t.make, 2, &t.out); }, "cbIT_Blocks_GetName(M,2,O)"},
      {[](ITSurface& t) { return qvit_Blocks_GetInfo(&t.make, &t.block, 12, 3, &t.i, &t.b, &t.d, t.s); },
       "cbIT_Blocks_GetInfo(M,K,12,3,I,B,D,S)"},
      {[](ITSurface& t) { return qvit_Blocks_GetInfoB(&t.make, &t.block, 12, &t.b); },
       "cbIT_Blocks_GetInfo(M,K,12,-1,null,B,null,null)"},
      {[](ITSurface& t) { return qvit_Blocks_GetInfoD(&t.make, &t.block, 12, &t.d); },
       "cbIT_Blocks_GetInfo(M,K,12,-1,null,null,D,null)"},
      {[](ITSurface& t) { return qvit_Blocks_GetInfoI(&t.make, &t.block, 12, &t.i); },
       "cbIT_Blocks_GetInfo(M,K,12,-1,I,null,null,null)"},
      {[](ITSurface& t) { return qvit_Blocks_GetInfoS(&t.make, &t.block, 12, t.s); },
       "cbIT_Blocks_GetInfo(M,K,12,-1,null,null,null,S)"},
      {[](ITSurface& t) { return qvit_Blocks_GetListTypes(&t.make, &t.block, t.list, 4); },
       "cbIT_Blocks_GetInfo(M,K,18,4,L,null,null,null)"},
      {[](ITSurface& t) { return qvit_Blocks_GetListShankSizes(&t.make, &t.block, t.list, 4); },
       "cbIT_Blocks_GetInfo(M,K,22,4,L,null,null,null)"},
      {[](ITSurface& t) { return qvit_Blocks_SetInfo(&t.make, &t.block, 12, 3, &t.i, &t.b, &t.d, t.s); },
       "cbIT_Blocks_SetInfo(M,K,12,3,I,B,D,S)"},
      {[](ITSurface& t) { return qvit_Blocks_SetInfoB(&t.make, &t.block, 12, 1); },
       "cbIT_Blocks_SetInfo(M,K,12,-1,null,&b1,null,null)"},
      {[](ITSurface& t) { return qvit_Blocks_SetInfoD(&t.make, &t.block, 12, 2.5); },
       "cbIT_Blocks_SetInfo(M,K,12,-1,null,null,&2.5,null)"},
      {[](ITSurface& t) { return qvit_Blocks_SetInfoI(&t.make, &t.block, 12, 77); },
       "cbIT_Blocks_SetInfo(M,K,12,-1,&77,null,null,null)"},
      {[](ITSurface& t) { return qvit_Blocks_SetInfoS(&t.make, &t.block, 12, t.s); },
       "cbIT_Blocks_SetInfo(M,K,12,-1,null,null,null,S)"},
      {[](ITSurface& t) { return qvit_Machine_GetInfo(4, 2, &t.i, &t.b, &t.d, t.s); },
       "cbIT_Machine_GetInfo(4,2,I,B,D,S)"},
      {[](ITSurface& t) { return qvit_Machine_GetInfoS(4, t.s); }, "cbIT_Machine_GetInfo(4,-1,null,null,null,S)"},
      {[](ITSurface& t) { return qvit_Machine_SetInfoI(4, 5); }, "cbIT_Machine_SetInfo(4,-1,&5,null,null,null)"},
      {[](ITSurface& t) { return qvit_Machine_GetToolGroupInfo(2, 4, 1, &t.i, &t.b, &t.d, t.s); },
       "cbIT_Machine_GetToolGroupInfo(2,4,1,I,B,D,S)"},
      {[](ITSurface& t) { return qvit_Machine_GetToolGroupInfoB(2, 4, &t.b); },
       "cbIT_Machine_GetToolGroupInfo(2,4,-1,null,B,null,null)"},
      {[](ITSurface& t) { return qvit_Machine_SetToolGroupInfoD(2, 4, 0.5); },
       "cbIT_Machine_SetToolGroupInfo(2,4,-1,null,null,&0.5,null)"},
      {[](ITSurface& t) { return qvit_Machine_GetStationInfo(2, 6, 4, 1, &t.i, &t.b, &t.d, t.s); },
       "cbIT_Machine_GetStationInfo(2,6,4,1,I,B,D,S)"},
      {[](ITSurface& t) { return qvit_Machine_SetStationInfoB(2, 6, 4, 0); },
       "cbIT_Machine_SetStationInfo(2,6,4,-1,null,&b0,null,null)"},
      {[](ITSurface& t) { return qvit_Machine_GetStationListTypes(2, 6, t.list, 3); },
       "cbIT_Machine_GetStationInfo(2,6,6,3,L,null,null,null)"},
      {[](ITSurface& t) { return qvit_Machine_GetStationListShanks(2, 6, t.list, 3); },
       "cbIT_Machine_GetStationInfo(2,6,11,3,L,null,null,null)"},
      {[](ITSurface& t) { return qvit_Machine_GetStationListCustomSubPos(2, 6, t.list, 3); },
       "cbIT_Machine_GetStationInfo(2,6,22,3,L,null,null,null)"},
      // The node forms have no index.
      {[](ITSurface& t) { return qvit_Machine_GetAttachNodeInfo(8, 3, &t.i, &t.b, &t.d, t.s); },
       "cbIT_Machine_GetAttachNodeInfo(8,3,I,B,D,S)"},
      {[](ITSurface& t) { return qvit_Machine_SetAttachNodeInfoD(8, 3, 1.25); },
       "cbIT_Machine_SetAttachNodeInfo(8,3,null,null,&1.25,null)"},
      {[](ITSurface& t) { return qvit_Machine_GetFixtureNodeInfoI(8, 3, &t.i); },
       "cbIT_Machine_GetFixtureNodeInfo(8,3,I,null,null,null)"},
      {[](ITSurface& t) { return qvit_Machine_SetFixtureNodeInfoS(8, 3, "vise"); },
       "cbIT_Machine_SetFixtureNodeInfo(8,3,null,null,null,?)"},
      {[](ITSurface& t) { return qvit_Setup_Node_GetListMatchingFixtures(3, t.list, 4, &t.out); },
       "cbIT_Setup_Node_Fixture(3,201,L,4,O)"},
      {[](ITSurface& t) { return qvit_Setup_Node_GetMatchingFixture(3, 2, &t.out); },
       "cbIT_Setup_Node_Fixture(3,202,O,2,null)"},
      {[](ITSurface& t) { return qvit_Setup_Node_GetNumFixtures(3, &t.out); }, "cbIT_Setup_Node_Fixture(3,203,null,0,O)"},
      {[](ITSurface&) { return qvit_Setup_Node_AddFixture(3, 11); }, "cbIT_Setup_Node_Fixture(3,205,null,11,null)"},
      {[](ITSurface&) { return qvit_Setup_Node_RemoveFixture(3, 11); }, "cbIT_Setup_Node_Fixture(3,206,null,11,null)"},
      {[](ITSurface&) { return qvit_Setup_Node_RemoveAllFixtures(); }, "cbIT_Setup_Node_Fixture(-1,206,null,-1,null)"},
      {[](ITSurface& t) { return qvit_Setup_Part_GetNumFixtures(&t.out); }, "cbIT_Setup_Part_Fixture(0,203,null,0,O)"},
      {[](ITSurface&) { return qvit_Setup_Part_RemoveFixture(2); }, "cbIT_Setup_Part_Fixture(2,206,null,-1,null)"},
      {[](ITSurface&) { return qvit_Setup_Part_RemoveAllFixtures(); }, "cbIT_Setup_Part_Fixture(-1,206,null,-1,null)"},
      {[](ITSurface& t) { return qvit_Setup_Station_GetListMatchingBlocks(1, 4, t.list, 2, &t.out); },
       "cbIT_Setup_Station_Block(1,4,101,L,2,O)"},
      {[](ITSurface& t) { return qvit_Setup_Station_GetMatchingBlock(1, 4, 3, &t.out); },
       "cbIT_Setup_Station_Block(1,4,102,O,3,null)"},
      {[](ITSurface&) { return qvit_Setup_Station_SetBlock(1, 4, 21); }, "cbIT_Setup_Station_Block(1,4,104,null,21,null)"},
      {[](ITSurface&) { return qvit_Setup_Station_RemoveBlock(1, 4); }, "cbIT_Setup_Station_Block(1,4,105,null,-1,null)"},
      {[](ITSurface& t) { return qvit_Setup_Station_GetInfo(1, 4, 9, 0, &t.i, &t.b, &t.d, t.s); },
       "cbIT_Setup_Station_GetInfo(1,4,9,0,I,B,D,S)"},
      {[](ITSurface&) { return qvit_Setup_Station_SetInfoI(1, 4, 9, -3); },
       "cbIT_Setup_Station_SetInfo(1,4,9,-1,&-3,null,null,null)"},
      {[](ITSurface& t) { return qvit_Setup_Tool_GetListMatchingBlocks(12, t.list, 2, &t.out); },
       "cbIT_Setup_Tool_Block(12,101,L,2,O)"},
      {[](ITSurface& t) { return qvit_Setup_Tool_GetMatchingBlock(12, 1, &t.out); }, "cbIT_Setup_Tool_Block(12,102,O,1,null)"},
      {[](ITSurface&) { return qvit_Setup_Tool_SetBlock(12, 33); }, "cbIT_Setup_Tool_Block(12,104,null,33,null)"},
      {[](ITSurface&) { return qvit_Setup_Tool_RemoveBlock(12); }, "cbIT_Setup_Tool_Block(12,105,null,-1,null)"},
      {[](ITSurface& t) { return qvit_Setup_Tool_GetInfoD(12, 9, &t.d); },
       "cbIT_Setup_Tool_GetInfo(12,9,-1,null,null,D,null)"},
      {[](ITSurface& t) { return qvit_Setup_Tool_SetInfo(12, 9, 2, &t.i, &t.b, &t.d, t.s); },
       "cbIT_Setup_Tool_SetInfo(12,9,2,I,B,D,S)"},
  };
}

TEST_F(ITSurface, WithoutTheModuleNothingIsCalledAndEveryFunctionGivesMinusOne) {
  for (const Case& c : ForwardingCases()) EXPECT_EQ(c.call(*this), -1) << c.made;
  EXPECT_EQ(qvit_GetBlockTypeText(1, s), -1);
  EXPECT_EQ(qvit_GetShankSizeText(1, s), -1);
  EXPECT_EQ(qvit_GetFixtureTypeText(1, s), -1);
  b = 9;
  EXPECT_EQ(qvit_IsShankSizeValid(1, &b), -1);
  EXPECT_EQ(b, 9);
  std::strcpy(first, "keep");
  EXPECT_EQ(qvit_Setup_Node_GetFixture(3, nullptr, first, second), -1);
  EXPECT_EQ(qvit_Setup_Part_GetFixture(0, &out, first, second), -1);
  EXPECT_EQ(qvit_Setup_Station_GetBlock(1, 2, first, second), -1);
  EXPECT_EQ(qvit_Setup_Tool_GetBlock(4, first, second), -1);
  EXPECT_STREQ(first, "keep");
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(ITSurface, EachFunctionCallsItsCallbackWithTheFixedValuesAndAnswersItsResult) {
  RegisterModule();
  gAnswer = 42;
  for (const Case& c : ForwardingCases()) {
    gCalls.clear();
    EXPECT_EQ(c.call(*this), 42) << c.made;
    ASSERT_EQ(gCalls.size(), 1u) << c.made;
    EXPECT_EQ(gCalls[0], c.made);
  }
}

TEST_F(ITSurface, TextQueriesTurnTheModulesAnswerIntoACode) {
  RegisterModule();
  struct Row {
    int32_t (*fn)(int32_t, char*);
    const char* made;
  };
  const Row rows[] = {{qvit_GetBlockTypeText, "cbIT_GetText(1,5,S)"},
                      {qvit_GetShankSizeText, "cbIT_GetText(2,5,S)"},
                      {qvit_GetFixtureTypeText, "cbIT_GetText(3,5,S)"}};
  for (const Row& r : rows) {
    for (uint8_t answer : {uint8_t(1), uint8_t(0)}) {
      gCalls.clear();
      gByte = answer;
      EXPECT_EQ(r.fn(5, s), answer ? 0 : -2) << r.made;
      EXPECT_EQ(gCalls, std::vector<std::string>{r.made});
    }
  }
  for (uint8_t answer : {uint8_t(1), uint8_t(0)}) {
    gCalls.clear();
    gByte = answer;
    b = 7;
    EXPECT_EQ(qvit_IsShankSizeValid(5, &b), 0);
    EXPECT_EQ(b, answer);
    EXPECT_EQ(gCalls, std::vector<std::string>{"cbIT_GetText(2,5,null)"});
  }
}

TEST_F(ITSurface, CurrentFixtureAndBlockNamesAreCopiedOnlyOnSuccess) {
  RegisterModule();
  gWrite = [](int32_t, void* record) {
    char* rec = static_cast<char*>(record);
    std::memset(rec, 'x', 512);  // two full texts without their NULs
    std::strcpy(rec, "Vise 6in");
    std::strcpy(rec + 256, "Kurt");
  };
  struct Row {
    std::function<int32_t(ITSurface&)> call;
    const char* made;
  };
  const Row rows[] = {
      {[](ITSurface& t) { return qvit_Setup_Node_GetFixture(3, &t.out, t.first, t.second); },
       "cbIT_Setup_Node_Fixture(3,204,?,0,null)"},
      {[](ITSurface& t) { return qvit_Setup_Part_GetFixture(2, &t.out, t.first, t.second); },
       "cbIT_Setup_Part_Fixture(2,204,?,0,O)"},
      {[](ITSurface& t) { return qvit_Setup_Station_GetBlock(1, 4, t.first, t.second); },
       "cbIT_Setup_Station_Block(1,4,103,?,0,null)"},
      {[](ITSurface& t) { return qvit_Setup_Tool_GetBlock(12, t.first, t.second); },
       "cbIT_Setup_Tool_Block(12,103,?,0,null)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.made);
    std::strcpy(first, "old1");
    std::strcpy(second, "old2");
    gAnswer = 1;
    gCalls.clear();
    EXPECT_EQ(r.call(*this), 1);
    EXPECT_EQ(gCalls, std::vector<std::string>{r.made});
    EXPECT_STREQ(first, "old1");
    EXPECT_STREQ(second, "old2");
    gAnswer = 0;
    EXPECT_EQ(r.call(*this), 0);
    EXPECT_STREQ(first, "Vise 6in");
    EXPECT_STREQ(second, "Kurt");
  }
}

TEST_F(ITSurface, LevelFunctionsWaitForTheApiLevel) {
  RegisterModule();
  gAnswer = 1;
  // Before any plug-in sets the level.
  EXPECT_EQ(qvi_UsingCurrentIntermediateToolingApi(), 0);
  EXPECT_EQ(qvi_IntermediateToolingOption(93), -1);
  EXPECT_EQ(qvi_LaunchIntermediateTooling(), -1);
  EXPECT_EQ(qvi_DoesMachineUseIT(), 0);
  EXPECT_EQ(qvi_DoesToolStationUseIT(1, 2), 0);
  uint8_t on = 9;
  EXPECT_EQ(qvi_GetIntermediateToolingPrefQuickView(&on), -1);
  EXPECT_EQ(on, 9);
  EXPECT_TRUE(gCalls.empty());
  // Level 2 is not the current one either.
  qvi_SetIntermediateToolingApiVersion(2);
  EXPECT_EQ(qvi_IntermediateToolingOption(93), -1);
  qvi_SetIntermediateToolingApiVersion(1);
  EXPECT_EQ(qvi_UsingCurrentIntermediateToolingApi(), 1);
  EXPECT_EQ(qvi_LaunchIntermediateTooling(), 1);
  EXPECT_EQ(gCalls, std::vector<std::string>{"cbIntermediateToolingOption(1)"});
  gCalls.clear();
  EXPECT_EQ(qvi_DoesMachineUseToolblocks(), 1);
  gAnswer = 0;
  EXPECT_EQ(qvi_DoesMachineUseFixtures(), 0);
  EXPECT_EQ(qvi_DoesMachineUseIT(), 0);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"cbIntermediateToolingOption(93)", "cbIntermediateToolingOption(94)",
                                              "cbIntermediateToolingOption(93)", "cbIntermediateToolingOption(94)"}));
  gCalls.clear();
  gByte = 1;
  EXPECT_EQ(qvi_DoesToolGroupUseIT(3), 1);
  EXPECT_EQ(gCalls, std::vector<std::string>{"cbDoesToolStationUseIT(3,0)"});
  // Part set-up and the image refresh also need an open part.
  rPart.open = 0;
  gCalls.clear();
  EXPECT_EQ(qvi_IntermediateToolingPartSetup(1), -1);
  EXPECT_EQ(qvi_ITRefreshImage(), -1);
  EXPECT_TRUE(gCalls.empty());
  rPart.open = 1;
  gAnswer = 5;
  EXPECT_EQ(qvi_IntermediateToolingPartSetup(1), 5);
  EXPECT_EQ(qvi_ITRefreshImage(), 5);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"cbIntermediateToolingPartSetup(b1)", "cbITRefreshImage()"}));
  // Without the module the level alone gives nothing.
  UnregisterModule();
  EXPECT_EQ(qvi_IntermediateToolingOption(93), -1);
  EXPECT_EQ(qvi_DoesMachineUseIT(), 0);
}

TEST_F(ITSurface, QuickViewStoresItsLowByteAndRefreshesTheImage) {
  RegisterModule();
  qvi_SetIntermediateToolingApiVersion(1);
  rPart.open = 1;
  ASSERT_EQ(qvi_SetIntermediateToolingPrefQuickView(0x101), 0);
  uint8_t on = 0;
  ASSERT_EQ(qvi_GetIntermediateToolingPrefQuickView(&on), 0);
  EXPECT_EQ(on, 1);
  EXPECT_EQ(gCalls, std::vector<std::string>{"cbITRefreshImage()"});
  // The dirty flags: 1 at start, then what was stored (low byte).
  EXPECT_EQ(qvi_GetAllBlocksDirty(), 1);
  EXPECT_EQ(qvi_GetAllFixturesDirty(), 1);
  qvi_SetAllBlocksDirty(0x200);
  qvi_SetAllFixturesDirty(3);
  EXPECT_EQ(qvi_GetAllBlocksDirty(), 0);
  EXPECT_EQ(qvi_GetAllFixturesDirty(), 3);
}

TEST_F(ITSurface, UserFolderKeepsOnlyTextsThatFit) {
  RegisterModule();
  qvi_SetIntermediateToolingApiVersion(1);
  ASSERT_EQ(qvi_SetIntermediateToolingPrefUserFolder(1, "/home/cam/it", 1), 0);
  EXPECT_EQ(gCalls, std::vector<std::string>{"cbIntermediateToolingOption(91)"});
  uint8_t use = 0;
  char folder[1024] = {};
  ASSERT_EQ(qvi_GetIntermediateToolingPrefUserFolder(&use, folder), 0);
  EXPECT_EQ(use, 1);
  EXPECT_STREQ(folder, "/home/cam/it");
  struct Row {
    std::string text;
    bool null;
  };
  const Row refused[] = {{"", false}, {std::string(1023, 'f'), false}, {"", true}};
  for (const Row& r : refused) {
    gCalls.clear();
    ASSERT_EQ(qvi_SetIntermediateToolingPrefUserFolder(1, r.null ? nullptr : r.text.c_str(), 0), 0);
    EXPECT_TRUE(gCalls.empty());
    ASSERT_EQ(qvi_GetIntermediateToolingPrefUserFolder(&use, folder), 0);
    EXPECT_EQ(use, 0) << r.text.size();
    EXPECT_STREQ(folder, "/home/cam/it");
  }
  // 1,022 characters are kept; the use flag follows the caller's.
  const std::string longest(1022, 'g');
  ASSERT_EQ(qvi_SetIntermediateToolingPrefUserFolder(0, longest.c_str(), 0), 0);
  ASSERT_EQ(qvi_GetIntermediateToolingPrefUserFolder(&use, folder), 0);
  EXPECT_EQ(use, 0);
  EXPECT_EQ(std::string(folder), longest);
}

TEST_F(ITSurface, ModuleFolderIsCutToTheCallersBuffer) {
  RegisterModule();
  gWrite = [](int32_t, void* p) {
    char* text = static_cast<char*>(p);
    std::memset(text, 'd', 1024);
    text[1024] = 0;  // 1,024 characters: one more than the caller's buffer holds
  };
  std::vector<char> folder(1030, '#');
  EXPECT_EQ(qvi_GetITFolder(folder.data()), -1);  // before the level
  qvi_SetIntermediateToolingApiVersion(1);
  gAnswer = 0;
  ASSERT_EQ(qvi_GetITFolder(folder.data()), 0);
  EXPECT_EQ(std::strlen(folder.data()), 1023u);
  EXPECT_EQ(folder[1024], '#');
  EXPECT_EQ(qvi_GetITFolder(nullptr), -1);
}

TEST_F(ITSurface, NodeNamesAreTheMachineTreesOwn) {
  char text[300];
  struct Row {
    int32_t (*fn)(int32_t, char*);
    int32_t number;
    const char* name;
  };
  const Row rows[] = {{qvi_GetMachHolderAttachName, 12, "MARSK HOLDER ATTACH 12"},
                      {qvi_GetMachPartCSName, 2, "MARSK PART 2"},
                      {qvi_GetMachPartCSUserName, 2, "P2"},
                      {qvi_GetMachToolName, 7, "MARSK T7"},
                      {qvi_GetMachToolTouchOffName, 7, "MARSK TOUCHOFF 7"}};
  for (const Row& r : rows) {
    ASSERT_EQ(r.fn(r.number, text), 0);
    EXPECT_STREQ(text, r.name);
    EXPECT_EQ(r.fn(r.number, nullptr), -1);
  }
  ASSERT_EQ(qvi_GetMachToolPosName(2, 5, text), 0);
  EXPECT_STREQ(text, "MARSK TOOLPOS (2, 5)");
  // The tree's tool node carries the same name.
  EXPECT_EQ(MachTree::ToolNode(7).name(), "MARSK T7");
}

}  // namespace
