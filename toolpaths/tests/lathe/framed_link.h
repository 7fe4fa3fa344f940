#pragma once
// A link calculator for replays on the shipped machines: it retracts to a level, travels and
// plunges, framed as the machine's own link calculators frame it (operation end, last sync
// position, first sync position, operation start). Made with an iterator and a flow, it also
// writes the sync points of the operations it leaves and enters: the leaving operation's slot 2
// after the last sync position, the entered one's slot 3 after the first.
#include "machine/interop/interop_services.h"
#include "machine/interop/interop_writers.h"
#include "pathdata/elements/feature.h"

namespace replaytest {

class FramedLink : public InterOpCalc {
 public:
  FramedLink() = default;
  FramedLink(ProgItr* itr, int32_t flow) : itr_(itr), flow_(flow) {}
  void LinkOps(const FlowMachinePos& exit, int16_t, MachRot&, const FlowMachinePos& entry, int16_t, MachRot&,
               CPath& result) override {
    Write(&exit.pos, &entry.pos, result);
  }
  void RetractFromOp(const FlowMachinePos& exit, int16_t, MachRot&, const FlowMachinePos*, CPath& result) override {
    Write(&exit.pos, nullptr, result);
  }
  void ApproachToOp(const FlowMachinePos& entry, int16_t, MachRot&, const FlowMachinePos&, CPath& result) override {
    Write(nullptr, &entry.pos, result);
  }

 private:
  static void Rapid(const TPt3d& a, const TPt3d& b, CPath& out) {
    CFeature f;
    f.set_type(kFeatRapid);
    f.set_start(a);
    f.set_end(b);
    out.append(f);
  }
  static void Mark(const char* name, CPath& out) {
    CFeature m;
    out.append(MakeMarkerFeature(name, m));
  }
  void Write(const TPt3d* exit, const TPt3d* entry, CPath& out) {
    if (exit) {
      Mark("MRK.PI.InterOp Op End", out);
      Rapid(*exit, TPt3d{exit->x, exit->y, 2}, out);
      Mark("MRK.PI.InterOp Last Synch Pos", out);
      if (itr_) WriteOpSyncPoint(InterOpSvc::GetCurOpInst(itr_, flow_).op, 2, out);
    }
    if (entry) {
      Mark("MRK.PI.InterOp First Synch Pos", out);
      if (itr_) WriteOpSyncPoint(InterOpSvc::GetNextOpInst(itr_, flow_).op, 3, out);
      Rapid(TPt3d{entry->x, entry->y, 2}, *entry, out);
      Mark("MRK.PI.InterOp Op Start", out);
    }
  }
  ProgItr* itr_ = nullptr;
  int32_t flow_ = 0;
};

}  // namespace replaytest
