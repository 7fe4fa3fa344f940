#pragma once
// The managers that carry one batch's data between the host and the engine, and the registry
// that finds them again by operation or process number. The registry is one object for the
// whole program, guarded by a recursive lock: the task-manager module may call the bridge from
// a thread of its own while the user-interface thread sends engine commands.
#include "toolpaths/adv3d/adv3d_files.h"
#include "toolpaths/adv3d/adv3d_protocol.h"
#include "toolpaths/adv3d/adv3d_toolpath_buffer.h"
#include "pathdata/store/stored_path.h"
#include "solids/bi/body_interface.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Writes one operation's toolpath stream: record codes 1 (close), 2 (open, header), 3 (move),
// 4 and 5 (arcs), 6 and 7 (end, close). Other codes are ignored; 2 to 5 need a record.
class CAdv3DToolpathMgr {
 public:
  explicit CAdv3DToolpathMgr(int16_t op) : op_(op) {}
  // Closes a stream still open (a run stopped before its end), then deletes the stream file.
  ~CAdv3DToolpathMgr();
  CAdv3DToolpathMgr(const CAdv3DToolpathMgr&) = delete;
  CAdv3DToolpathMgr& operator=(const CAdv3DToolpathMgr&) = delete;
  void Handle(uint32_t code, const void* record);
  // The operation's toolpath stream name, made once.
  const std::string& FileName();
  // Replaces the operation's stored toolpath by the stream's moves, in part units. A stream
  // that reads to its end record sets status 2; a missing stream, or one that stops before its
  // end, leaves the operation to be regenerated (status kept) and reports it to the process
  // manager. True when the toolpath was complete.
  bool ReadToolpath();

  int16_t op_;
  std::string file_name_;
  qvofstream out_;
  bool first_point_ = false;
  double point_[3] = {};
  double link_value_ = 0;
  double link_z_ = 0;
  double z_shift_ = 0;
  bool single_shortcut_ = true;
  CAdv3DToolpathBuffer buffer_;
};

// Writes one operation's boundary streams, one file per boundary: codes 9 (new file), 10
// (point), 11 (arc), 12 (end, close).
class CAdv3DOutputBoundaryMgr {
 public:
  explicit CAdv3DOutputBoundaryMgr(int16_t op) : op_(op) {}
  // Closes a stream still open and deletes every boundary stream of the operation: all of them
  // have been read back, or were never going to be, once the manager goes.
  ~CAdv3DOutputBoundaryMgr();
  CAdv3DOutputBoundaryMgr(const CAdv3DOutputBoundaryMgr&) = delete;
  CAdv3DOutputBoundaryMgr& operator=(const CAdv3DOutputBoundaryMgr&) = delete;
  void Handle(uint32_t code, const void* record);
  // Each boundary of each stream, in writing order, becomes closed part geometry in the
  // operation's CS; the current CS is put back afterwards.
  void ReadBoundaries();
  // The next boundary stream name, appended to the list of files.
  std::string NewFileName();

  int16_t op_;
  std::string file_name_;
  qvofstream out_;
  bool first_point_ = false;
  double point_[3] = {};
  int16_t counter_ = 0;
  CPath path_;
  std::vector<std::string> file_names_;
};

// The solids one batch machines, gathered once: the part and stock bodies, the faces to
// tessellate and to machine, and per body the matrix from modeller coordinates into the
// operation CS in part units (toolpaths/adv3d/adv3d_inputs.h builds it, adv3d_stl.h writes it).
class CAdv3DInputGeomMgr {
 public:
  // Fills every list from the current solid selection (or the work piece's stock) under the
  // lock. Always 0.
  int32_t Build();
  // The body's facets as binary STL in millimetres (append: after the file's own). True when the
  // file was written whole.
  bool WriteBodySTL(const char* path, const CBiBody& body, const trMatrix& matrix, bool append);

  std::vector<int32_t> part_body_tags_;  // first topology of each solid part body
  std::vector<CBiBody> facet_part_bodies_;
  std::vector<trMatrix> facet_part_matrices_;
  std::vector<CBiBody> solid_part_bodies_;
  std::vector<int32_t> part_faces_;
  std::vector<int32_t> machined_faces_;  // part faces the selection marks as part (value 0)
  std::vector<trMatrix> part_matrices_;
  std::vector<int16_t> part_body_cs_;
  std::vector<int32_t> face_matrix_indices_;
  std::vector<int32_t> stock_body_tags_;
  std::vector<CBiBody> facet_stock_bodies_;
  std::vector<trMatrix> facet_stock_matrices_;
  std::vector<CBiBody> solid_stock_bodies_;
  std::vector<int32_t> stock_faces_;
  std::vector<trMatrix> stock_matrices_;
  std::vector<int32_t> stock_face_matrix_indices_;
  int16_t cs_ = 0;
  std::set<double> flat_heights_;
  // The work piece's stock, set only when no stock solid exists: type 0 a box, else a cylinder;
  // the box in the work piece's CS and the matrix from there into the operation CS.
  uint8_t stock_type_ = 0;
  CBox3d stock_box_ = CBox3d::Empty();
  trMatrix stock_matrix_;
  bool inch_ = false;
  std::recursive_mutex lock_;
};

class CAdv3DInputBoundaryMgr {
 public:
  CAdv3DInputBoundaryMgr() = default;
  // Deletes the boundary files it names (containment, projection, drive 1 and 2, trim 1 and 2,
  // then the five further ones); empty names and missing files are passed over.
  ~CAdv3DInputBoundaryMgr();
  CAdv3DInputBoundaryMgr(const CAdv3DInputBoundaryMgr&) = delete;
  CAdv3DInputBoundaryMgr& operator=(const CAdv3DInputBoundaryMgr&) = delete;
  std::string CacheFileName(const char* extension) const {
    return Adv3DManagerFileName(this, extension);
  }
  // Writes every curve selection of the process into its boundary files (containment, projection,
  // drive, trim and the five further selections) under the lock, in the current operation CS.
  // Always 0; an empty selection leaves its name empty and its count 0.
  int32_t Build();
  std::string cnt_, prj_, drv1_, drv2_, trm1_, trm2_;
  std::string rcnt_[5];
  int32_t cnt_count_ = 0, prj_count_ = 0, drv1_count_ = 0, drv2_count_ = 0, trm1_count_ = 0,
          trm2_count_ = 0;
  int32_t rcnt_count_[5] = {};
  int32_t outer_count_ = 0, island_count_ = 0;
  std::vector<int32_t> list1_, list2_;  // outer and island positions, at most 260 each
  std::recursive_mutex lock_;
};

class CPath;

// The toolpaths of the operations an engine run may build on, by operation number.
class CAdv3DInputCompatibleOpsMgr {
 public:
  struct Entry {
    std::shared_ptr<CPath> path;
    uint8_t flag = 0;
  };
  // Writes the operation's toolpath in the engine's record format; an operation the manager
  // does not hold gives an empty file, a file that cannot be made nothing.
  void WriteOpFile(const std::string& name, int16_t op);
  // Empties the map under the manager's lock.
  ~CAdv3DInputCompatibleOpsMgr();

  std::map<int16_t, Entry> ops_;
  std::recursive_mutex lock_;
};
// Request 39: one file per listed operation (nothing for a count of 0 or less).
void WriteCompatibleOpFiles(CAdv3DInputCompatibleOpsMgr& mgr, int32_t count, const int16_t* ops,
                            const char* const* names);
// Stage 3 of a batch: each listed operation's stored toolpath, copied as line pieces at the
// geometric tolerance and moved from the operation's CS into the current operation CS, under
// its number (an earlier entry is replaced). Operations without a stored toolpath are skipped.
void FillCompatibleOps(CAdv3DInputCompatibleOpsMgr& mgr, const std::vector<int16_t>& ops);
// Command 5: the operations before `op` whose toolpaths an engine run in `plane` may build on:
// mill operations without cylindrical interpolation or tool-axis moves, whose two CS lists are
// both empty or start with the same CS, in the given plane or one whose Z axis it shares.
void CollectCompatibleOps(int16_t plane, int16_t op, std::vector<int16_t>& list);

// ---- Registry ---------------------------------------------------------------------------------
std::shared_ptr<CAdv3DInputGeomMgr> GetInputGeomMgr(int16_t key);
std::shared_ptr<CAdv3DInputBoundaryMgr> TakeInputBoundaryMgr(int16_t key);
std::shared_ptr<CAdv3DInputCompatibleOpsMgr> TakeCompatibleOpsMgr(int16_t key);
std::shared_ptr<CAdv3DOutputBoundaryMgr> TakeOutputBoundaryMgr(int16_t key);
std::shared_ptr<CAdv3DToolpathMgr> TakeToolpathMgr(int16_t key);
void SetGeomMgr(int16_t key, std::shared_ptr<CAdv3DInputGeomMgr> mgr);
void SetInputBoundaryMgr(int16_t key, std::shared_ptr<CAdv3DInputBoundaryMgr> mgr);
void SetCompatibleOpsMgr(int16_t key, std::shared_ptr<CAdv3DInputCompatibleOpsMgr> mgr);
void SetOutputBoundaryMgr(int16_t key, std::shared_ptr<CAdv3DOutputBoundaryMgr> mgr);
void SetToolpathMgr(int16_t key, std::shared_ptr<CAdv3DToolpathMgr> mgr);
// The numbering maps of a pending batch: every operation starts registered under itself.
void InitOpNumberMaps(const std::vector<int16_t>& ops);
// One renumbering of the document: the managers registered for `oldOp` follow it to `newOp`.
void RenumberOp(int16_t oldOp, int16_t newOp);
// The number the operation's managers carry and were registered under (tests and readers).
bool Adv3DRegisteredOp(int16_t current, int16_t* registered);
// Empties the input geometry, input boundary and toolpath maps and the renumbering maps; the
// compatible-operations and output boundary managers stay until their requests take them.
void ClearAdv3DRegistry();
// Every map emptied: the numbering maps, then the toolpath, output boundary, compatible
// operations, input boundary and input geometry managers in that order. Run at exit, while the
// handle zone and the path tables the managers' toolpaths live in are still there.
void EmptyAdv3DRegistry();
