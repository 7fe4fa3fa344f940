/*
 * Copies the boundary scripts of one manager to the destinations in the engine's record. A count
 * is written after its own copy succeeded; otherwise the record keeps the value it came with.
 */
#include "toolpaths/adv3d/adv3d_handover.h"

#include <algorithm>
#include <cstring>

bool CopyAdv3DTextFile(const std::string& from, const std::string& to) {
  qvifstream in(from, std::ios::in);
  if (!in.is_open()) return false;
  qvofstream out(to, std::ios::out | std::ios::trunc);
  if (!out.is_open()) return false;
  char line[255];
  while (true) {
    in.getline(line, sizeof line);
    // An empty line still counts its newline, so a zero count means the end. A line of 300
    // characters comes out as two, of 254 and 46.
    if (in.gcount() == 0 && !in.good()) break;
    out << line << '\n';
    if (in.eof()) break;
    if (in.fail()) in.clear();  // a longer line goes on as the next one
  }
  return true;
}

namespace {

std::string Dest(const char (&name)[kAdv3DNameMax]) {
  // The name may fill its array without a terminator.
  return std::string(name, strnlen(name, kAdv3DNameMax));
}

void CopyList(const std::vector<int32_t>& from, int32_t (&to)[260], int32_t& count) {
  const size_t n = std::min<size_t>(from.size(), 260);
  std::copy_n(from.begin(), n, to);
  count = static_cast<int32_t>(n);
}

}  // namespace

int32_t CopyBoundaryFiles(CAdv3DInputBoundaryMgr& mgr, Adv3DBoundaryHandOver& r) {
  // Held through all copies, so files and counts belong together.
  std::lock_guard guard(mgr.lock_);
  if (CopyAdv3DTextFile(mgr.cnt_, Dest(r.dest[0]))) {
    r.cntCount = mgr.cnt_count_;
    if (r.fillLists) {
      CopyList(mgr.list1_, r.list1, r.count1);
      CopyList(mgr.list2_, r.list2, r.count2);
    }
  }
  if (CopyAdv3DTextFile(mgr.prj_, Dest(r.dest[1]))) r.prjCount = mgr.prj_count_;
  // Choice 0 pairs drv1_ with trm2_, any other value drv2_ with trm1_.
  const bool second = r.choice != 0;
  if (CopyAdv3DTextFile(second ? mgr.drv2_ : mgr.drv1_, Dest(r.dest[2])))
    r.driveCount = second ? mgr.drv2_count_ : mgr.drv1_count_;
  if (CopyAdv3DTextFile(second ? mgr.trm1_ : mgr.trm2_, Dest(r.dest[3])))
    r.trimCount = second ? mgr.trm1_count_ : mgr.trm2_count_;
  for (int i = 0; i < 5; ++i)
    if (CopyAdv3DTextFile(mgr.rcnt_[i], Dest(r.rcntDest[i]))) r.rcntCount[i] = mgr.rcnt_count_[i];
  return 1;
}
