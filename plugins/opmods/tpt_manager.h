#pragma once
// The operation-modifier manager: the registry of modifier types that plug-ins register, the
// lists of modifiers stored on operations, the processing run after an operation's toolpath is
// made, the one modifier being edited through the modifier module ("TpxManager.so", a plug-in
// of the plug-in table addressed through its getinfo entry), and the selection snapshots the
// records carry. One object for the run; main thread only, no lock.
#include "plugins/api/qv_plugin.h"
#include "plugins/opmods/op_mod_stream.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

static_assert(sizeof(OpModData) == 24 && offsetof(OpModData, size) == 8 && offsetof(OpModData, data) == 16);
static_assert(sizeof(OpModEntry) == 48 && offsetof(OpModEntry, identifier) == 4 && offsetof(OpModEntry, name) == 8 &&
              offsetof(OpModEntry, enabled) == 16 && offsetof(OpModEntry, configSize) == 20 &&
              offsetof(OpModEntry, config) == 24 && offsetof(OpModEntry, selectionSize) == 32 &&
              offsetof(OpModEntry, selection) == 40);
static_assert(sizeof(OpModAttrList) == 16 && offsetof(OpModAttrList, entries) == 8);
static_assert(sizeof(OpModTypeEntry) == 32 && offsetof(OpModTypeEntry, name) == 8 &&
              offsetof(OpModTypeEntry, text1) == 16 && offsetof(OpModTypeEntry, text2) == 24);
static_assert(sizeof(OpModTypeList) == 16 && offsetof(OpModTypeList, entries) == 8);

constexpr const char* kOpModModuleFile = "TpxManager.so";
constexpr int16_t kMaxOpNumber = 16000;

// Messages to the module.
enum : int32_t { kTptModuleHello = 4096, kTptModuleOpen = 4097, kTptModuleEditChanged = 4110 };
// Messages from the module through the host callback.
enum : int32_t { kTptHostGetList = 4105, kTptHostSetList = 4106, kTptHostBeginEdit = 4108, kTptHostEndEdit = 4109 };

struct OpModType {
  OpModCallback callback = nullptr;
  void* context = nullptr;
};

// What the manager asks of the layers above; app fills it at start-up.
struct TptManagerHooks {
  // qv_RedrawTile of kind 2: the operation's tile in the operation tile list.
  void (*redrawOpTile)(int16_t op) = nullptr;
};
void SetTptManagerHooks(const TptManagerHooks& hooks);
void RedrawOpModTile(int16_t op);

// Change codes of CompareOpModLists.
enum : int32_t { kOpModSame = 0, kOpModNone = 1, kOpModChanged = 2, kOpModLater = 3, kOpModEarlier = 4 };
// One code per record of first, from the first record of second that is identical to it or
// has its identifier and name.
std::vector<int32_t> CompareOpModLists(const std::vector<OpModRecord>& first, const std::vector<OpModRecord>& second);

// The current selection as a selection block (solid faces and edges, the geometry selection
// list, its ordered entries), and back: the selection is cleared and the block's parts applied.
std::vector<uint8_t> CaptureSelection();
void RestoreSelection(std::vector<uint8_t>& block);

// The operation is in use and the process that made it is stored with its group.
bool OpProcessExists(int16_t op);

OpModRecord RecordFromEntry(const OpModEntry& entry);
// An entry with its own copies (arrays), freed by FreeEntry.
OpModEntry EntryFromRecord(const OpModRecord& record);
void FreeEntry(OpModEntry& entry);

class TptManager {
 public:
  void AddType(const std::string& name, OpModCallback callback, void* context);
  void DeleteType(const std::string& name);
  int32_t GetTypeList(OpModTypeList* list);
  const OpModType* FindType(const std::string& name) const;
  const std::map<std::string, OpModType>& Types() const { return types_; }

  // Operations outside 1 to 16,000 hold nothing.
  std::vector<OpModRecord> ReadOpMods(int16_t op) const;
  void StoreOpMods(int16_t op, std::vector<OpModRecord> records, bool merge);
  bool OpHasModifiers(int16_t op) const;

  int32_t ProcessOp(int16_t op, int32_t firstIndex);
  // Request 0 begins editing entry for op, 1 ends the edit.
  int32_t EditModifier(int16_t op, const OpModEntry* entry, int32_t request);
  // -1 (nothing stored) when no operation has been edited.
  int32_t CommitEdit(int32_t size, const void* config);
  void NotifyOpChanged(int16_t op);
  bool UsesSelection(int16_t op);
  void RestoreProcessSelection(int16_t op);
  void NotifyRecord(const OpModRecord& record, int16_t op, int32_t message);
  // The change messages of CompareOpModLists' codes, to first's records.
  void NotifyChanges(const std::vector<OpModRecord>& first, const std::vector<int32_t>& codes, int16_t op);

  bool FindModule();
  int32_t SendModuleMsg(int32_t message, intptr_t a, intptr_t b);

  // A processing run's state.
  bool InRun() const { return runCount_ > 0; }
  int32_t ProcessedCount() const { return int32_t(processed_.size()); }
  const std::vector<std::string>& ProcessedNames() const { return processed_; }
  int32_t ProcessingIndex() const { return processingIndex_; }
  int32_t ErrorCode() const { return errorCode_; }
  void SetErrorCode(int32_t code) { errorCode_ = code; }
  bool Editing() const { return editState_ == 0; }
  int16_t EditedOp() const { return editedOp_; }

 private:
  int32_t Call(const OpModType& type, int32_t message, int16_t op, void* data) const;
  void FreeEditCopy();

  std::map<std::string, OpModType> types_;
  int32_t moduleIndex_ = -1;  // -1 not looked up, -2 absent
  int32_t editState_ = -1;    // -1 idle, 0 editing
  int16_t editedOp_ = -1;
  OpModRecord editRecord_;
  std::string editName_;
  std::vector<uint8_t> editConfig_;
  OpModData editCopy_{};
  int32_t runCount_ = 0;
  std::vector<std::string> processed_;
  int32_t processingIndex_ = 0;
  int32_t errorCode_ = 0;
};

TptManager& GetTptManager();
// Back to the state at start-up (tests; a plug-in table that was rebuilt).
void ResetTptManager();

// The callback the module receives with message 4096.
int32_t TptHostCallback(int32_t message, int32_t op, void* data);
