#pragma once
// The transform windows: the duplicate-and-transform palette (window 31) and the parameter
// windows of force depth (32), mirror (33), rotate (34), scale (35) and translate (36). A
// parameter window opens from the geometry menu with its own Do-it button and all-workgroups
// check (menu mode) or beside the palette without them (palette mode). Each window keeps its
// values as the defaults of its window number ('EngV' for inch parts, 'MetV' for metric ones;
// the palette's 'EngV' only), shown and stored through the dialog defaults registry.
#include <cstdint>

#include "solids/transforms/transform_records.h"
#include "toolkit/dlog/cdlog.h"

constexpr int16_t kDupAndPaletteWindow = 31;
constexpr int16_t kDupAndPaletteDialog = 15;

// Palette items.
enum : int16_t {
  kDupAndDoIt = 1,
  kDupAndCopies = 2,
  kDupAndForceDepth = 3,
  kDupAndMirror = 4,
  kDupAndRotate = 5,
  kDupAndScale = 6,
  kDupAndTranslate = 7,
  kDupAndCopiesRow = 8,
  kDupAndCopiesFrame = 9,
  kDupAndAllWorkgroups = 10,
  kDupAndAbsTranslate = 11,
  kDupAndAbsRotate = 12,
};

// The dialog resource of a parameter window (14, 16 to 19), 0 for another number.
int16_t TransformDialogOf(int16_t window);
// The item of the window's all-workgroups check (5, 14, 16, 13, 14), 0 for another number.
int16_t AllWorkgroupsItemOf(int16_t window);

class CTransformWindow : public CDlog {
 public:
  CTransformWindow(int16_t kind, bool menuMode, bool allWorkgroups);
  ~CTransformWindow() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t Kind() const { return kind_; }
  bool MenuMode() const { return menuMode_; }

 private:
  int16_t kind_;
  bool menuMode_;
};

class CDupAndPalette : public CDlog {
 public:
  explicit CDupAndPalette(bool allWorkgroups);
  ~CDupAndPalette() override;
  void ItemHit(int16_t item, EventRecord& event) override;
};

// The registry entries of windows 31 to 36 and the transform windows' place in the program.
void InstallTransformWindows();

// The open window objects (null when closed).
CDupAndPalette* OpenDupAndPaletteObject();
CTransformWindow* OpenTransformWindowObject(int16_t window);
// Closes one of the windows 31 to 36 (its values are kept as it closes).
void CloseTransformWindow(int16_t window);

void OpenDupAndPalette(bool allWorkgroups);
void HandleDupAndItem(int16_t item, bool replace);

void OpenForceDepthWindow(bool menuMode, bool allWorkgroups);
void OpenMirrorWindow(bool menuMode, bool allWorkgroups);
void OpenRotateWindow(bool menuMode, bool allWorkgroups);
void OpenScaleWindow(bool menuMode, bool allWorkgroups);
void OpenTranslateWindow(bool menuMode, bool allWorkgroups);
// The opener of a kind (32 to 36).
void OpenTransformWindow(int16_t kind, bool menuMode, bool allWorkgroups);

// The item handlers: item 1 runs the step (true when it completed, false when stopped); other
// items answer true. The record is read only in a copy run; otherwise it comes from the
// window's defaults, stored from its items first, and the step is one undo step of its own.
bool HandleForceDepthItem(int16_t item, bool copyRun, const uint8_t* record);
bool HandleMirrorItem(int16_t item, bool copyRun, bool replace, const uint8_t* record);
bool HandleRotateItem(int16_t item, bool copyRun, bool replace, const uint8_t* record);
bool HandleScaleItem(int16_t item, bool copyRun, bool replace, const uint8_t* record);
bool HandleTranslateItem(int16_t item, bool copyRun, bool replace, const uint8_t* record);
bool HandleTransformItem(int16_t kind, int16_t item, bool copyRun, bool replace, const uint8_t* record);

// The window's left edge 16 pixels right of the palette's right edge, their tops level (the
// windows' whole frames, in global coordinates).
void PlaceBesidePalette(WindowPtr palette, WindowPtr window);

// A kind's parameter record as its window's defaults hold it (the record's defaults where
// nothing is stored, and past the end of a shorter stored record); false for a kind without one.
bool ReadTransformRecord(int16_t kind, uint8_t* out, size_t size);
