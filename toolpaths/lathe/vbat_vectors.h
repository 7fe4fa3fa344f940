#pragma once
// B-axis tool vectors of lathe contour operations. The user picks lines (or arcs) in selection
// mode 100, or lets the contour give the vectors; a collector made for one contour operation
// anchors every vector on the selection path, places it on the finished operation path and
// rewrites every move there as a tool-axis move whose tool direction turns along the path.
// Angles are in degrees in the lathe frame (x the spindle axis, y the radius).
#include <cstdint>
#include <vector>

#include "document/op_info.h"
#include "geometry/georef.h"
#include "platform/vecmat.h"

class CPath;

namespace OpInfoLathe {
constexpr OpInfoField<int32_t> kVectorMode{721};        // 0 picked lines, 1 one per feature, 2 contour
constexpr OpInfoField<uint8_t> kVectorInterpolate{725}; // mode 0: the angle turns with the length
constexpr OpInfoField<uint8_t> kVectorLowerOn{726};
constexpr OpInfoField<double> kVectorLower{727};
constexpr OpInfoField<uint8_t> kVectorUpperOn{735};
constexpr OpInfoField<double> kVectorUpper{736};
constexpr OpInfoField<uint8_t> kVectorBisect{744};      // mode 2: two vectors at one point merge
constexpr OpInfoField<double> kVectorAngleOffset{746};
constexpr OpInfoField<int32_t> kVectorAngleRef{754};    // 0 across, 1 along, 2 from the tool
}  // namespace OpInfoLathe

// Selection mode of the picked vectors.
constexpr int32_t kVBATSelectionMode = 100;

struct VBATVector {
  TPt3d point{0, 0, 0};
  TPt3d dir{0, 0, 0};
};
// The process-wide vector list and picked entities (selection order).
std::vector<VBATVector>& VBATVectors();
std::vector<GeoRef>& VBATSelection();
void RefreshVBATSelection();

class CVBATCollector {
 public:
  struct Anchor {
    int32_t vector;
    int32_t feature;  // in the selection path
    double param;     // 0 the feature's start, 1 its end
  };
  struct Station {
    int32_t vector;   // -1: dropped
    int32_t feature;  // in the operation path
    double param;
  };
  struct Segment {
    int32_t first;  // -1: before the path's first feature
    int32_t last;
    double start_angle;
    double end_angle;
    double length;
  };

  // Only one collector lives at a time; while it lives IsVBATCollectorActive answers true.
  explicit CVBATCollector(bool mirrored);
  ~CVBATCollector();
  CVBATCollector(const CVBATCollector&) = delete;
  CVBATCollector& operator=(const CVBATCollector&) = delete;

  bool mirrored() const { return mirrored_; }
  void Reset();

  // The anchors placed on the operation path (r the tool's nose radius); false when none fits.
  bool BuildStations(const trOpInfo& info, int32_t tool, CPath& selection, CPath& opPath);
  void AddStation(const Station& s, int32_t mode, CPath& opPath);
  // Mode 2: two stations at one point become one (bisect) or get a zero-length move between.
  void BreakSharedStations(const trOpInfo& info, CPath& opPath);
  void BuildSegments(CPath& opPath, int16_t op, const trOpInfo& info, int32_t tool);

  std::vector<Anchor> anchors;
  std::vector<Station> stations;
  std::vector<Segment> segments;

 private:
  bool mirrored_;
};

bool CollectOpVectors(CVBATCollector& c, int16_t op, CPath& selection);
// 0 when the operation path was rewritten, -1 when nothing was applied.
int32_t ApplyOpVectors(CVBATCollector& c, int16_t op, CPath& selection, CPath& opPath);

// Every motion feature of the operation path becomes a tool-axis move with its segment's angles,
// offset and limited as the record asks.
void ApplySegmentAngles(CVBATCollector& c, const trOpInfo& info, CPath& opPath);

// The B angle of a vector for the operation's tool, in [0, 360).
double VectorBAngle(const VBATVector& v, int16_t op, const trOpInfo& info, int32_t tool);
// +1 or -1: which way the path runs for the machining side.
int32_t PathDirectionSign(CPath& path, int32_t side);
// The hit of the vector's line with the path nearest the vector's point; false when none.
bool FindVectorHitOnPath(CPath& path, const VBATVector& v, int32_t& feature, double& param);

// ---- Picking ----------------------------------------------------------------------------------
// Exported by name to the dialog modules, which drive a collection from the lathe contour dialog.
extern "C" {
void qv_StartCollectingVBATVectors();
void qv_StopCollectingVBATVectors();
void qv_CancelVBATVectors(int32_t reselect);
}
int32_t VBATSavedSelectionMode();  // -1 when none is saved

// Draw callback (kinds 1 and 5) and the handlers of operation events 7 and 25.
void DrawVBATVectors(uint8_t* flag);
// DrawVBATVectors in the shape of the geometry window's draw rows; answers 0.
int32_t VBATDrawCallback(void* data);
int32_t VBATProcessCheck(int32_t argument, int64_t data);
int32_t VBATHighlightOff(int32_t argument, int64_t data);
// The draw rows belong to the geometry window, above this layer: the caller hands in its adder
// (AddDrawCallback), which gets VBATDrawCallback for rows 1 and 5.
using VBATDrawRowAdder = void (*)(int32_t row, int32_t (*proc)(void* data));
void InstallVBATCallbacks(VBATDrawRowAdder addDrawRow);

// The first selected lathe contour process that uses tool vectors, and its vector mode.
bool FindVBATContourProcess(int32_t* mode);
// False (after alert 911/115) when a form tool of such a process is not programmed at its centre.
bool CheckVBATTools();

// What the draw callback draws with; empty hooks draw nothing (headless).
struct VBATDrawHooks {
  void (*drawLine3d)(int16_t cs, const TPt3d& from, const TPt3d& to, int32_t colour,
                     int32_t width) = nullptr;
  void (*drawArc3d)(int16_t cs, int32_t dir, const TPt3d& centre, const TPt3d& from,
                    const TPt3d& to, double radius, int32_t colour, int32_t width) = nullptr;
  void (*drawVecArrow)(const TPt3d& point, const TPt3d& vector) = nullptr;
  int16_t (*displayCS)() = nullptr;  // empty: the operation CS
};
void SetVBATDrawHooks(const VBATDrawHooks& hooks);
const VBATDrawHooks& GetVBATDrawHooks();
