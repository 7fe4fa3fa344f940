#pragma once
// Undo states by kind: one factory per kind makes an empty state of that kind's class. The
// program's factories are registered before the process entry (kinds 1, 2 and 29 have none).
#include <cstdint>
#include <memory>
#include <vector>

// One change of a solid's attribute made by the plug-in API after its step was recorded; it is
// replayed with that step.
struct UndoAttributeEdit {
  int32_t action = 0;       // 0 the attribute was created, 1 it was deleted
  int32_t entityClass = 0;  // 1 edge, 0 face
  int32_t value = 0;
  int64_t entityTag = 0;
  int32_t solid = 0;
};
constexpr int32_t kUndoAttributeEditBytes = 24;  // what one reserved edit counts in a budget

// A plug-in's capture and restore of its own data (event, byte count, bytes, user data).
using CustomUndoCallback = void (*)(int32_t event, int64_t* size, void* data, void* userData);

// What one undoable action is about to change. The manager lets a new state capture, keeps it
// in the history and swaps it to undo and again to redo: each swap exchanges what the state
// holds with the live document, so the same call serves both directions.
class UndoState {
 public:
  UndoState(int32_t kind, const char* className) : kind_(kind), className_(className) {}
  virtual ~UndoState() = default;
  UndoState(const UndoState&) = delete;
  UndoState& operator=(const UndoState&) = delete;
  int32_t kind() const { return kind_; }
  const char* className() const { return className_; }

  virtual int32_t Kind() const { return kind_; }
  virtual void Capture() {}
  virtual void Swap() {}
  // Appends the kind as 4 little-endian bytes (nothing in the program reads them back).
  virtual void WriteKind(std::vector<uint8_t>& out) const;
  // Removed from the redo side: its action was undone and will never come back.
  virtual void DiscardAbandoned() {}
  // Removed from the front, or the history cleared: its action is now permanent.
  virtual void DiscardExpired() {}
  // Bytes counted against the undo memory budget.
  virtual int32_t MemorySize() const { return 0; }
  virtual void AfterReplay(bool /*undone*/) {}
  // Appends the operation data slots an operation list held by the state refers to.
  virtual void CollectOpSlots(std::vector<int16_t>& /*slots*/) const {}
  // Appends the solid tables the state holds (each in the solid table's captured form), so
  // that the purge of dormant solids keeps every body an undo or redo can bring back.
  virtual void CollectSolidTables(std::vector<const std::vector<uint8_t>*>& /*tables*/) const {}

  void AddAttributeEdit(const UndoAttributeEdit& edit);
  const std::vector<UndoAttributeEdit>* AttributeEdits() const { return edits_.get(); }
  // 24 bytes per edit the list has room for; 0 without a list.
  int32_t AttributeEditBytes() const;
  void SetCustomCallback(CustomUndoCallback callback, void* userData) {
    callback_ = callback;
    userData_ = userData;
  }

 protected:
  CustomUndoCallback callback_ = nullptr;
  void* userData_ = nullptr;

 private:
  int32_t kind_;
  const char* className_;
  std::unique_ptr<std::vector<UndoAttributeEdit>> edits_;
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

// Registers the factories of the states this area owns (operation and process lists, custom
// data; always true); run once before the process entry and remembered in
// gUndoStateFactoriesRegistered. The tool states are registered by the tools area.
bool RegisterUndoStateFactories();
extern const bool gUndoStateFactoriesRegistered;
// The class name of an undo kind's state, null for a kind without a class.
const char* UndoStateClassName(int32_t kind);

// Recording undo steps goes to the undo manager (document/undo/undo_manager.h). A test of a
// caller may put its own recorder in place of the manager through these hooks.
struct UndoCommandHooks {
  void (*pushUndoState)(int32_t kind) = nullptr;
  void (*beginMultipleUndo)() = nullptr;
  void (*endMultipleUndo)() = nullptr;
};
void SetUndoCommandHooks(const UndoCommandHooks& hooks);
void PushUndoState(int32_t kind);
void BeginMultipleUndo();
void EndMultipleUndo();
