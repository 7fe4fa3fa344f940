/*
 * Builders make single features, the fixture stores them as an operation's path, and readers turn
 * the path back into features or a string of letters that a test can compare. SetUp installs the
 * access hooks and utility-tool services and then empties the table; TearDown empties it again
 * while those hooks are still in place, and then puts default hooks back. WritePath and ReadPath
 * both find the path through the operation's data index, so the operation has to be made first.
 */
#pragma once
// A part with an operation table for the utility-tool tests: the tools area's hooks installed, an
// empty table of sets before and after every test, and helpers that write an operation's stored
// toolpath and read it back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/op_setters.h"
#include "document/op_utools.h"
#include "document/tests/ops_fixture.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "tools/utility/utool.h"
#include "tools/utility/utool_io.h"

namespace utooltest {

inline CFeature Line(TPt3d a, TPt3d b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(a);
  // The qualified call picks the base class's set_end even where CFeature declares one of its own.
  f.trFeature::set_end(b);
  return f;
}
inline CFeature Rapid(TPt3d a, TPt3d b) {
  CFeature f = Line(a, b);
  f.type = kFeatRapid;
  return f;
}
inline CFeature Ctl(int32_t code, double value = 0, int32_t direction = 0, double speed = 0) {
  CFeature f;
  MakeCToolFeature(code, TPt3d{0, 0, 0}, f);
  std::memcpy(reinterpret_cast<uint8_t*>(&f) + 42, &value, 8);
  // Bytes 46 to 49 lie inside the double written at 42, so the value must be copied first; for
  // these two codes the direction then replaces its last four bytes.
  if (code == 4 || code == 53) {
    std::memcpy(reinterpret_cast<uint8_t*>(&f) + 46, &direction, 4);
    std::memcpy(reinterpret_cast<uint8_t*>(&f) + 50, &speed, 8);
  }
  return f;
}
inline CFeature Dwell(uint8_t flag, double value) {
  CFeature f;
  f.set_type(kFeatDwell);
  f.u.std_feat.feat_type.adwell.mode = flag;
  f.u.std_feat.feat_type.adwell.amount = value;
  return f;
}
template <typename T>
T At(const CFeature& f, int32_t offset) {
  // Copying bytes avoids a misaligned read, since an offset such as 42 is no multiple of 8; the
  // caller must pair T with the right offset.
  T v;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&f) + offset, sizeof v);
  return v;
}

// "L" line, "R" rapid, "C<code>" CTOOL, "D" dwell, "M" marker, "?" others.
inline std::string FeatureKinds(const std::vector<CFeature>& fs) {
  // A line, a rapid and a CTOOL with code 4 give "L R C4".
  std::string s;
  for (const CFeature& f : fs) {
    if (!s.empty()) s += ' ';
    if (f.type == kFeatLine) s += 'L';
    else if (f.type == kFeatRapid) s += 'R';
    else if (f.type == kFeatCTool) s += "C" + std::to_string(f.u.ctool.code);
    else if (f.type == kFeatDwell) s += 'D';
    else if (f.type == kFeatMarker) s += 'M';
    else s += '?';
  }
  return s;
}

class UToolPartTest : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    InstallOpAccessHooks();
    InstallUToolServices();
    DeleteAllUTools();
    ClearUToolChangeCallBacks();
    SetDeleteUToolsWithOp(true);
  }
  void TearDown() override {
    DeleteAllUTools();
    SetUToolText(nullptr);
    ClearUToolChangeCallBacks();
    SetUToolServiceHooks(UToolServiceHooks{});
    SetOpAccessHooks(OpAccessHooks{});
    OpsTest::TearDown();
  }

  // A mill contour operation (status 2, tool 3) with a stored toolpath of the given features.
  void MakePathOp(int16_t op, const std::vector<CFeature>& features, int32_t machine = 0,
                  int32_t kind = 1) {
    MakeOp(op, Info(machine, kind), 3);
    WritePath(op, features);
  }
  static void WritePath(int16_t op, const std::vector<CFeature>& features) {
    CPath p;
    // A failed ASSERT ends this helper but not the test that called it.
    ASSERT_TRUE(p.open_ex(0, GetOpDataIndex(op), false, 1, 0));
    // Clearing first makes this a replacement: features of an earlier WritePath do not stay in
    // front of the new ones.
    p.clear();
    for (const CFeature& f : features) p.append(f);
    p.commit();
    p.close();
  }
  static std::vector<CFeature> ReadPath(int16_t op) {
    std::vector<CFeature> out;
    CPath p;
    OpenStoredPathIfAny(p, GetOpDataIndex(op), 0);
    CFeature f;
    for (int32_t i = 0; i < p.count(); ++i)
      if (p.get(i, f)) out.push_back(f);
    return out;
  }
  static std::string Kinds(const std::vector<CFeature>& fs) { return FeatureKinds(fs); }
};

}  // namespace utooltest
