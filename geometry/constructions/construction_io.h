#pragma once
// What the constructions read and report outside the geometry: the palette state, the values of
// the construction palette and its dialogs, and the shape spreadsheet that drives constructions
// row by row. The windows and the spreadsheet fill these interfaces when they exist; until then
// the neutral answers hold (no value, no entity, nothing stored).
#include <cstdint>
#include <string>

#include "geometry/georef.h"
#include "platform/vecmat.h"

// ---- Palette state ----------------------------------------------------------------------------
// 0 to 39 a construction mode, 34 picking among shown candidates, 40 resting.
inline constexpr int32_t kPalettePicking = 34;
inline constexpr int32_t kPaletteResting = 40;
int32_t GetPaletteState();
void SetPaletteState(int32_t state);
// The shell keeps the palette state as its tool state: bound, both name one variable (null:
// this file's own again).
void BindPaletteState(int32_t* variable);
// Back to resting. The shell installs its reset, which also ends the palette's interaction and
// closes the construction windows (bringToFront: the palette comes to the front after); without
// it only the state goes back to resting.
void ResetPaletteState(bool bringToFront = false);
void SetPaletteResetProc(int32_t (*proc)(bool bringToFront));
// Installs the palette state as the application state the joins read (deletion is refused while
// candidates are picked) and the current CS as the CS stamped on candidate records.
void InstallConstructionQueries();

// Window numbers whose values the constructions read.
enum : int16_t {
  kWinPalette = 11,
  kWinSolutions = 15,
  kWinBoltCircle = 27,
  kWinPointGrid = 28,
  kWinFilletChamfer = 45,
  kWinRectangle = 97,
  kWinPolygon = 98,
};

// ---- Palette and dialog values ------------------------------------------------------------------
class ConstructionInputs {
 public:
  virtual ~ConstructionInputs() = default;
  virtual bool IsWindowOpen(int16_t /*window*/) { return false; }
  // The committed real value of an item (check boxes and radio items: 1 on, 0 off).
  virtual double GetItemReal(int16_t /*window*/, int16_t /*item*/) { return 0; }
  // The text of an item; entity labels in it are parsed as "P12", "L3" and the like.
  virtual std::string GetItemText(int16_t /*window*/, int16_t /*item*/) { return {}; }
  // Whether palette input 4, 6 or 8 is given by its coordinate panel, and the typed position.
  virtual bool HasPanelPoint(int16_t /*field*/) { return false; }
  virtual bool GetPanelPoint(int16_t /*field*/, TPt3d& /*out*/) { return false; }
  // Selects the text of an input field of the palette.
  virtual void SelectFieldText(int16_t /*item*/) {}
  // The palette's current input field (the one whose text is selected after a construction).
  virtual int16_t CurrentField() { return 5; }
};
// nullptr restores the neutral inputs. The object is not owned.
void SetConstructionInputs(ConstructionInputs* inputs);
ConstructionInputs& Inputs();
// Shorthands on the palette (window 11).
double PaletteReal(int16_t item);
GeoRef PaletteGeoRef(int16_t item);
GeoRef DialogGeoRef(int16_t window, int16_t item);
bool PaletteHasPanel(int16_t field);
bool PalettePanelPoint(int16_t field, TPt3d& out);
bool PaletteIsOpen();

// ---- Shape spreadsheet --------------------------------------------------------------------------
// The current row's input record: positions and values (64 bytes), two entity references and a
// flag byte.
struct SheetInput {
  double x = 0, y = 0, z = 0;  // a position
  double value = 0;            // distance, radius or coordinate
  double value2 = 0;           // angle
  double reserved[3] = {};
  GeoRef ref1 = kNoGeoRef;
  GeoRef ref2 = kNoGeoRef;
  uint8_t flag = 0;            // vertical line (state 14)
};
class SheetLink {
 public:
  virtual ~SheetLink() = default;
  virtual bool GetSheetInput(SheetInput& /*out*/) { return false; }
  virtual double GetSheetZ() { return 0; }
  virtual void SetSheetZ(double /*z*/) {}
  virtual void SetSheetResult(int16_t /*code*/) {}
  virtual void SetSheetSolutionCount(int32_t /*count*/) {}
  virtual void AdvanceSheetRow() {}
  // The anchor row before the row being solved, where a construction that runs from the shape's
  // last fixed element finds it; -1 for none.
  virtual int16_t GetSheetAnchorRow() { return -1; }
};
void SetSheetLink(SheetLink* link);  // nullptr: the neutral spreadsheet
SheetInput GetSheetInput();          // a record of none and zeros when there is none
double GetSheetZ();
void SetSheetZ(double z);
void SetSheetResult(int32_t code);
void SetSheetSolutionCount(int32_t count);
void AdvanceSheetRow();
int16_t GetSheetAnchorRow();
// Both counts of a construction's candidates (a negative n is a failure code).
void ReportSheetCount(int32_t n);

// Result codes reported to the spreadsheet.
enum : int16_t {
  kSheetNoIntersection = -3200,
  kSheetChamferTooSmall = -3197,
  kSheetFilletTooSmall = -3196,
  kSheetNoTangentCircle = -3195,
  kSheetNoTangentLine = -3194,
  kSheetNoPointLineCircle = -3193,
  kSheetNoFilletFits = -3191,
  kSheetChamferOutside = -3190,
};

// Entities are drawn at creation unless the spreadsheet window is the active one.
bool DrawUnlessSheetActive();
bool SheetWindowActive();
