#pragma once
// The bridge to the machine-simulation module (MachineModelMgrHolder): one call per entry point
// of the module, with the answer the program relies on when the module or the entry is absent,
// so that every caller can call unconditionally and fall back to its own behaviour.
//
// The module's C interface (the entries' signatures, all optional; booleans are int32_t, non-zero
// true):
//   int32_t LoadQSX(const char* modelPath)              0 loaded, -2 and others failures
//   void    UnloadQSX(void)
//   void    CreateQSXStateData(void** state)
//   void    CopyQSXStateData(void** dst, void** src)   *dst holds the source pointer on entry
//   void    DisposeQSXStateData(void** state)
//   void    OnProgItrReset(ProgItr* itr)
//   int32_t OverrideInitialAxisSet(int32_t flow, ProgItr*, void* state, char axisSet[256])
//   int32_t OverrideAxisSet(int32_t op, ProgItr*, void* state, char axisSet[256])
//   int32_t SetInterpNodes(int32_t op, ProgItr*, void* state, int32_t* tg, int32_t* wp)
//   int32_t SetInterpAxes(int32_t op, ProgItr*, void* state, int32_t* count, char names[5][32])
//   int32_t ForceDeduceInterpAxes(int32_t op, ProgItr*, void* state)
//   int32_t MoveToParkLoc(const char* park, const char* axisSet, int32_t flow, ProgItr*, void* state,
//                         PathBuffer* path)
//   int32_t MakeToolPosChangeAxisMoves(int32_t tool, int32_t flow, ProgItr*, PathBuffer* path)
//   void    ShowUtilDlog(int32_t process, int32_t inchPart)
//   void    CloseUtilDlog(int32_t window)
//   int32_t CheckMTKMatch(const char* machineKey)      1: the loaded model serves the machine
//   void    InitForQSXReflection(int32_t flag)
// "SetInitialInterpNodes" and "ProcessInCustomQSX" are looked up but never called.
#include <cstddef>
#include <cstdint>
#include <string>

class ProgItr;
class PathBuffer;

namespace QSX {

inline constexpr size_t kAxisSetTextSize = 256;
inline constexpr int32_t kInterpAxisNames = 5;
inline constexpr size_t kInterpAxisNameSize = 32;
inline constexpr int32_t kUtilDialogWindow = 208;

// True when the module is loaded.
bool ModuleLoaded();

// Forwarding calls. Absent entry: -1 for the first seven, 0 (or false) for the others.
int32_t LoadQSX(const char* modelPath);
int32_t UnloadQSX();
int32_t CreateQSXStateData(void** state);
int32_t CopyQSXStateData(void** dst, void** src);
int32_t DisposeQSXStateData(void** state);  // the state pointer is cleared afterwards
int32_t OnProgItrReset(ProgItr* itr);
int32_t CheckMTKMatch(const char* machineKey);

// True when the module filled the buffer with the axis set (always zero-terminated here).
bool OverrideInitialAxisSet(int32_t flow, ProgItr* itr, void* state, char (&axisSet)[kAxisSetTextSize]);
bool OverrideAxisSet(int16_t op, ProgItr* itr, void* state, char (&axisSet)[kAxisSetTextSize]);
// True when the module set the turret group and the work piece (left alone otherwise).
bool SetInterpNodes(int16_t op, ProgItr* itr, void* state, int32_t& tg, int32_t& wp);
// True with count the number of names (clamped to 0..5, names zero-terminated); count 0 when false.
bool SetInterpAxes(int16_t op, ProgItr* itr, void* state, int32_t& count,
                   char (&names)[kInterpAxisNames][kInterpAxisNameSize]);
bool ForceDeduceInterpAxes(int16_t op, ProgItr* itr, void* state);
// True when the module wrote the park moves into path; false: the program builds them.
bool MoveToParkLoc(const char* parkLoc, const char* axisSet, int32_t flow, ProgItr* itr, void* state,
                   PathBuffer* path);
// True when the module wrote the tool-position change moves into path.
bool MakeToolPosChangeAxisMoves(int16_t tool, int32_t flow, ProgItr* itr, PathBuffer* path);
int32_t ShowUtilDlog(int16_t process, bool inchPart);
int32_t CloseUtilDlog(int32_t window = kUtilDialogWindow);
int32_t InitForQSXReflection(int32_t flag);

// The model last loaded successfully; empty when none.
const std::string& ModelPath();
// A machine change: unloads the model in place, loads path (empty text when the machine names
// none) and tells the module (InitForQSXReflection 1). Returns the LoadQSX answer (-1 without the
// module); the model path is path on 0 and empty otherwise.
int32_t LoadModel(const char* path);
// Unloads the model (part closed, shutdown) and clears the model path.
void UnloadModel();

// The file version of the loaded model as "major.minor.build.revision" in out: -1 without the
// module (out empty); otherwise out starts as "N.A." and the answer is 0 with the version, -1
// when no model is loaded or its file carries no version.
int32_t GetQSXModelVersion(char* out, size_t outSize);

// The module's state of one program iterator: created at the reset, copied with the iterator,
// disposed with it. Without the module it stays null.
class SimState {
 public:
  SimState() = default;
  SimState(const SimState& o);
  SimState& operator=(const SimState& o);
  SimState(SimState&& o) noexcept : state_(o.state_) { o.state_ = nullptr; }
  SimState& operator=(SimState&& o) noexcept;
  ~SimState() { Dispose(); }

  // The iterator's reset: OnProgItrReset, then a new state (the old one disposed first).
  void Reset(ProgItr* itr);
  void Dispose();
  void* get() const { return state_; }

 private:
  void* state_ = nullptr;
};

}  // namespace QSX
