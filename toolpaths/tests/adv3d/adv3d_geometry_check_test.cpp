// The geometry check of event 11 on solids of the test kit: whether the engine hears of a face
// selection or of whole bodies, and the geometry window coming back to the front.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

#include "document/opcreate/proc_geo_sources.h"
#include "geometry/coord_systems.h"
#include "platform/quickdraw.h"
#include "platform/window_slots.h"
#include "platform/windows.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"
#include "toolpaths/adv3d/adv3d_events.h"
#include "toolpaths/adv3d/adv3d_host.h"
#include "toolpaths/adv3d/adv3d_module.h"
#include "toolpaths/adv3d/adv3d_protocol.h"
#include "toolpaths/tests/adv3d/module/adv3d_script.h"

namespace {

bool gSolidSelection = false;
WindowPtr gGeoWindow = nullptr;
WindowPtr gOther = nullptr;
WindowPtr gFrontAfterEngine = nullptr;  // the front window once the engine's request is answered

struct FlagArg {
  int16_t process;
  int16_t flag;
  bool operator==(const FlagArg& o) const { return process == o.process && flag == o.flag; }
};
std::ostream& operator<<(std::ostream& os, const FlagArg& a) {
  return os << "{" << a.process << ", " << a.flag << "}";
}

class Adv3DGeometryCheckTest : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    GetSolidSelectList().Clear(false);
    savedCS_ = GetCurOpCS();
    SetCurOpCS(1);
    gSolidSelection = false;
    ProcGeoSourceHooks sources;
    sources.hasSolidSelection = [] { return gSolidSelection; };
    SetProcGeoSourceHooks(sources);
    ForgetAdv3DEvents();
    UnloadAdv3DModule();
    engine_ = dlopen((std::string(KV_ADV3D_ENGINE_DIR) + kAdv3DModuleName).c_str(),
                     RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(engine_, nullptr) << dlerror();
    set_ = reinterpret_cast<Adv3DScriptSetProc>(dlsym(engine_, "Adv3DScript_Set"));
    reset_ = reinterpret_cast<Adv3DScriptResetProc>(dlsym(engine_, "Adv3DScript_Reset"));
    commandCount_ = reinterpret_cast<Adv3DScriptCountProc>(dlsym(engine_, "Adv3DScript_CommandCount"));
    command_ = reinterpret_cast<Adv3DScriptCommandProc>(dlsym(engine_, "Adv3DScript_Command"));
    flagCount_ = reinterpret_cast<Adv3DScriptFlagArgCountProc>(dlsym(engine_, "Adv3DScript_FlagArgCount"));
    flagArg_ = reinterpret_cast<Adv3DScriptFlagArgProc>(dlsym(engine_, "Adv3DScript_FlagArg"));
    ASSERT_TRUE(set_ && reset_ && commandCount_ && command_ && flagCount_ && flagArg_);
    ASSERT_EQ(LoadAdv3DModuleIn(KV_ADV3D_ENGINE_DIR), 0);
    reset_();
  }
  void TearDown() override {
    UnloadAdv3DModule();
    if (engine_) dlclose(engine_);
    ForgetAdv3DEvents();
    SetProcGeoSourceHooks(ProcGeoSourceHooks{});
    SetCurOpCS(savedCS_);
    GetSolidSelectList().Clear(false);
    SolidTableTest::TearDown();
  }
  std::vector<int32_t> Commands() const {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < commandCount_(); ++i) out.push_back(command_(i));
    return out;
  }
  std::vector<FlagArg> FaceSelectionArgs() const {
    std::vector<FlagArg> out;
    for (int32_t i = 0; i < flagCount_(); ++i) {
      FlagArg a{-1, -1};
      EXPECT_EQ(flagArg_(i, &a.process, &a.flag), 1);
      out.push_back(a);
    }
    return out;
  }
  // A block of the test kit (six faces) and its faces in the body's order.
  static int32_t Block(double x0) {
    SolidRec r;
    r.bodyId = uint64_t(BiPrimitiveBlock({x0, 0, 0}, {x0 + 0.01, 0.02, 0.03}));
    r.cs = 1;
    return AddSolidToList(r, "b");
  }
  static std::vector<CBiFace> Faces(int32_t s) {
    std::vector<CBiFace> out;
    for (CBiTopology t = CBiBody(GetSolidBiId(s)).first_topology(); t.is(); t = t.next())
      for (CBiFace f = t.first_face(); f.is(); f = f.next()) out.push_back(f);
    return out;
  }
  static void Pick(int32_t s, const std::vector<CBiFace>& faces, size_t count) {
    for (size_t i = 0; i < count && i < faces.size(); ++i)
      GetSolidSelectList().Add(s, faces[i].entity(), kSolidListFace, false);
  }

  void* engine_ = nullptr;
  Adv3DScriptSetProc set_ = nullptr;
  Adv3DScriptResetProc reset_ = nullptr;
  Adv3DScriptCountProc commandCount_ = nullptr;
  Adv3DScriptCommandProc command_ = nullptr;
  Adv3DScriptFlagArgCountProc flagCount_ = nullptr;
  Adv3DScriptFlagArgProc flagArg_ = nullptr;
  uint16_t savedCS_ = 1;
};

TEST_F(Adv3DGeometryCheckTest, ABodyIsAFaceSelectionWhenItsEntryLacksSomeOfItsFaces) {
  // Faces picked on a first and a second block (-1: the whole body through AddBody).
  struct Case {
    const char* what;
    int first;
    int second;
    int16_t flag;
  };
  const Case cases[] = {
      {"one face of one block", 1, 0, 1},
      {"five of six faces", 5, 0, 1},
      {"all six faces one by one", 6, 0, 0},
      {"a whole body", -1, 0, 0},
      {"two whole bodies", -1, -1, 0},
      {"a whole body, then two faces of the next", -1, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GetSolidSelectList().Clear(false);
    const int32_t a = Block(0);
    const int32_t b = Block(0.1);
    ASSERT_EQ(Faces(a).size(), 6u);
    if (c.first < 0) GetSolidSelectList().AddBody(a, false);
    else Pick(a, Faces(a), size_t(c.first));
    if (c.second < 0) GetSolidSelectList().AddBody(b, false);
    else Pick(b, Faces(b), size_t(c.second));
    gSolidSelection = true;
    reset_();
    set_(kAdv3DGeometryCheck, nullptr, 0, 0);
    // Answer 0 asks for solids alone: with them the process is fit to compute.
    EXPECT_EQ(Adv3DGeometryCheck(4), 0);
    EXPECT_EQ(Commands(), (std::vector<int32_t>{kAdv3DGeometryCheck, kAdv3DStockSelection,
                                                kAdv3DSelectionVerdict, kAdv3DFaceSelection}));
    // With solids the checked process alone hears whether its bodies are face selections.
    EXPECT_EQ(FaceSelectionArgs(), (std::vector<FlagArg>{{4, c.flag}}));
  }
}

TEST_F(Adv3DGeometryCheckTest, WithSolidsTheEnginesAnswerDecidesWhichCurvesAreNeeded) {
  const int32_t a = Block(0);
  Pick(a, Faces(a), 2);
  gSolidSelection = true;
  // No curves are selected: answer 0 needs none, answers 1 and 2 need drive curves.
  for (const auto& [answer, result] : {std::pair{0, 0}, {1, 6}, {2, 6}}) {
    reset_();
    set_(kAdv3DGeometryCheck, nullptr, 0, answer);
    EXPECT_EQ(Adv3DGeometryCheck(2), result) << answer;
    EXPECT_EQ(FaceSelectionArgs(), (std::vector<FlagArg>{{2, 1}})) << answer;
  }
}

// The geometry window and another window; the engine's window request, answered by the shell,
// brings the other one to the front while the engine checks.
class Adv3DGeometryCheckWindows : public Adv3DGeometryCheckTest {
 protected:
  void SetUp() override {
    Adv3DGeometryCheckTest::SetUp();
    InitGraf();
    InitWindows();
    Rect geo{40, 10, 340, 410};
    Rect other{60, 30, 160, 230};
    gGeoWindow = NewCWindow(nullptr, &geo, nullptr, true, 0, kFirstWindowOfClass(), true, 0);
    gOther = NewCWindow(nullptr, &other, nullptr, true, 0, kFirstWindowOfClass(), true, 0);
    WindowSlotAccess slots;
    slots.window = [](int16_t slot) { return slot == 9 ? gGeoWindow : nullptr; };
    SetWindowSlotAccess(slots);
    Adv3DHostHooks hooks;
    hooks.closeWindow = [](int16_t) {
      SelectWindow(gOther);
      gFrontAfterEngine = FrontWindow();
    };
    SetAdv3DHostHooks(hooks);
  }
  void TearDown() override {
    SetAdv3DHostHooks(Adv3DHostHooks{});
    SetWindowSlotAccess(WindowSlotAccess{});
    InitWindows();
    QDShutdown();
    gGeoWindow = gOther = gFrontAfterEngine = nullptr;
    Adv3DGeometryCheckTest::TearDown();
  }
};

TEST_F(Adv3DGeometryCheckWindows, TheGeometryWindowInFrontComesBackWhateverTheVerdict) {
  struct Case {
    const char* what;
    bool geoInFront;
    bool solids;
    int32_t result;
  };
  const Case cases[] = {
      {"geometry window in front, fit", true, true, 0},
      {"geometry window in front, geometry missing", true, false, 6},
      {"another window in front, fit", false, true, 0},
      {"another window in front, geometry missing", false, false, 6},
  };
  const int32_t a = Block(0);
  Pick(a, Faces(a), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SelectWindow(c.geoInFront ? gGeoWindow : gOther);
    WindowPtr before = FrontWindow();
    ASSERT_EQ(before, c.geoInFront ? gGeoWindow : gOther);
    gSolidSelection = c.solids;
    reset_();
    Adv3DScriptStep close{kAdv3DCloseWindow, nullptr, 0, nullptr};
    set_(kAdv3DGeometryCheck, &close, 1, 0);
    gFrontAfterEngine = nullptr;
    EXPECT_EQ(Adv3DGeometryCheck(1), c.result);
    // While the engine checked, the other window was in front.
    ASSERT_EQ(gFrontAfterEngine, gOther);
    // The geometry window is selected again; any other window is left where the engine put it.
    EXPECT_EQ(FrontWindow(), c.geoInFront ? gGeoWindow : gOther);
  }
}

}  // namespace
