/*
 * Maps undo kinds to the factories that build their states, and fills that map while static
 * objects are initialised. It also implements the parts of the state base class that store
 * attribute edits, and the push and group calls used by editing code. Those calls go to the undo
 * manager unless a replacement hook is set.
 */
#include "document/undo_registry.h"

#include "document/undo/geo_undo_states.h"
#include "document/undo/list_undo_states.h"
#include "document/undo/solid_undo_states.h"
#include "document/undo/undo_manager.h"

#include <map>

namespace {

// Constructed on first use, so registrations from any object file's initialisation find it.
std::map<int32_t, UndoStateFactory>& Factories() {
  static std::map<int32_t, UndoStateFactory> factories;
  return factories;
}

// Names only: an entry here does not mean the kind has a factory, which HasFactory answers.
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
  // Looked up with find, since operator[] would insert a null factory for an unknown kind and
  // HasFactory would then report it.
  const auto it = Factories().find(kind);
  return it == Factories().end() ? nullptr : it->second();
}

}  // namespace UndoStateFactoryRegistry

const char* UndoStateClassName(int32_t kind) {
  for (const KindClass& k : kUndoClasses)
    if (k.kind == kind) return k.name;
  return nullptr;
}

void UndoState::WriteKind(std::vector<uint8_t>& out) const {
  const uint32_t k = uint32_t(Kind());
  // Lowest byte first: kind 30 is appended as 30, 0, 0, 0.
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(k >> (8 * i)));
}

void UndoState::AddAttributeEdit(const UndoAttributeEdit& edit) {
  // Allocated with the first edit, so AttributeEdits stays null for a step without edits and
  // ReplayEdits skips it.
  if (!edits_) edits_ = std::make_unique<std::vector<UndoAttributeEdit>>();
  edits_->push_back(edit);
}

int32_t UndoState::AttributeEditBytes() const {
  // Counts capacity rather than size: 3 edits in a list with room for 4 count as 4 * 24 = 96
  // bytes.
  return edits_ ? int32_t(edits_->capacity()) * kUndoAttributeEditBytes : 0;
}

bool RegisterUndoStateFactories() {
  // Stock is registered by the machine area, the tool groups by the tools area.
  RegisterDocumentUndoStates();
  RegisterGeometryUndoStates();
  RegisterSolidUndoStates();
  return true;
}

// Initialising this constant is what runs the registration, so its value matters less than its
// side effect.
const bool gUndoStateFactoriesRegistered = RegisterUndoStateFactories();

namespace {
UndoCommandHooks gUndoCommands;
}  // namespace

// Replaces all three hooks together. Each is tested separately when called, so one left null still
// reaches the manager, and a default-constructed struct restores the manager for all.
void SetUndoCommandHooks(const UndoCommandHooks& hooks) { gUndoCommands = hooks; }
void PushUndoState(int32_t kind) {
  if (gUndoCommands.pushUndoState)
    gUndoCommands.pushUndoState(kind);
  else
    RecordUndoStep(kind);
}
void BeginMultipleUndo() {
  if (gUndoCommands.beginMultipleUndo)
    gUndoCommands.beginMultipleUndo();
  else
    OpenUndoGroup();
}
void EndMultipleUndo() {
  if (gUndoCommands.endMultipleUndo)
    gUndoCommands.endMultipleUndo();
  else
    CloseUndoGroup();
}

