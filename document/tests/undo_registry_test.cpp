/*
 * Checks the registry that turns a kind number into an undo state: which kinds have a factory,
 * what class each one makes, and how a registration is replaced, refused and removed. The registry
 * is shared by the whole process, so a test that adds a kind takes it out again. A kind gaining a
 * factory has to be entered both in the first test's condition and in the second test's table.
 */
#include "document/undo_registry.h"

#include <gtest/gtest.h>

#include <string>

TEST(UndoRegistry, OnlyKindsWithARealStateHaveAFactoryBeforeTheEntry) {
  EXPECT_TRUE(gUndoStateFactoriesRegistered);
  // The tool kinds 3, 4, 16, 21 and 22 come from the tools area and stock (14) from the machine
  // area; the kinds whose states are not built record nothing rather than an empty step.
  for (int32_t kind = 0; kind <= 32; ++kind) {
    // 21 of the 33 numbers are expected. For the rest, 29 for instance, HasFactory is false and
    // Create gives null.
    const bool expected = kind == 5 || kind == 6 || kind == 7 || kind == 8 || kind == 27 ||
                          kind == 30 || kind == 9 || kind == 10 || kind == 11 || kind == 12 ||
                          kind == 13 || kind == 15 || kind == 17 || kind == 18 || kind == 19 ||
                          kind == 20 || kind == 23 || kind == 24 || kind == 25 || kind == 26 ||
                          kind == 28;
    EXPECT_EQ(UndoStateFactoryRegistry::HasFactory(kind), expected) << kind;
    auto state = UndoStateFactoryRegistry::Create(kind);
    ASSERT_EQ(state != nullptr, expected) << kind;
    if (state) {
      EXPECT_EQ(state->kind(), kind);
      EXPECT_EQ(state->Kind(), kind);
    }
  }
}

TEST(UndoRegistry, FactoriesMakeStatesOfTheirKindsClass) {
  const struct { int32_t kind; const char* name; } cases[] = {
      {5, "OpNewDelUndoState"}, {6, "OpMoveUndoState"}, {7, "ProcNewDelUndoState"},
      {8, "ProcMoveUndoState"}, {27, "OpModCopyUndoState"}, {30, "CustomDataUndo"},
      {9, "WGNewDelUndoState"}, {10, "WGModifyUndoState"}, {11, "CSNewDelUndoState"},
      {12, "CSModUndoState"}, {13, "OriginModifyUndoState"}, {15, "GEUndoState"},
      {19, "AnnotTextUndoState"},
      {17, "WGModCSNewUndoState"}, {18, "UTEditUndoState"}, {23, "SelectionUndoState"},
      {20, "SyncUndoState"}, {24, "SolidSwapUndoState"}, {25, "SolidReplaceUndoState"},
      {26, "ProfileDragUndoState"}, {28, "SwapSolidIdUndoState"}};
  for (const auto& c : cases) {
    auto state = UndoStateFactoryRegistry::Create(c.kind);
    ASSERT_NE(state, nullptr) << c.kind;
    // Wrapped in a string so that the text is compared, not two pointers.
    EXPECT_EQ(std::string(state->className()), c.name);
  }
}

namespace {
std::unique_ptr<UndoState> OwnKind29() { return std::make_unique<UndoState>(29, "Own"); }
}

// Uses kind 29 because the program's set has no factory for it. Removing it at the end lets the
// first test hold in whatever order the tests run.
TEST(UndoRegistry, ALaterRegistrationReplacesAndNullIsRefused) {
  EXPECT_FALSE(UndoStateFactoryRegistry::Register(29, nullptr));
  EXPECT_FALSE(UndoStateFactoryRegistry::HasFactory(29));
  ASSERT_TRUE(UndoStateFactoryRegistry::Register(29, OwnKind29));
  EXPECT_EQ(std::string(UndoStateFactoryRegistry::Create(29)->className()), "Own");
  RegisterUndoStateFactories();  // the program's own set leaves 29 alone
  EXPECT_EQ(std::string(UndoStateFactoryRegistry::Create(29)->className()), "Own");
  UndoStateFactoryRegistry::Remove(29);
  EXPECT_EQ(UndoStateFactoryRegistry::Create(29), nullptr);
}
