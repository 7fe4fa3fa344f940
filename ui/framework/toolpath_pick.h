#pragma once
// Picking the elements of tool paths in the geometry window: through the display cache, which
// redraws every shown tool path in pick mode and hands each element to the pick instead of
// drawing it, or over the elements of one stored path. A tool-path pick has kind 1024 (2048 for a
// profile outline), no entity, the operation as its first path number, the element's place as the
// second (through drawing: 1 for a segment hit, 0 for a point hit), the parameter 0 at the
// element's start and 1 at its end, and the element.
//
// Also here: a picked element turned into a geometry entity, and the short operation menu over a
// picked tool path.
#include "geometry/georef.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/vecmat.h"
#include "ui/framework/pick_records.h"

#include <cstdint>

class CFeature;
class CPath;

// Drawing-based search, only while the CAM palette is open: the hits go to the front of the list
// in the order they were drawn, cut to the list's total limit. True when the list grew.
bool CollectToolpathPicks(PickList& list, Point local);
// Called for each element the display cache would draw in pick mode (cs: the storage CS).
void RecordPathHit(const TPt3d& point, int16_t cs, const TPt3d& other, bool segment);
// Whether the running search may stop.
bool IsToolpathPickDone();
// Stored-path search: the elements of `path` tested in cs; without a list the first hit answers;
// with one every hit is appended until the list is full for the kind. index out: -1 until a hit.
bool PickPathElement(Point local, int32_t* index, double* param, CPath& path, int16_t cs, int16_t op, bool outline,
                     PickList* list);
// The stored tool path of a generated operation (status 2), in the operation's CS.
bool PickOpToolpath(Point local, int16_t op, PickList* list);

void SetPickOpNumber(int16_t op);
void SetPickElement(const CFeature& element);
const CFeature& GetPickElement();
bool IsToolpathPickMode();
void SetPickedOp(int16_t op);
int16_t GetPickedOp();

// A geometry entity of the current workgroup made from an element; none ({-1, 11}) when the type
// makes none (a non-planar arc, a curve that cannot be made).
GeoRef ToolpathElementToGeometry(const CFeature& element);
GeoRef GetTempPickEntity();
void SetTempPickEntity(const GeoRef& ref);
void DeleteTempPickEntity();

// The operation menu: with a picked operation the menu's items become the entries of string 41.
void PrepareToolpathMenu(MenuHandle menu);
// Runs an entry (1 to 7) on the picked operation; false when none is picked or for another entry.
bool ToolpathMenuChoice(int16_t entry);

// What the operation menu reaches of the shell; empty members do nothing.
struct ToolpathMenuHooks {
  // The operations list's commands (1 operation data, 2 utility markers, 5 to geometry, 7 redo)
  // on the operations list's menu target, which the choice makes the picked operation.
  void (*opListCommand)(int32_t command) = nullptr;
  // The operations list window drawn again after its selection changed.
  void (*refreshOpList)() = nullptr;
};
void SetToolpathMenuHooks(const ToolpathMenuHooks& hooks);

// Installs the drawing-based search as the pick search of kind bit 0x400 and the CAM palette's
// state as the tool-path condition of ResetSelectOther.
void InstallToolpathPicking();
