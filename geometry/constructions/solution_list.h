#pragma once
// The construction's solution list (the scratch tables) from the computation of the candidates to
// their creation: the stamping of construction data, the single-or-pick decision, appending a
// second candidate set, and creating picked candidates.
#include <cstdint>
#include <vector>

#include "geometry/entity_records.h"
#include "geometry/georef.h"
#include "geometry/solution_block.h"

enum : int32_t { kCandPoint = 0, kCandLine = 1, kCandCircle = 2, kCandCurve = 5 };

// Appends the candidates of a second block (type 1 lines, 2 circles) so that the list holds
// `total` of them; their point records move two (lines) or three (circles) slots further on.
// A candidate that would not fit in a table is not appended: false then. Type 5 alerts
// "AddToSolutions: curves not added yet" and changes nothing.
bool AddToSolutions(int32_t type, const SolutionBlock& second, int32_t total);
// Creates candidate 1 of the type through the target selection and moves the spreadsheet on.
void AcceptFirstSolution(int32_t type);
// Shows the candidates for picking through the entry the shell sets (the selection cleared, the
// candidate palette, window 15, opened in state 34, the candidates drawn); without one the
// palette only enters state 34.
void ShowSolutions(SolutionBlock& list);
void SetShowSolutionsEntry(void (*entry)());
// Creates every candidate of the target selection under one undo step: a point (unless the
// reuse flag finds one already there), a line with the end points the list holds for it that
// are not flagged as existing, a circle with its connection points and (the spreadsheet not
// active) its centre point; a curve is alerted and left. False when the last entry walked made
// nothing.
bool AddPostTargSelections();

// The picking palette (window 15): item 1 commits the picks, item 2 discards them, item 4 is a
// check box. After either the palette goes back to the tool state it was picked in (the resting
// state 40 resets it), unless the spreadsheet takes the result.
enum : int16_t { kPickCommit = 1, kPickDiscard = 2, kPickCheckBox = 4 };
void HandlePickPaletteItem(int16_t item);
// What the palette asks of the shell; an unset hook does the least: nothing drawn or closed, the
// tool state the resting one.
struct PickPaletteHooks {
  void (*eraseScratchDrawing)() = nullptr;
  void (*toggleItem)(int16_t item) = nullptr;  // item 4's check box
  void (*closePickPalette)() = nullptr;        // window 15
  int32_t (*toolState)() = nullptr;            // the tool state picking started from
  void (*setToolState)(int32_t state) = nullptr;
  // Back to a tool state: window 15 closed, windows 10 and 11 shown with 11 in front, the state
  // set, item 5's text of window 11 selected and picking started again.
  void (*returnToToolState)(int32_t state) = nullptr;
  // The shape spreadsheet takes a committed point into its row and solves the row again: a point
  // attached to a line joined at both of its ends (the line given) or to a circle (the circle
  // given). Called once the walk of the picks has ended, in the order the points were made.
  void (*enterSheetPoint)(const GeoRef& point, const GeoRef& attachedTo) = nullptr;
};
void SetPickPaletteHooks(const PickPaletteHooks& hooks);
const PickPaletteHooks& GetPickPaletteHooks();

// What a committed point is attached to that the spreadsheet's row takes it for: a line of its
// references that is joined at both ends, else a circle of them; none otherwise (a kind-1 point's
// second reference is an angle, not an entity).
GeoRef SheetEntryTarget(const trPoint& point);
// The point of a committed line that a spreadsheet row takes: 0 the start, 1 the end. The end
// when the row's angle cell holds text (neither empty nor a lone blank) and the line's direction
// in the XY plane, in degrees in [0, 360), differs from the absolute stored angle by more than
// 5e-5.
int32_t ChooseRowLinePoint(const trLine& line, const char* angleCell, double storedAngle);
// With the reuse flag on: an existing point at the candidate's place becomes the join of the
// candidate's two references instead of a new point. True when that happened.
bool ReuseIntersectionPoint(const trPoint& candidate);

// ---- The candidate flow of line and circle constructions ----------------------------------------
// Construction data stamped into every line candidate: feed 1, kind, references 3 and 4.
void StampLineCandidates(int32_t kind, const GeoRef& ref3, const GeoRef& ref4);
// The same with a number in reference 4 (its 8 bytes hold the double).
void StampLineCandidatesValue(int32_t kind, const GeoRef& ref3, double value);
// Circles: kind, references 4 and 5; with setZ the centre's z.
void StampCircleCandidates(int32_t kind, const GeoRef& ref4, const GeoRef& ref5, bool setZ,
                           double z);
// After the primitive gave n candidates of the type and they were stamped: report n, hide the
// contact points, then show, hand over (spreadsheet) or create the single one. Returns the created
// line or circle slot (0 none).
int32_t FinishCandidates(int32_t type, int n, bool drawCircle);
// Steps 3 and 4 alone (report n, point count to 0).
void ReportAndHideContacts(int n);
// Creates line candidate index (0-based) / circle candidate index and its centre point (point slot
// 1 of the list). Returns the new slot, 0 when nothing was made.
int32_t CreateLineCandidate(int index, bool draw);
int32_t CreateCircleCandidate(int index, bool drawCircle);

// References of a line or circle record in a double's 8 bytes.
GeoRef GeoRefHoldingDouble(double v);
double DoubleInGeoRef(const GeoRef& r);

// ---- Entity numbers taken over while a construction runs ----------------------------------------
// When a freshly made entity moves into the slot of the entity it replaces (the shape spreadsheet
// keeps the numbers other records refer to), the pair is recorded per entity list, and the
// candidates still waiting for a pick that name the made entity as an input name the slot it moved
// into. A later pair for the same made entity replaces the earlier one.
struct GeoRemap {
  GeoRef made;      // the number the entity was created with
  GeoRef replaced;  // the number it holds now
};
void RecordGeoRemap(const GeoRef& made, const GeoRef& replaced);
// The pairs of one list (kGeoPoint, kGeoLine, kGeoCircle) in the order they were recorded; other
// types have none.
const std::vector<GeoRemap>& GetGeoRemaps(int32_t type);
void ClearGeoRemaps();
// Every waiting candidate (points, lines and circles of the solution list) that names `from` as
// one of its inputs names `to` instead. Returns how many references were changed.
int RenameSolutionInputs(const GeoRef& from, const GeoRef& to);
