#pragma once
// Utility tools: commands attached to one position (feature index, parameter) of an operation's
// toolpath — feed, spindle speed, tool-length offset number, text, compensation on or off, dwell,
// program stop, tool sub-position, angle minimum — kept per operation in a set, and the table of
// sets by operation number (0 to 16,000). The sets own their tools.
#include <cstdint>
#include <string>

#include "tools/utility/ctool.h"

inline constexpr int16_t kUToolWindow = 171;  // the utility markers window
// The window of a set shown nowhere (the window table's "no window" number).
inline constexpr int16_t kUToolNoWindow = 374;
inline constexpr int16_t kMaxUToolOp = 16000;

enum UToolKind : int32_t {
  kUFeedRate = 0,
  kUSpindleSpeed = 1,
  kUTlOffsetNum = 2,
  kUText = 3,
  kUCRC = 4,
  kUDwell = 5,
  kUProgramStop = 6,
  kUTlSubPos = 7,
  kUAngleMin = 8,
  kUBare = 9,
};

// The stored record of one tool (34 bytes, little-endian): operation (int16 at 0), kind (int32 at
// 2), origin index (6), feature index (10), parameter (double at 14), value area by kind (22..33).
inline constexpr int32_t kUToolRecordSize = 34;

class UTool : public CTool {
 public:
  // toolKind: the interaction tool's kind (cursor 200 + toolKind, pictures 7000 + toolKind);
  // kind: the utility tool kind.
  UTool(uint16_t toolKind, int32_t kind, int32_t imageSlot, int32_t maskSlot)
      : CTool(toolKind, imageSlot, maskSlot), kind_(kind) {}
  int32_t kind() const { return kind_; }
  // Slot 0: the point of the operation's toolpath the tool sits on, in the world CS.
  TPt3d GetPosition(TPt3d* out) const override;
  int32_t origin() const { return origin_; }
  int32_t featureIndex() const { return feature_; }
  double parameter() const { return parameter_; }
  int16_t op() const { return op_; }
  void SetOrigin(int32_t v) { origin_ = v; }
  void SetPosition(int32_t feature, double parameter) {
    feature_ = feature;
    parameter_ = parameter;
  }
  void SetOp(int16_t op) { op_ = op; }

  // Slot 3 (clone) is the kind's own.
  CTool* Clone() const override = 0;
  UTool* CloneUTool() const { return static_cast<UTool*>(Clone()); }
  // Slot 5: writes the record (operation bytes left zero); a text tool appends its text to pool.
  void Write(uint8_t* record, Handle pool) const;
  // Slot 6: reads kind, origin, position and the value area; a text tool takes its text from pool.
  void Read(const uint8_t* record, Handle pool);

 protected:
  virtual void WriteValue(uint8_t* record, Handle pool) const = 0;
  virtual void ReadValue(const uint8_t* record, Handle pool) = 0;

 private:
  int32_t kind_;
  int32_t origin_ = -1;
  int32_t feature_ = -1;
  double parameter_ = -1.0;
  int16_t op_ = 0;
};

class UFeedRate final : public UTool {
 public:
  UFeedRate() : UTool(17, kUFeedRate, 89, 90) {}
  CTool* Clone() const override { return new UFeedRate(*this); }
  int32_t mode = 0;  // 0 value, 1 entry feed, 2 feed, 3 value of the second kind
  double value = 0;

 protected:
  void WriteValue(uint8_t* r, Handle) const override;
  void ReadValue(const uint8_t* r, Handle) override;
};

class USpindleSpeed final : public UTool {
 public:
  USpindleSpeed() : UTool(18, kUSpindleSpeed, 92, 93) {}
  CTool* Clone() const override { return new USpindleSpeed(*this); }
  double speed = 0;
  uint8_t reverse = 0;  // against the operation's own spindle direction

 protected:
  void WriteValue(uint8_t* r, Handle) const override;
  void ReadValue(const uint8_t* r, Handle) override;
};

class UTlOffsetNum final : public UTool {
 public:
  UTlOffsetNum() : UTool(19, kUTlOffsetNum, 95, 96) {}
  CTool* Clone() const override { return new UTlOffsetNum(*this); }
  int32_t number = 0;  // -15000: the operation's offset; -15001: its tool's secondary offset

 protected:
  void WriteValue(uint8_t* r, Handle) const override;
  void ReadValue(const uint8_t* r, Handle) override;
};

class UText final : public UTool {
 public:
  UText() : UTool(20, kUText, 98, 99) {}
  CTool* Clone() const override { return new UText(*this); }
  std::string text;

 protected:
  void WriteValue(uint8_t* r, Handle pool) const override;
  void ReadValue(const uint8_t* r, Handle pool) override;
};

class UCRC final : public UTool {
 public:
  UCRC() : UTool(21, kUCRC, 101, 102) {}
  CTool* Clone() const override { return new UCRC(*this); }
  int32_t mode = 0;  // 0 off, 1 the operation's side, 2 the opposite side

 protected:
  void WriteValue(uint8_t* r, Handle) const override;
  void ReadValue(const uint8_t* r, Handle) override;
};

class UDwell final : public UTool {
 public:
  UDwell() : UTool(22, kUDwell, 104, 105) {}
  CTool* Clone() const override { return new UDwell(*this); }
  double value = 0;
  uint8_t flag = 0;

 protected:
  void WriteValue(uint8_t* r, Handle) const override;
  void ReadValue(const uint8_t* r, Handle) override;
};

class UProgramStop final : public UTool {
 public:
  UProgramStop() : UTool(23, kUProgramStop, 107, 108) {}
  CTool* Clone() const override { return new UProgramStop(*this); }
  uint8_t flag = 0;

 protected:
  void WriteValue(uint8_t* r, Handle) const override;
  void ReadValue(const uint8_t* r, Handle) override;
};

class UTlSubPos final : public UTool {
 public:
  UTlSubPos() : UTool(24, kUTlSubPos, 110, 111) {}
  CTool* Clone() const override { return new UTlSubPos(*this); }
  double value = 0;

 protected:
  void WriteValue(uint8_t* r, Handle) const override;
  void ReadValue(const uint8_t* r, Handle) override;
};

class UAngleMin final : public UTool {
 public:
  UAngleMin() : UTool(25, kUAngleMin, 113, 114) {}
  CTool* Clone() const override { return new UAngleMin(*this); }
  int32_t value = 0;

 protected:
  void WriteValue(uint8_t* r, Handle) const override;
  void ReadValue(const uint8_t* r, Handle) override;
};

// UToolLess: feature index, then parameter, then (both origins 0 or more) origin index.
bool UToolLess(const UTool& a, const UTool& b);

class UtilToolSet : public CToolSet {
 public:
  explicit UtilToolSet(int16_t op, int16_t window = kUToolWindow) : CToolSet(window), op_(op) {}
  UtilToolSet(const UtilToolSet& other) = default;  // clones every tool

  int16_t op() const { return op_; }
  UTool* At(int32_t i) const { return static_cast<UTool*>(GetTool(i)); }
  uint8_t needsCheck() const { return needsCheck_; }
  void SetNeedsCheck(uint8_t on) { needsCheck_ = on; }

  void DeleteTool(int32_t index) override;
  // Slot 0, the drop of tool `index` at a screen point of the geometry window
  // (tools/utility/utool_place.cpp): false when the window check refuses the point; otherwise
  // true, with *refused set when no position of the operation's toolpath lies under the point
  // (nothing changed). noUndo: the caller recorded the undo step already.
  bool AcceptDrop(Point pt, int32_t index, bool* refused, bool noUndo) override;
  // The old current tool shows its plain icon again, the new one its selected icon (slot 91 + 3k
  // for kind k), drawn by the base.
  void Select(int32_t index) override;
  // Steps to the next (or previous) placed tool, wrapping round; tools not placed are passed.
  void SelectNext(bool forward) override;
  void SortUTools();
  void RefreshFeedValues();
  void PrepareUTools();
  int32_t FindUToolAt(int32_t feature, double parameter, int32_t origin) const;
  int32_t FirstUToolAtFeature(int32_t feature) const;
  int32_t CountUToolsOfKind(int32_t kind) const;
  void DropToolsBeyondPath();
  // Stamps the set and every tool with op.
  void Stamp(int16_t op);

 private:
  int16_t op_;
  uint8_t needsCheck_ = 0;
};

// ---- Creation and the table ---------------------------------------------------------------------
UTool* MakeFeedRateUTool(int32_t mode, double value);
UTool* MakeUTool(int32_t kind, int32_t mode, int16_t op, int32_t feature, double parameter,
                 double value, int32_t integer, const char* text);
int32_t AddOpUTool(int16_t op, int32_t kind, int32_t mode, int32_t feature, double parameter,
                   double value, int32_t integer, const char* text);
UtilToolSet* GetToolSetByIndex(int16_t op);
bool HasOpUTools(int16_t op);
void SetOpUToolSet(int16_t op, UtilToolSet* set);  // the table takes the set
int32_t CountAllUTools();
// Start-up: every entry of the table empty.
void InitUToolTable();
void SetUToolSetOp(UtilToolSet* set, int16_t op);
void DeleteAllUTools();
void MarkOpUToolsForCheck(int16_t op, bool flag);
bool OpUToolsNeedCheck(int16_t op);
bool OpAllowsUTools(int16_t op);
void InitSelectedOpUTools();
void UpdateOpUTools(int16_t op);
int32_t GetUAngleMinAt(int16_t op, int32_t feature, double parameter);
int16_t GetUToolPicture(int32_t kind, bool selected);
// Whether the utility markers window is open (made tools are then shown placed). Empty: no.
void SetUToolWindowOpenQuery(bool (*query)());
// Where a tool sits, for a test that gives its tools their points. Empty: the point of the
// operation's toolpath (UToolPointOnToolpath, tools/utility/utool_place.h); false: the origin.
void SetUToolPositionSource(bool (*source)(const UTool& tool, TPt3d* out));
// The utility markers dialog's part: taking an operation's tools when the dialog is open
// (UTools::InitOpUTools), hearing of a set before it is deleted, so that it never works on a set
// that is gone, and showing the values of the tool a set selects while the dialog is open for
// the set's operation (index -1: its defaults). Empty: nothing is initialised, told or shown.
struct UToolDialogHooks {
  void (*initOpUTools)(int16_t op) = nullptr;
  void (*setDeleted)(const UtilToolSet* set) = nullptr;
  void (*showSelected)(const UtilToolSet& set, int32_t index) = nullptr;
};
void SetUToolDialogHooks(const UToolDialogHooks& hooks);

// The tools area's bodies of the operation table's utility-tool calls (document/op_utools.h).
namespace UTools {
void MoveOpUTools(int16_t from, int16_t to);
void DeleteOpUTools(int16_t op);
void CopyOpUTools(int16_t from, int16_t to);
void SyncOpUToolSet(int16_t op);
void ResetOpUTools(int16_t op, bool keep);
void UpdateSelectedOpUTools();
void InitOpUTools(int16_t op);
void CheckOpUTools(int16_t op);
}  // namespace UTools
// Fills the operation table's hooks with the bodies above and the undo snapshot of utility_io.
void InstallUToolServices();

// ---- Change callbacks ---------------------------------------------------------------------------
using UToolChangeProc = void (*)(int32_t slot, int16_t op);
void AddUToolChangeCallBack(int32_t slot, UToolChangeProc proc);
void RemoveUToolChangeCallBack(int32_t slot, UToolChangeProc proc);
void NotifyUToolChange(int32_t slot, int16_t op);
void ClearUToolChangeCallBacks();

// ---- Plug-in support ----------------------------------------------------------------------------
int32_t GetUtilToolInfo(int32_t i, int16_t op, int32_t* kind, int32_t* mode, int32_t* feature,
                        double* parameter, double* value, int32_t* integer, char* text256);
int32_t GetUtilToolListInfo(int16_t op, int32_t* kinds, int32_t* modes, int32_t* features,
                            double* parameters, double* values, int32_t* integers, char* texts);
int32_t SetUtilToolListInfo(int16_t op, int32_t count, const int32_t* kinds, const int32_t* modes,
                            const int32_t* features, const double* parameters,
                            const double* values, const int32_t* integers, const char* texts);
