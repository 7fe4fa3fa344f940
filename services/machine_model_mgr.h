#pragma once
// The machine model manager module: an outside shared object, "MachineModelMgr.so" in the
// program folder, that custom machine simulations provide. It is loaded, and its entry points
// looked up, before start-up runs; a missing module is not an error: the holder stays empty and
// every entry point counts as absent, which each user tests for.
#include <cstdint>

// The entry points, by their exported names. Their signatures belong to their callers.
enum class MachineModelEntry : int32_t {
  LoadQSX,
  UnloadQSX,
  CreateQSXStateData,
  CopyQSXStateData,
  DisposeQSXStateData,
  OnProgItrReset,
  OverrideInitialAxisSet,
  OverrideAxisSet,
  SetInitialInterpNodes,
  SetInterpNodes,
  SetInterpAxes,
  ForceDeduceInterpAxes,
  MoveToParkLoc,
  MakeToolPosChangeAxisMoves,
  ShowUtilDlog,
  CloseUtilDlog,
  ProcessInCustomQSX,
  InitForQSXReflection,
  CheckMDDMatch,  // also found as "CheckMTKMatch"
  kCount,
};
inline constexpr int32_t kMachineModelEntryCount = static_cast<int32_t>(MachineModelEntry::kCount);
extern const char* const kMachineModelEntryNames[kMachineModelEntryCount];
// The other exported name of the machine-match entry, looked up when "CheckMDDMatch" is absent.
inline constexpr char kMachineModelMatchAltName[] = "CheckMTKMatch";
inline constexpr char kMachineModelModule[] = "MachineModelMgr.so";

class MachineModelMgrHolder {
 public:
  MachineModelMgrHolder() = default;
  ~MachineModelMgrHolder();  // frees the module
  MachineModelMgrHolder(const MachineModelMgrHolder&) = delete;
  MachineModelMgrHolder& operator=(const MachineModelMgrHolder&) = delete;

  // Loads the module at path (once: a holder that holds a module keeps it) and looks up every
  // entry point. False, the holder empty, when the module cannot be loaded.
  bool Load(const char* path);
  void Unload();
  bool IsLoaded() const { return module_ != nullptr; }
  // The entry point's address; null when absent or the module is not loaded.
  void* Entry(MachineModelEntry entry) const;
  bool HasEntry(MachineModelEntry entry) const { return Entry(entry) != nullptr; }

 private:
  void* module_ = nullptr;
  void* entries_[kMachineModelEntryCount] = {};
};

// The process-wide holder. LoadMachineModelMgr loads the program folder's module into it the
// first time it is called (the process entry calls it before anything else runs) and answers
// whether the module is there.
MachineModelMgrHolder& GetMachineModelMgr();
bool LoadMachineModelMgr();
