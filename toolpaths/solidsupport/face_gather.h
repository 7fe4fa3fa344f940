#pragma once
// Gathering the faces of the part, stock and fixture solids of the current process for a
// surfacing run: the face infos of each role, the selection of the part faces to machine, the
// walks that fill a model's lists, and three by-products other solid runs use: the boxes of the
// selected faces, the levels of the selected flat faces, and the marking of the selection.
//
// Solids are named by references (SolidBodyRef): one made from a solid number is looked up in
// the current solid group when it is used (a deleted solid adds nothing); one that holds a body
// made for the run (no solid number) stands for it directly. An empty reference adds nothing.
#include <cstdint>
#include <vector>

#include "toolpaths/duz3/body_collection.h"
#include "toolpaths/solidsupport/face_info.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/surface_model.h"

// A part face: a drive face (class 1) when selected, else a check face (class 2); its box
// grows by the tool radius plus the drive or check allowance and tolerance.
class CPartFaceInfo final : public CFaceInfo {
 public:
  explicit CPartFaceInfo(const SurfaceParams& p);
  int32_t FaceClass(const CBiEntity& face) const override;
  double FaceOffset(const CBiEntity& face) const override;

 private:
  double radius_, driveOffset_, checkOffset_;
};

// Stock: class 3, grown by the stock tolerance, the tool radius and the larger of the check and
// drive allowances.
class CStockFaceInfo final : public CFaceInfo {
 public:
  explicit CStockFaceInfo(const SurfaceParams& p);
  int32_t FaceClass(const CBiEntity&) const override { return kFaceClassStock; }
  double FaceOffset(const CBiEntity&) const override { return offset_; }

 private:
  double offset_;
};

// Fixture: class 5, grown by the fixture allowance, the tool radius and the fixture tolerance.
class CFixtureFaceInfo final : public CFaceInfo {
 public:
  explicit CFixtureFaceInfo(const SurfaceParams& p);
  int32_t FaceClass(const CBiEntity&) const override { return kFaceClassFixture; }
  double FaceOffset(const CBiEntity&) const override { return offset_; }

 private:
  double offset_;
};

using SolidRefList = std::vector<SolidBodyRef>;

// The body, CS and solid flag a reference names now; false for an empty reference, solid
// number 0 without a body, or a deleted solid.
struct RefBody {
  CBiId body{0};
  int32_t solid = 0;
  int16_t cs = 0;
  bool isSolid = false;
};
bool OpenRefBody(const SolidBodyRef& ref, RefBody& out);

// The tool direction (0, 0, -1) of the current operation CS in CS cs.
CBiVector DownDirectionIn(int16_t cs);

// Appends the faces of one solid in the modeller's walk order. With the down filter, faces of a
// true solid are left out when they face along the tool (direction class 1), when they are
// walls (class 2) of check faces, and when they are walls of drive faces with dropSideDrive.
void GatherBodyFaces(const SolidBodyRef& ref, const CFaceInfo& info, bool downFilter, bool dropSideDrive,
                     bool withBoxes, FaceEntryList& list);
// The list emptied, then the faces of every reference (down filter and boxes on), fitted
// exactly at the end.
void GatherSolidsFaces(const SolidRefList& refs, const CFaceInfo& info, FaceEntryList& list, bool dropSideDrive);
// Stock into the stock list, fixtures into the fixture list, parts into the part list (side
// drive faces kept only in mode 8); then, for modes below 4 or above 8, MergeFixtureFaces.
void GatherSurfaceFaces(const SolidRefList* part, const SolidRefList* fixture, const SolidRefList* stock,
                        const SurfaceParams& params, SurfaceModel& model);
// The fixture faces become class 5 part faces; the fixture list ends empty.
void MergeFixtureFaces(SurfaceModel& model);
// The whole gathering of a run: the process's solids (with the extra stock when it names a
// solid or a body), the selection marked, the faces gathered, the box list collected.
void BuildSurfaceModel(SurfaceModel& model, bool skipFlatFaces, const SurfaceParams& params,
                       const SolidBodyRef* extraStock);

// Stock and fixture faces deselected, then the part faces selected as the selection list says.
void MarkFaceSelection(const SolidRefList* part, const SolidRefList* fixture, const SolidRefList* stock,
                       const SurfaceParams* params, bool skipFlatFaces);
// Deselects the solid's faces, then selects those the selection list holds under the solid
// with mark 0 (part); with params of mode 6 also the faces one of whose edges is listed. With
// skipFlatFaces the flat faces (direction class 3) of a true solid stay unselected.
void SelectPartFaces(const SolidBodyRef& ref, const SurfaceParams* params, bool skipFlatFaces);
// False for an empty reference, a reference without a solid number (a body made for the run
// keeps its selection) or a deleted solid; otherwise every face deselected.
bool DeselectSolidFaces(const SolidBodyRef& ref);
// Some edge of the face is in the selection list under the solid.
bool FaceHasListedEdge(UBiEntity face, int32_t solid);

// The process's part, fixture and stock solids, each vector given filled with one reference per
// solid in order.
void GetProcessSolidRefs(SolidRefList* part, SolidRefList* fixture, SolidRefList* stock);
void MakeSolidRefs(const std::vector<int32_t>& solids, SolidRefList& out);

// The box list cleared, then the XY box of every class 1 and class 5 part face merged in.
void CollectFaceBoxes(SurfaceModel& model);
// The boxes of the selected faces of every solid grown by offset, merged (undersides of true
// solids left out).
void GetSelectedFaceBoxes(double offset, const SolidRefList& refs, BoxList& boxes);
void AddSelectedFaceBoxes(CBiId body, int16_t solidCS, bool isSolid, double offset, BoxList& boxes);
// The middle Z (operation CS) of every selected flat face, one per level within 1e-10,
// highest first.
void GetFlatFaceLevels(const SolidRefList& refs, std::vector<double>& levels);
// Appends z unless a level within 1e-10 is listed; whether it was added.
bool AddUniqueLevel(double z, std::vector<double>& levels);

// The face's precise box in the current operation CS, in part units.
void GetFaceBoxInOpCS(const CBiEntity& face, int16_t solidCS, CBox3d& box);
// The same grown by d on every side.
CBox3d GetGrownFaceBox(const CBiEntity& face, int16_t solidCS, double d);
// The run state's stock extent: the XY extent of the stock list's boxes.
void SetStockFaceExtent(const SurfaceModel& model);
