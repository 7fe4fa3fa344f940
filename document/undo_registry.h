#pragma once
// Undo states by kind: one factory per kind makes an empty state of that kind's class. The
// program's factories are registered before the process entry (kinds 1, 2 and 29 have none).
#include <cstdint>
#include <memory>

class UndoState {
 public:
  UndoState(int32_t kind, const char* className) : kind_(kind), className_(className) {}
  virtual ~UndoState() = default;
  int32_t kind() const { return kind_; }
  const char* className() const { return className_; }

 private:
  int32_t kind_;
  const char* className_;
};

using UndoStateFactory = std::unique_ptr<UndoState> (*)();

namespace UndoStateFactoryRegistry {
// Keyed by kind: a second registration for a kind replaces the first. False for a null factory.
bool Register(int32_t kind, UndoStateFactory factory);
bool HasFactory(int32_t kind);
void Remove(int32_t kind);
// An empty state of the kind's class; null when the kind has no factory.
std::unique_ptr<UndoState> Create(int32_t kind);
}  // namespace UndoStateFactoryRegistry

// Registers the program's factories (always true); run once before the process entry and
// remembered in gUndoStateFactoriesRegistered.
bool RegisterUndoStateFactories();
extern const bool gUndoStateFactoriesRegistered;
// The class name of an undo kind's state, null for a kind without a class.
const char* UndoStateClassName(int32_t kind);

// Recording undo steps. The undo manager is not built yet: until it installs these hooks a
// step records nothing.
struct UndoCommandHooks {
  void (*pushUndoState)(int32_t kind) = nullptr;
  void (*beginMultipleUndo)() = nullptr;
  void (*endMultipleUndo)() = nullptr;
};
void SetUndoCommandHooks(const UndoCommandHooks& hooks);
void PushUndoState(int32_t kind);
void BeginMultipleUndo();
void EndMultipleUndo();
// Commits the pending undo states at the points the part flows fix (new, open after an
// upgrade, save, close). The undo manager is not built yet: only a committer registered here
// runs (null: nothing is committed).
void CommitUndoStates(int32_t argument);
void SetUndoCommitHook(void (*hook)(int32_t argument));
