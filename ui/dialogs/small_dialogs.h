#pragma once
// Small dialogs of the geometry side: selecting or deselecting an entity by its label
// (CReference, window 145), the question asked when an old part's rotary milling operations are
// upgraded (CRotMillAlert, window 223) and the selection preference (CSelectionPref, window 228).
#include <cstdint>

#include "toolkit/dlog/cdlog.h"

constexpr int16_t kReferenceDialog = 217, kReferenceWindow = 145;
constexpr int16_t kRotMillDialog = 157, kRotMillWindow = 223;
constexpr int16_t kSelectionPrefDialog = 15033, kSelectionPrefWindow = 228;
constexpr int16_t kSegSplineDialog = 160, kSegSplineWindow = 26;
constexpr int16_t kScaleTpDialog = 110, kScaleTpWindow = 170;

// What the dialogs reach beyond the selection lists; each empty hook does nothing.
struct SmallDialogHooks {
  void (*refreshPaletteButtons)() = nullptr;  // UpdateAllPaletteButtons
};
void SetSmallDialogHooks(const SmallDialogHooks& hooks);

// Select (1) or deselect (0) the entity a label names ("P12", "L3", a solid "S2"): nothing for a
// label that names no existing entity; a hidden one is not selected. True when it acted.
bool SelectByReference(bool select, const char* label);

class CReference : public CDlog {
 public:
  explicit CReference(bool select);
  ~CReference() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  bool SelectMode() const { return select_; }

 private:
  bool select_;
};
bool OpenReferenceDialog(bool select);

struct RotMillChoices {
  int32_t first = 2, second = 2;
};
class CRotMillAlert : public CDlog {
 public:
  CRotMillAlert();
  ~CRotMillAlert() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;

 private:
  void UpdateEnabling();
};
// Shows the question; run modally unless the program runs silently or a script runs (then only
// shown, and the stored choices count). The caller reads them with GetRotMillChoices.
void ShowRotMillAlert();
RotMillChoices GetRotMillChoices();

class CSelectionPref : public CDlog {
 public:
  CSelectionPref();
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
};
// The open dialog selected, else a new one shown.
void OpenSelectionPref();

// Segmenting splines into lines or lines and arcs (window 26): the tolerance, lines only or lines
// and arcs, the current selection or every workgroup.
#pragma pack(push, 1)
struct SegSplineDefaults {
  double tolerance = 0.01;
  uint8_t linesOnly = 1;
  uint8_t reserved[3] = {0, 0, 0};
};
#pragma pack(pop)
static_assert(sizeof(SegSplineDefaults) == 12);

class CSegSpline : public CDlog {
 public:
  explicit CSegSpline(bool allWorkgroups);
  ~CSegSpline() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  // Item 1 enabled by the selection and the switches (called again when the selection changes).
  void UpdateOK();
};
void OpenSegSpline(bool allWorkgroups);
// While window 26 is open: its OK re-evaluated for the selection.
void RefreshSegSplineOK();

// Scaling the toolpaths of the selected operations (window 170): uniformly or per axis, by
// percentages (negative shrinks; 0 leaves an axis as it is).
#pragma pack(push, 1)
struct ScaleTpDefaults {
  int32_t mode = 1;  // 1 uniform, 2 per axis
  double uniform = 0, x = 0, y = 0, z = 0;
};
#pragma pack(pop)
static_assert(sizeof(ScaleTpDefaults) == 36);

class CScaleTp : public CDlog {
 public:
  CScaleTp();
  ~CScaleTp() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  void Refresh() override;
  int16_t StoreItem(int16_t item) override;
  int16_t LoadItem(int16_t item) override;
  const ScaleTpDefaults& Record() const { return rec_; }

 private:
  void ShowMode();
  ScaleTpDefaults rec_;
};
void OpenScaleTp();
