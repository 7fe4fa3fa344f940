#pragma once
// The shadow body of solid pocketing: a sheet made from the stock's outline seen along the
// tool axis with the part's shadow imprinted on it, whose faces are the areas of the stock top
// the part covers or leaves free. The user picks its faces (the manual set), two filters add
// round faces up to a diameter and small faces (the filter set), and the choice is kept per
// process in the part as two 'pshd' resources. One manager holds it all for the run.
//
// Part file: the manual set is resource 'pshd' id p named "Manual Shadow Body Face List", the
// filter set 'pshd' id p + 100 named "Filter Shadow Body Face List" (p: the process number,
// 1 to 99; a resource file holds one resource per type and id, and the part's own resources
// keep no names, so the id tells them apart). Each is a packed array of 64-bit values,
// little-endian, ascending, no header: the faces' numbers in the shadow body's walk order. The
// shadow body is never written: reading a list builds it afresh, and a fresh body's face ids
// are new (ids are never reused), while its walk order is the same, so the numbers name the
// same faces again. An empty set is not written. A list whose size is no multiple of 8 is read
// up to its last whole value, and logged.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/vecmat.h"
#include "solids/bi/body_interface.h"

struct Rect;

// Face sets ordered as unsigned 64-bit ids.
using ShadowFaceSet = std::set<uint64_t>;

class CClearRgnMgr {
 public:
  int32_t solid = 0;  // 0: the next build takes the first solid of the solid face list
  int16_t shadowCS = 0;
  int16_t solidCS = 0;
  CBiId shadowBody;
  CBiId companionBody;
  bool stockIsSolid = false;
  bool shadowPresent = false, companionPresent = false;
  bool allFaces = false;
  bool shadowStored = false, companionStored = false;
  std::vector<uint8_t> shadowBlock, companionBlock;
  std::map<uint64_t, int32_t> faceIndex;   // face id -> face number
  std::map<int32_t, uint64_t> faceNumber;  // face number -> face id
  ShadowFaceSet manual, filter;
  std::vector<uint64_t> candidates;  // shadow faces with the visibility attribute
  bool callbacksInstalled = false;
};

// The one manager, made on first use and kept for the run.
CClearRgnMgr& ClearRgnMgr();
std::shared_ptr<CClearRgnMgr> ClearRgnMgrRef();

// What the shadow body needs of the layers above: filled by the program at start-up. Every
// hook may be null: the step it serves is skipped (a missing stock box fails the build).
struct ShadowBodyHooks {
  // The work piece's stock box in CS 0, part units; false when it has none.
  bool (*stockBox)(int32_t wp, CBox3d& box) = nullptr;
  // Builds the work piece's stored stock path when it is missing.
  void (*ensureStockPath)(int32_t wp) = nullptr;
  // Makes cs the drawing CS and returns the one before.
  int16_t (*setDrawingCS)(int16_t cs) = nullptr;
  // The CS the geometry window's boxes are given in (the first of the current settings).
  int16_t (*viewCS)() = nullptr;
  // Redraws the box (part units, in CS cs) in the geometry window.
  void (*invalidateBox)(const CBox3d& box, int16_t cs) = nullptr;
  // Redraws an item of a tool bar or dialog window.
  void (*redrawItem)(int16_t window, int16_t item) = nullptr;
  // Item 4 of the display-options toolbar: faces are picked one by one.
  bool (*faceMode)() = nullptr;
  // The draw callbacks (box, drawing, picking, clearing the selection) installed or removed.
  void (*setCallbacks)(bool install) = nullptr;
  // The software polygon renderer: the view for the solid CS, then triangles drawn in a colour
  // index, or hit-tested with a face number and the sheet flag.
  void (*setupRenderView)(int16_t cs) = nullptr;
  void (*drawTriangle)(const TPt3d points[3], const TPt3d normals[3], int32_t colour) = nullptr;
  void (*pickTriangle)(const TPt3d points[3], int32_t face, bool sheet) = nullptr;
  // The modeller box (part units, in the solid CS) on screen inside the pick rectangle.
  bool (*boxInPickRect)(const CBox3d& box, int16_t cs) = nullptr;
};
void SetShadowBodyHooks(const ShadowBodyHooks& hooks);
const ShadowBodyHooks& GetShadowBodyHooks();

// Builds the shadow body for the current CS; true on success. Installs the callbacks either way.
bool BuildShadowBody();
// Both bodies and all face state gone; solid back to 0.
void ClearShadowBody();
// The filter set made of the round faces that fit a circle of the diameter (part units).
bool FilterCircularFaces(double diameter);
// Adds the faces whose extent is below size in both directions.
bool FilterSmallFaces(double size);
void ToggleShadowCallbacks();

// Face lists of process p in the open part.
void SaveShadowFaceLists(int16_t process);
void LoadShadowFaceLists(int16_t process);
void DeleteShadowFaceLists(int16_t process);
// The values of a stored list: whole values only, a partial last one logged and dropped.
std::vector<uint64_t> ShadowFaceIdsFromBytes(const uint8_t* data, size_t size);

// Draw-callback list 2: -1 without a shadow body, else 0 and its box (part units, view CS).
int32_t GetShadowBodyBox(CBox3d& box);
// Draw-callback list 3 and the pick pass of list 4.
void DrawShadowBody(bool pick);
// A pick hit on face number n with mode m (1 toggles).
void ShadowBodyPickHit(int32_t face, int32_t mode);
// Draw-callback list 6.
void ClearShadowSelection();

// The pocket solid tab's shadow items (window 134): 82 builds, 83 toggles the drawing, 76 and
// 77 run the filters. settingsByte3: byte 3 of the process's solid settings ('ptru').
struct PocketShadowItems {
  bool filtersOn = false;  // item 75
  bool circular = false;   // item 76
  bool small = false;      // item 77
  double diameter = 0;     // item 78
  double size = 0;         // item 80
};
bool PocketBuildShadow(const PocketShadowItems& items, uint8_t* settingsByte3, bool* item83On);

// Registers for the process-close and file-I/O events.
void InstallShadowBodyListeners();
