#include "post/definition/post_lookups.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "post/definition/post_tables.h"
#include "post/engine/format_output.h"
#include "post/run/posting_run.h"
#include "post/run/posting_settings.h"

namespace {

using namespace Korvanex::PostEngine;

FormatPtr Digits(int16_t after) {
  auto f = std::make_shared<Format>();
  f->digitsAfter = after;
  return f;
}

FlowAxisSetOutputInfo Mode(const std::string& name, const std::string& set, int32_t flow,
                           std::vector<std::string> axisSets, std::vector<std::string> axes = {}) {
  FlowAxisSetOutputInfo m;
  m.modeName = name;
  m.setName = set;
  m.flow = flow;
  m.flowAxisSets = std::move(axisSets);
  for (const std::string& a : axes) {
    m.axes.emplace_back();
    m.axes.back().name = a;
  }
  return m;
}

class PostLookups : public ::testing::Test {
 protected:
  void SetUp() override {
    auto def = std::make_shared<PostProcessor>();
    x1_ = Digits(1);
    x_ = Digits(2);
    xm_ = Digits(3);
    default_ = Digits(5);
    def->formats["X1"] = {x1_, nullptr};
    def->formats["X"] = {x_, xm_};
    def->formats["y"] = {Digits(4), nullptr};
    def->formInfo.defaultFormat = {default_, nullptr};
    PostFormPtr() = def;
  }
  void TearDown() override { PostFormPtr().reset(); }
  PostProcessor& Def() { return *PostFormPtr(); }
  FormatPtr x1_, x_, xm_, default_;
};

TEST_F(PostLookups, OutputModesFallBackToOnPartOfTheSameFlowAndAxisSet) {
  Def().outputModes = {Mode("Rotary", "S1", 1, {"Other"}), Mode("OnPart", "S1", 1, {"XYZ"}),
                       Mode("Rotary", "S1", 2, {"XYZ"})};
  auto found = FindOutputMode("Rotary", 1, "XYZ");  // the Rotary entry lacks the axis set
  ASSERT_TRUE(found);
  EXPECT_EQ(found->modeName, "OnPart");
  found = FindOutputMode("Rotary", 2, "XYZ");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->modeName, "Rotary");
  EXPECT_FALSE(FindOutputMode("Rotary", 3, "XYZ"));
  found->modeName = "changed";  // a copy
  EXPECT_EQ(Def().outputModes[2].modeName, "Rotary");

  EXPECT_TRUE(HasOutputMode("Rotary", "S1", 2));
  EXPECT_FALSE(HasOutputMode("Rotary", "S2", 2));
}

TEST_F(PostLookups, ModeCommandsAndRotaryModes) {
  ModeCommandData m;
  m.modeName = "Polar";
  m.commands.Rapid.letter = "G";
  Def().modeMovementCommands = {m};
  Def().rotaryAxisModes = {{"A", 3}, {"B", 1}};
  auto cmds = FindModeCommands("Polar");
  ASSERT_TRUE(cmds);
  EXPECT_EQ(cmds->commands.Rapid.letter, "G");
  EXPECT_FALSE(FindModeCommands("polar"));
  EXPECT_EQ(GetRotaryAxisMode("B"), 1);
  EXPECT_EQ(GetRotaryAxisMode("C"), 0);
}

TEST_F(PostLookups, LabelFormatsNormaliseAndFallBack) {
  const struct {
    const char* label;
    bool metric;
    FormatPtr expected;
  } cases[] = {
      {" x1 ", false, x1_}, {"X9", false, x_},  {"X9", true, xm_}, {"9", false, default_},
      {"", false, default_}, {"X1", true, x1_}, {"Q", false, default_}, {"y", false, default_},
      // Capitals between blanks and tabs: the same answers as the fully normalised key gives.
      {" X1\t", true, x1_}, {"\tX9 ", false, x_}, {" 9 ", false, default_}, {"  ", false, default_},
      {" X 1", false, x_},
  };
  for (const auto& c : cases) EXPECT_EQ(GetLabelFormat(c.label, c.metric), c.expected) << c.label;
  EXPECT_TRUE(HasLabelFormat("x1"));
  EXPECT_FALSE(HasLabelFormat("y"));  // stored in lower case: never found

  // The metric default falls back to the inch one, then to the shared empty format.
  EXPECT_EQ(GetDefaultLabelFormat(true), default_);
  Def().formInfo.defaultFormat = {};
  EXPECT_EQ(GetDefaultLabelFormat(false), Format::Empty());
  // FormatByName never hands out an empty pointer, even for an entry without an inch format.
  Def().formats["Z"] = {nullptr, nullptr};
  EXPECT_FALSE(GetLabelFormat("Z", false));
  EXPECT_EQ(FormatByName("Z"), Format::Empty());
  EXPECT_EQ(FormatByName("X1"), x1_);
}

TEST_F(PostLookups, WorkFixtureOffsetCodesPerRange) {
  Def().formats["G"] = {CompileFormat("########0"), nullptr};
  WFORange first;
  first.code.letter = "G";
  first.startNumber = 54;
  first.endNumber = 60;
  WFORange second;
  second.code.letter = "P";
  second.code.useNumber = false;
  second.startNumber = 1;
  second.endNumber = 100;
  const std::vector<WFORange> ranges = {first, second};
  EXPECT_EQ(GetWfoCode(ranges, 0), "G54");
  EXPECT_EQ(GetWfoCode(ranges, 5), "G59");
  EXPECT_EQ(GetWfoCode(ranges, 6), "P");  // the index is not reduced by the first range
  EXPECT_EQ(GetWfoCode({first}, 6), "");
  EXPECT_EQ(GetWfoCode(ranges, -1), "");
}

TEST_F(PostLookups, SetAxisOffsetChangesTheAxisInEveryMode) {
  Def().outputModes = {Mode("A", "S", 1, {}, {"X", "Y"}), Mode("B", "S", 1, {}, {"X"})};
  EXPECT_TRUE(SetAxisOffset("X", 1.5));
  EXPECT_EQ(Def().outputModes[0].axes[0].offset, 1.5);
  EXPECT_EQ(Def().outputModes[1].axes[0].offset, 1.5);
  EXPECT_EQ(Def().outputModes[0].axes[1].offset, 0.0);
  EXPECT_FALSE(SetAxisOffset("W", 2.0));
}

// The table by character must answer as the map does after every kind of change: a stale slot
// would hand out a format for a label that no longer has one, or miss one just added, or point
// into another set's entries after a copy.
TEST(LabelFormatTable, EachCharacterFindsWhatTheMapFindsAfterEveryChange) {
  LabelFormats formats;
  LabelFormats other;
  std::optional<LabelFormats> made;  // made as a copy, and kept
  const FormatPtr a = Digits(1), b = Digits(2), c = Digits(3);
  const struct {
    const char* what;
    std::function<void()> change;
  } steps[] = {
      {"empty", [] {}},
      {"added by []", [&] { formats["X"] = {a, nullptr}; }},
      {"changed in place", [&] { formats["X"].metric = b; }},
      {"emplaced", [&] { EXPECT_TRUE(formats.emplace("F", LabelFormat{b, nullptr}).second); }},
      {"emplaced again", [&] { EXPECT_FALSE(formats.emplace("F", LabelFormat{c, c}).second); }},
      {"longer names and small letters", [&] {
         formats["X1"] = {c, nullptr};
         formats["y"] = {c, nullptr};
         formats[" Z"] = {c, nullptr};
       }},
      {"names outside the table's range", [&] {
         formats[std::string(1, '\x7f')] = {a, nullptr};
         formats[std::string(1, '\xc4')] = {b, nullptr};
         formats[std::string(1, '\0')] = {c, nullptr};
       }},
      {"erased by name", [&] { EXPECT_EQ(formats.erase("X"), 1u); }},
      {"erased by name, absent", [&] { EXPECT_EQ(formats.erase("X"), 0u); }},
      {"erased at a place", [&] { formats.erase(formats.find("F")); }},
      {"added again", [&] { formats["X"] = {c, a}; }},
      {"copied from", [&] {
         other = formats;
         formats["X"].inch = a;
         formats.erase("y");
       }},
      {"a whole map", [&] { formats = LabelFormats::Map{{"G", {a, nullptr}}, {"X", {b, nullptr}}}; }},
      {"moved from the copy", [&] { formats = std::move(other); }},
      {"given to itself", [&] {
         LabelFormats& self = formats;
         formats = self;
       }},
      {"made as a copy", [&] {
         made.emplace(formats);
         formats.erase("G");
         formats["G"] = {c, nullptr};
         formats.erase("X");
       }},
      {"made as a copy of a copy, the first dropped", [&] {
         auto first = std::make_unique<LabelFormats>(formats);
         made.emplace(*first);
         first.reset();
       }},
      {"cleared", [&] { formats.clear(); }},
  };
  for (const auto& step : steps) {
    step.change();
    for (const LabelFormats* set : {&formats, &other, made ? &*made : &other}) {
      for (int i = 0; i < 256; ++i) {
        const char ch = static_cast<char>(i);
        const auto it = set->entries().find(std::string(1, ch));
        const LabelFormat* expected = it == set->entries().end() ? nullptr : &it->second;
        ASSERT_EQ(set->ByChar(ch), expected) << step.what << ", character " << i;
      }
    }
  }
}

// The loaded definition's lookups follow its label set as it changes while posting.
TEST_F(PostLookups, OneLetterLabelsFollowTheLabelSetAsItChanges) {
  const FormatPtr f = Digits(1), fm = Digits(3);
  const auto check = [&](const char* when, const std::vector<std::pair<const char*, FormatPtr>>& expected) {
    for (const auto& [label, format] : expected) EXPECT_EQ(GetLabelFormat(label, false), format) << when << ": " << label;
  };
  check("before", {{"F", default_}, {" F", default_}, {"f9", default_}, {"X", x_}});
  Def().formats["F"] = {f, fm};
  check("added", {{"F", f}, {" F", f}, {"f9", f}, {"\tF ", f}, {"F1", f}});
  EXPECT_EQ(GetLabelFormat("F", true), fm);
  Def().formats["F"].inch = fm;
  check("changed in place", {{"F", fm}, {"f9", fm}});
  Def().formats.erase("X");
  check("erased", {{"X", default_}, {"X9", default_}, {"X1", x1_}, {"x", default_}});
  // A copy of the definition takes over and the first one goes: its entries must not be read.
  PostFormPtr() = std::make_shared<PostProcessor>(Def());
  Def().formats["F"].inch = f;
  check("copied", {{"F", f}, {"X", default_}, {" x1 ", x1_}});
}

// The label format read in place is GetLabelFormat's own for every label it answers, and it
// answers the one-letter labels with an entry; rounding by a label's name rounds by that format,
// in inch and in metric output, as the entries are added, changed and taken away.
TEST_F(PostLookups, ALabelFormatReadInPlaceIsTheLookedUpOne) {
  PostSettings = std::make_shared<PostingSettings>();
  Def().formInfo.allowInchMetricCombo = true;
  const char* const labels[] = {"X", "x", " X", "X ", "\tF  ", "X1", "F", "Z", "9", "y", "Y", "", " ", "\t", "#", " x ",
                               "X9", " X9\t", "X 9", "\tX\t9", "9X", "X#", "#X"};
  const auto check = [&](const char* when) {
    for (bool metric : {false, true}) {
      PostSettings->OutputInMetric = metric;
      for (const char* label : labels) {
        const Format* inPlace = LabelFormatInPlace(label, metric);
        const FormatPtr looked = GetLabelFormat(label, metric);
        if (inPlace) EXPECT_EQ(inPlace, looked.get()) << when << " " << metric << " [" << label << "]";
        for (double v : {1.23456789, -0.055, 2.5, 0.0, -1e-9, 12345.98765})
          EXPECT_EQ(std::bit_cast<uint64_t>(RoundByFormatName(v, label)),
                    std::bit_cast<uint64_t>(RoundToFormat(v, *FormatByName(label))))
              << when << " " << metric << " [" << label << "] " << v;
      }
      // The shortcut is taken where it can be.
      EXPECT_NE(LabelFormatInPlace("X", metric), nullptr) << when;
      EXPECT_NE(LabelFormatInPlace(" X\t", metric), nullptr) << when;
    }
  };
  check("first");
  Def().formats["F"] = {Digits(0), Digits(4)};
  Def().formats["9"] = {nullptr, Digits(2)};
  Def().formats["Z"] = {nullptr, nullptr};
  // A longer label with its own entry must not be answered by its first letter's.
  Def().formats["X9"] = {Digits(5), Digits(1)};
  check("added");
  Def().formats["X"].metric = nullptr;
  Def().formats["F"].inch = Digits(6);
  check("changed");
  Def().formats.erase("F");
  check("erased");
  PostSettings.reset();
}

// Rounding by a label's name gives the same rounding when asked again and follows every input
// that moves it: the value to its last bit, the format's decimals and resolution changed where
// the format stands, another label, the other units.
TEST_F(PostLookups, RoundingByNameFollowsTheValueAndTheFormatAsTheyChange) {
  PostSettings = std::make_shared<PostingSettings>();
  Def().formInfo.allowInchMetricCombo = true;
  const auto f = std::make_shared<Format>();
  f->digitsAfter = 3;
  const auto fm = std::make_shared<Format>();
  fm->digitsAfter = 4;
  Def().formats["F"] = {f, fm};
  struct Case {
    const char* what;
    std::function<void()> change;
    const char* label;
    double value;
    double expected;
  };
  const Case cases[] = {
      {"first", [] {}, "F", 1.23456789, 1.235},
      {"another value", [] {}, "F", 1.2344, 1.234},
      {"a value just above", [] {}, "F", 1.2346, 1.235},
      {"fewer decimals", [&] { f->digitsAfter = 1; }, "F", 1.2346, 1.2},
      {"coarser resolution", [&] { f->roundVal = 5; }, "F", 1.2346, 1.0},
      {"resolution back", [&] { f->roundVal = 1; }, "F", 1.2346, 1.2},
      {"another label", [] {}, "X", 1.2346, 1.23},
      {"metric", [&] { PostSettings->OutputInMetric = true; }, "F", 1.2346, 1.2346},
      {"metric format's decimals", [&] { fm->digitsAfter = 0; }, "F", 1.2346, 1.0},
      {"inch again", [&] { PostSettings->OutputInMetric = false; }, "F", 1.2346, 1.2},
  };
  for (const Case& c : cases) {
    c.change();
    const double general = RoundToFormat(c.value, *FormatByName(c.label));
    EXPECT_DOUBLE_EQ(general, c.expected) << c.what;
    for (int again = 0; again < 2; ++again)
      EXPECT_EQ(std::bit_cast<uint64_t>(RoundByFormatName(c.value, c.label)), std::bit_cast<uint64_t>(general))
          << c.what << (again ? ", asked again" : "");
  }
  PostSettings.reset();
}

}  // namespace
