#pragma once
// Operations of the shell that keep particular windows in step with the part: the material
// editor (window 46), the CS palette (122) with the CS creation dialogs, the CAD palette's
// CS-dependent pictures, the chamfer/fillet (45), shrinkage (16) and transfer (43) windows. Each
// works on its window's items and does nothing while that window is not open.
#include <cstdint>
#include <string>

// ---- Material editor (window 46) ----------------------------------------------------------------
constexpr int16_t kMatEditWindow = 46;

// The fields of a material entry's text, which stand at fixed character offsets: 0 and 12 the two
// texts, 22 the type, 25, 36, 43 and 48 the four numbers (inch units), 33 the second pop-up's
// entry. A field that starts past the entry's end reads as empty (its number 0) and `truncated`
// says so; nothing is read beyond the text.
struct MatEntryFields {
  std::string first, second;
  int32_t type = 0;       // pop-up 7 shows type + 1
  int32_t popUp15 = 0;
  double numbers[4] = {};  // items 18, 21, 24, 27
  bool truncated = false;
};
MatEntryFields ReadMatEntryFields(const char* entry);

// Items 1 and 4 and the titles of 31 and 32 the two names; the entry's fields into items 9, 12, 18,
// 21, 24, 27, 7 and 15 (numbers multiplied by 25.4, 25.4, 0.3048 and 25.4 in a metric part); item
// 33 the further text; then UpdateMatEditItems and SetMatEditSpeedLabels for the entry's type. An
// entry cut short is logged by its text.
void FillMatEditItems(const char* name1, const char* name2, const char* entry, const char* further,
                      int16_t mode);
// Which items show and which are enabled for a material type in an editor mode (0, 1 or 2).
void UpdateMatEditItems(int32_t type, int16_t mode);
void SetMatEditSpeedLabels(int32_t type);
// The two speed labels of string list 5 (buffers of 256).
void GetMaterialSpeedLabels(int32_t type, char* first, char* second);
void SelectMatEditField(int16_t mode);

// ---- Material window (window 23) ----------------------------------------------------------------
constexpr int16_t kMaterialWindowNumber = 23;

// What the material window's enabling reads of the layers above; an empty hook answers no (the
// database's callback 4 then lets the items follow the process windows; no custom answer).
struct MaterialWindowHooks {
  int32_t (*databaseCallback4)() = nullptr;  // 0: the items are left as they are; unset: 1
  // The current process's custom-operation answer to event 35: true and *answer when given.
  bool (*customProcessAnswer)(int32_t* answer) = nullptr;
  bool (*lathePart)() = nullptr;
  bool (*liveTooling)() = nullptr;
  bool (*contourModuleHasProcess)() = nullptr;  // the lathe contour module has the process open
  double (*processParameter93)() = nullptr;
  bool (*readSelection)(int32_t* materialType) = nullptr;  // ReadMaterialSelection
  void (*setSpeedLabels)(int32_t materialType) = nullptr;
};
void SetMaterialWindowHooks(const MaterialWindowHooks& hooks);
const MaterialWindowHooks& GetMaterialWindowHooks();

// Items 3, 4, 19, 13, 16, 14 and 17 follow on; 28, 29 and 31 also need LatheSpeedsAllowed. On,
// the window's selected material sets the speed labels.
void EnableMaterialItems(bool on);
// On while a process dialog that takes material speeds is open (or as the current process's
// custom operation answers); nothing when the database's callback 4 answers 0.
void UpdateMaterialItems();
// A lathe part whose open lathe process window is the contour module with parameter 93 at 0, or
// the roughing window 69 with its item 49 off.
bool LatheSpeedsAllowed();

// ---- CS palette, CAD palette pictures --------------------------------------------------------------
constexpr int16_t kCSPaletteWindow = 122;
// Items 1 to 9 of the CS palette but 5, and item 1 of the open CS creation dialogs, enabled while
// the current CS may be modified.
void RefreshCSPaletteItems();
// The name the CS tools palette's set-up and the plug-in host use for the same refresh.
inline void UpdateCSToolsItems() { RefreshCSPaletteItems(); }
// The CAD palette's CS-dependent pictures 29821 to 29829 into its items 1 to 9 on a dark grey
// face, the disabled ones dimmed; nothing when the current CS is the one of the last drawing or
// both are above 1. ForgetCADPalettePicturesCS starts over (a new palette).
void DrawCADPalettePictures(int16_t window);
void ForgetCADPalettePicturesCS();

// ---- Chamfer/fillet, shrinkage, transfer ------------------------------------------------------------
constexpr int16_t kChamferFilletWindow = 45;
constexpr int16_t kShrinkageWindow = 16;
constexpr int16_t kComWindowNumber = 43;
// Window 45 by the chamfer/fillet state 0 to 3.
void SetChamferFilletMode(int32_t state);
void UpdateShrinkageItems();
void UpdateComSendItem();

// ---- Prompt window (window 11) ---------------------------------------------------------------------
constexpr int16_t kFRIBWindow = 11;
constexpr int16_t kFRIBTextKind = 9;  // a text field; every other kind a numeric one
// One prompt pair of window 11: the text-picture switch textPictItem labelled with the text in
// the window's own font, and the field `item` beside it, a text field for kind 9, else a
// numeric field that keeps the two limits (its record's long and short extras). The picture
// flag is recorded first, window open or not: it picks the palette's pictures 3054 instead of
// 3050 for items 4, 6, 8 and 10.
void SetUpFRIBItemPair(int16_t item, int16_t textPictItem, const char* text, int16_t kind, int32_t limit1,
                       int16_t limit2, bool pictureFlag);
void HideFRIBItems(int16_t item1, int16_t item2, int16_t item3);
bool FRIBPictureFlag();

// What these read of the layers above; an empty hook answers false (nothing selected, no part
// open, no lathe part, no file name, no valid protocol).
struct ShellUpdateHooks {
  bool (*partOpen)() = nullptr;
  bool (*geometryOrSolidsSelected)() = nullptr;
  bool (*lathePart)() = nullptr;
  bool (*comFileNameSet)() = nullptr;
  bool (*validProtocol)() = nullptr;  // weHaveValidProtocol
};
void SetShellUpdateHooks(const ShellUpdateHooks& hooks);
const ShellUpdateHooks& GetShellUpdateHooks();
