#include "document/undo_registry.h"

#include <iterator>
#include <map>
#include <utility>

namespace {

// Constructed on first use, so registrations from any object file's initialisation find it.
std::map<int32_t, UndoStateFactory>& Factories() {
  static std::map<int32_t, UndoStateFactory> factories;
  return factories;
}

struct KindClass {
  int32_t kind;
  const char* name;
};
// In registration order; the registry is keyed by kind, so the order has no further effect.
constexpr KindClass kUndoClasses[] = {
    {11, "CSNewDelUndoState"},   {19, "AnnotTextUndoState"},   {12, "CSModUndoState"},
    {15, "GEUndoState"},         {22, "LatheTGUndoState"},     {21, "MillTGUndoState"},
    {6, "OpMoveUndoState"},      {5, "OpNewDelUndoState"},     {13, "OriginModifyUndoState"},
    {8, "ProcMoveUndoState"},    {7, "ProcNewDelUndoState"},   {16, "ProcReadUndoState"},
    {26, "ProfileDragUndoState"}, {23, "SelectionUndoState"},  {25, "SolidReplaceUndoState"},
    {24, "SolidSwapUndoState"},  {14, "StockUndoState"},       {20, "SyncUndoState"},
    {4, "ToolMoveUndoState"},    {3, "ToolNewDelUndoState"},   {18, "UTEditUndoState"},
    {17, "WGModCSNewUndoState"}, {10, "WGModifyUndoState"},    {9, "WGNewDelUndoState"},
    {27, "OpModCopyUndoState"},  {30, "CustomDataUndo"},       {28, "SwapSolidIdUndoState"},
};

// Until the undo manager brings the state classes, each factory makes an empty state that
// carries its kind and class name.
template <int32_t Kind>
std::unique_ptr<UndoState> MakeEmpty() {
  return std::make_unique<UndoState>(Kind, UndoStateClassName(Kind));
}

template <size_t... I>
void RegisterAll(std::index_sequence<I...>) {
  (UndoStateFactoryRegistry::Register(kUndoClasses[I].kind, &MakeEmpty<kUndoClasses[I].kind>), ...);
}

}  // namespace

namespace UndoStateFactoryRegistry {

bool Register(int32_t kind, UndoStateFactory factory) {
  if (!factory) return false;
  Factories()[kind] = factory;
  return true;
}

void Remove(int32_t kind) { Factories().erase(kind); }

bool HasFactory(int32_t kind) { return Factories().count(kind) != 0; }

std::unique_ptr<UndoState> Create(int32_t kind) {
  const auto it = Factories().find(kind);
  return it == Factories().end() ? nullptr : it->second();
}

}  // namespace UndoStateFactoryRegistry

const char* UndoStateClassName(int32_t kind) {
  for (const KindClass& k : kUndoClasses)
    if (k.kind == kind) return k.name;
  return nullptr;
}

bool RegisterUndoStateFactories() {
  RegisterAll(std::make_index_sequence<std::size(kUndoClasses)>{});
  return true;
}

const bool gUndoStateFactoriesRegistered = RegisterUndoStateFactories();

namespace {
UndoCommandHooks gUndoCommands;
}  // namespace

void SetUndoCommandHooks(const UndoCommandHooks& hooks) { gUndoCommands = hooks; }
void PushUndoState(int32_t kind) {
  if (gUndoCommands.pushUndoState) gUndoCommands.pushUndoState(kind);
}
void BeginMultipleUndo() {
  if (gUndoCommands.beginMultipleUndo) gUndoCommands.beginMultipleUndo();
}
void EndMultipleUndo() {
  if (gUndoCommands.endMultipleUndo) gUndoCommands.endMultipleUndo();
}

namespace {
void (*gUndoCommitHook)(int32_t) = nullptr;
}  // namespace

void CommitUndoStates(int32_t argument) {
  if (gUndoCommitHook) gUndoCommitHook(argument);
}

void SetUndoCommitHook(void (*hook)(int32_t argument)) { gUndoCommitHook = hook; }
