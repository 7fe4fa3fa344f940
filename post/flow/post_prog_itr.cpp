#include "post/flow/post_prog_itr.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include "machine/progitr/post_itr_data.h"
#include "machine/progitr/prog_itr.h"
#include "post/definition/post_tables.h"
#include "platform/short_text.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_markers.h"
#include "post/flow/post_step_states.h"
#include "post/run/post_mode_queries.h"

bool forceUseStepLoops = false;

namespace {

bool gFlow1HasStateWord = false;

// Spindle speeds closer than this count as the same speed.
constexpr double kSpeedTol = 0.00005;

bool IsMarkerNamed(const CFeature& f, const char* name) {
  return f.type == kFeatMarker && std::strncmp(f.u.custom_feat.name, name, kMarkerNameSize) == 0;
}

// The rest of AssignAxisValues from axis `i` on, where the names first part (or the counts
// differ): kept out of line, so that the common walk, in which every name is the same, saves
// and restores no registers.
[[gnu::noinline]] void AssignAxisValuesFrom(MachTree::NamedAxisVals& to, const MachTree::NamedAxisVals& from,
                                            size_t i) {
  const size_t n = from.size();
  if (to.size() != n) {
    to = from;
    return;
  }
  const MachTree::NamedAxisVal* src = from.data();
  MachTree::NamedAxisVal* dst = to.data();
  for (; i < n; ++i) {
    if (!SameShortText(dst[i].name, src[i].name)) dst[i].name = src[i].name;
    dst[i].value = src[i].value;
  }
}

}  // namespace

void AssignAxisValues(MachTree::NamedAxisVals& to, const MachTree::NamedAxisVals& from) {
  if (&to == &from) return;
  // Walked by pointer: the stores into the target cannot change the source's bounds (the lists
  // are distinct), and without that said the bounds are read again after every store.
  const MachTree::NamedAxisVal* src = from.data();
  const MachTree::NamedAxisVal* const end = src + from.size();
  MachTree::NamedAxisVal* dst = to.data();
  if (to.size() != from.size()) return AssignAxisValuesFrom(to, from, 0);
  for (; src != end; ++src, ++dst) {
    if (!SameShortText(dst->name, src->name)) return AssignAxisValuesFrom(to, from, size_t(src - from.data()));
    dst->value = src->value;
  }
}

namespace {

// The bytes of a record from the first byte of member `first` to the last byte of member
// `last`: a run of plain members declared one after the other, copied as one block. `Expected`
// is the run's size on this layout, or 0: a short run is moved by inline stores only when its
// size is a constant where the copy is compiled (the difference of the two member addresses
// becomes one only later), so the size is compared with the expected one and a run of another
// size (another layout) is still copied whole, by the library.
template <size_t Expected, typename First, typename Last>
void CopyPlainRun(First& toFirst, const Last& toLast, const First& fromFirst) {
  static_assert(std::is_trivially_copyable_v<First> && std::is_trivially_copyable_v<Last>);
  const char* begin = reinterpret_cast<const char*>(&toFirst);
  const size_t n = size_t(reinterpret_cast<const char*>(&toLast) + sizeof(Last) - begin);
  // Through void*: the run spans the members after the first, not the first alone.
  void* const to = &toFirst;
  const void* const from = &fromFirst;
  if (Expected != 0 && n == Expected) {
    std::memcpy(to, from, Expected);
  } else {
    std::memcpy(to, from, n);
  }
}

}  // namespace

void AssignStepRecord(AxisStateRecord& to, const AxisStateRecord& from) {
  // Every member is named below: a member added to the record must be added here as well.
  static_assert(sizeof(AxisStateRecord) == 672, "copy the new member in AssignStepRecord");
  // The runs copied as blocks hold plain members only (each one's type is checked here), so a
  // block copy leaves them exactly as member-by-member assignment does; the padding between
  // them is copied too, which no reader looks at.
  static_assert(std::is_trivially_copyable_v<OpInstID> && std::is_trivially_copyable_v<FlowPos>);
  if (&to == &from) return;
  // op, nextOp, turretGroup, station, partSpindle.
  CopyPlainRun<28>(to.op, to.partSpindle, from.op);
  AssignAxisValues(to.axisValues, from.axisValues);
  to.feat = from.feat;
  // stepNumber, position, eventPosition, wrapDepth, feedRate, the three spindle speeds, the
  // six change and mode bytes, both spindle directions, flowWord, flowValue, tcpState,
  // crcState, time, targetEvent.
  CopyPlainRun<0>(to.stepNumber, to.targetEvent, from.stepNumber);
  to.interp = from.interp;
  if (!SameShortText(to.axisSetName, from.axisSetName)) to.axisSetName = from.axisSetName;
  to.axisSetFlow = from.axisSetFlow;
  if (!SameShortText(to.axisSetIdName, from.axisSetIdName)) to.axisSetIdName = from.axisSetIdName;
  // flagA, flagB, pathIndex.
  CopyPlainRun<8>(to.flagA, to.pathIndex, from.flagA);
}

bool PostFlow1HasStateWord() { return gFlow1HasStateWord; }

bool IsPostSyncPos(const FlowPos& pos, const CFeature& feat) {
  if ((pos.FeatState == 0 || pos.FeatState == 1) && pos.FeatIndex == 0) return true;
  return IsMarkerNamed(feat, "MRK.PI.InterOp First Synch Pos") || IsMarkerNamed(feat, "MRK.PI.InterOp Last Synch Pos");
}

PostProgItr::PostProgItr() : itr_(std::make_unique<ProgItr>()) { Start(); }

PostProgItr::PostProgItr(const PostProgItr& o)
    : itr_(CloneProgItr(*o.itr_)),
      started_(o.started_),
      eventSinceSync_(o.eventSinceSync_),
      steps_{*o.prev_, *o.cur_},
      pending_(o.pending_),
      toolSpindles_(o.toolSpindles_),
      partSpindles_(o.partSpindles_) {}

PostProgItr& PostProgItr::operator=(const PostProgItr& o) {
  if (this == &o) return *this;
  itr_.reset(CloneProgItr(*o.itr_));
  started_ = o.started_;
  eventSinceSync_ = o.eventSinceSync_;
  *prev_ = *o.prev_;
  *cur_ = *o.cur_;
  pending_ = o.pending_;
  toolSpindles_ = o.toolSpindles_;
  partSpindles_ = o.partSpindles_;
  return *this;
}

PostProgItr::~PostProgItr() = default;

bool PostProgItr::FlowDone() const { return itr_->FlowIsDone(PostCurrentFlow()); }

void PostProgItr::Start() {
  ProgItrSettings settings;
  BuildPostItrOptions(settings);
  itr_->Reset(settings);
  const FlowInfo* f1 = itr_->flow_info(1);
  gFlow1HasStateWord = f1 && f1->TLOffset != 0;
  started_ = 0;
  eventSinceSync_ = 0;
  pending_.clear();
  toolSpindles_.assign(itr_->get_impl().TGStates.size(), PostSpindleRec{});
  partSpindles_.assign(itr_->get_impl().WPStates.size(), PostSpindleRec{});
  SaveSpindles();
  Capture(*cur_);
  *prev_ = *cur_;
}

bool PostProgItr::IsEventPos(PostFeatFilter filter) const {
  const CFeature& f = cur_->feat.feature;
  if (!IsMoveElemKind(f.type) && !PostCountsAsEventFeature(*cur_, eventSinceSync_ != 0)) return false;
  if (cur_->position.FeatState != 0) return true;
  return !filter || filter(f);
}

bool PostProgItr::Next(PostFeatFilter filter) {
  if (!Advance(filter)) return false;
  SaveSpindles();
  return true;
}

inline bool PostProgItr::Advance(PostFeatFilter filter, bool* atEvent) {
  if (!pending_.empty()) {
    std::swap(prev_, cur_);
    *cur_ = pending_.back();
    pending_.pop_back();
    if (atEvent) *atEvent = IsEventPos(filter);
    return true;
  }
  const int32_t flow = PostCurrentFlow();
  if (FlowDone()) return false;
  if (!eventSinceSync_ && started_ && IsEventPos(filter)) eventSinceSync_ = 1;
  // The current step becomes the one before; the next one is written over the older record.
  std::swap(prev_, cur_);
  const FlowInfo* f;
  for (;;) {
    if (!itr_->Next() || itr_->FlowIsDone(flow)) {
      // No next step: the current one stays, and is the step before as well.
      *cur_ = *prev_;
      return false;
    }
    f = itr_->flow_info(flow);
    if (itr_->FlowHasPending(flow) || (f && f->StepEnd < 0.9999999)) continue;
    break;
  }
  started_ = 1;
  // The flow's record as Capture would look it up: the iterator has not moved since, and the
  // current flow is the one read above (its writers are the run's set-up, the pre-load and the
  // flow loop commands, none of which the iterator's step reaches).
  Capture(*prev_, f);
  if (MarkerStepsEnabled()) ApplyPostMarkerRules(*this);
  if (IsPostSyncPos(cur_->position, cur_->feat.feature)) eventSinceSync_ = 0;
  const bool event = IsEventPos(filter);
  if (event) cur_->eventPosition = cur_->position;
  if (atEvent) *atEvent = event;
  if (PostUsesStepLoops() && cur_->position.FeatState == 1 && prev_->position.FeatState == 0) MakePostCheckpoint();
  return true;
}

void PostProgItr::Capture(const AxisStateRecord& was) { Capture(was, itr_->flow_info(PostCurrentFlow())); }

void PostProgItr::Capture(const AxisStateRecord& was, const FlowInfo* f) {
  const ProgItr& itr = *itr_;
  const int32_t flow = PostCurrentFlow();
  const ProgItr::impl& d = itr.get_impl();
  AxisStateRecord& s = *cur_;
  // Operation context. The flow's own fields are read where the iterator's getters would read
  // them, once: the getters look the flow up again at each call.
  const OpInstID next = f ? f->NextOp.id : itr.GetNextOpInst(flow).id;
  OpInstID op = f ? f->CurOp.id : itr.GetCurOpInst(flow).id;
  if (!(started_ && op.op > 0)) op = next;
  s.op = op.op > 0 ? op : was.op;
  s.nextOp = next;
  s.turretGroup = f ? f->CurTG : itr.GetFlowTG(flow);
  const TGState* tg = s.turretGroup >= 1 && size_t(s.turretGroup) <= d.TGStates.size()
                          ? &d.TGStates[size_t(s.turretGroup - 1)]
                          : nullptr;
  s.station = tg ? tg->tool_number() : 0;
  // A group at work piece 1 answers 1 whatever else holds (GetTGCurWP's first answer, read
  // here from the group at hand: `tg` is the state GetTGCurWP looks up).
  const int32_t tgWP =
      s.turretGroup > 0 ? (tg && tg->CurWP == 1 ? 1 : itr.GetTGCurWP(s.turretGroup)) : 0;
  s.partSpindle = tgWP > 0 ? tgWP : (f ? f->CurWP : itr.GetFlowWP(flow));
  // GetLastEventKind of the flow at hand: its kind, the no-event kind answered as itself.
  s.targetEvent = f ? f->LastEventKind : NoAutoParkEvent;
  AssignAxisValues(s.axisValues, itr.GetCurAxisVals());

  // Element of the step, converted for posting.
  if (started_ && f) {
    // The post stops only at the end of an element (Advance passes the steps the iterator cuts
    // it into), so its move is the whole element, not the iterator's last step of it. Every
    // member is written here, so the record is not made afresh first.
    s.feat.feature = f->StepStart > 0 && f->StepEnd >= 0.9999999 ? f->CurFeat : f->StepFeat;
    // Mostly empty already: reset only when held, without the library's swap through a temporary.
    if (s.feat.geometry) s.feat.geometry.reset();
    if (s.feat.geometry2) s.feat.geometry2.reset();
    s.feat.op = f->CurOp.id;
    s.feat.flags[0] = f->FeatOriginOffset;
    s.feat.flags[1] = f->FeatToEdge;
    s.feat.flags[2] = f->FeatPolar;
    s.feat.flags[3] = f->FeatWrapped;
    s.feat.wrapRadius = f->WrapDepth;
  } else {
    s.feat = StepFeatureRecord{};
  }
  if (PostFeatureMayConvert(s.feat.feature.type)) ConvertPostFeature(s);

  // The flow's position, written in place from the flow already at hand (what `GetFlowInfo`
  // reports, without looking the flow up again and copying through a temporary).
  if (f) {
    itr.FlowPosOf(*f, s.position);
  } else {
    FlowPos pos;
    itr.GetFlowInfo(flow, pos);
    s.position = pos;
  }
  // The last event position stays until the step is one (Advance).
  s.eventPosition = was.eventPosition;
  s.stepNumber = itr.GetStepCount();
  s.pathIndex = f ? f->PathIndex : -1;
  s.feedRate = f ? f->StepFeed : -1;
  s.feedPerRev = f ? f->FeedPerRev : 0;

  // Spindles.
  const WPState* wp = s.partSpindle >= 1 && size_t(s.partSpindle) <= d.WPStates.size()
                          ? &d.WPStates[size_t(s.partSpindle - 1)]
                          : nullptr;
  if (wp) {
    s.partSpindleSpeed = wp->RPM;
    s.partSurfaceSpeed = wp->SUPM;
    s.partSpeedFixed = wp->RPMFixed;
    s.partSpindleDir = wp->RPM == 0 ? 2 : (wp->Dir ? 1 : 0);
  } else {
    s.partSpindleSpeed = 0;
    s.partSurfaceSpeed = 0;
    s.partSpeedFixed = 1;
    s.partSpindleDir = 2;
  }
  s.toolSpindleSpeed = tg ? tg->RPM : 0;
  s.toolSpindleDir = (!tg || tg->RPM == 0) ? 2 : (tg->Dir ? 1 : 0);

  s.wrapDepth = f ? f->WrapDepth : 0;
  s.time = started_ ? itr.GetTime() : -1;
  // FlowIsDone of the flow at hand, read from it without looking it up again: a flow is done
  // unless it is numbered and active (the iterator's test), and `f` is the flow that look-up
  // finds, as nothing here moves the iterator.
  s.crcState = (f && f->FlowNum > 0 && f->Active) ? f->CRCState : 0;
  s.tcpState = tg ? tg->TCPState : 0;
  s.flowWord = f ? f->TLOffset : 0;
  s.flowValue = f ? f->ToolSubPos : 0;

  if (f) {
    AssignInterpSetIDs(s.interp, started_ ? f->CurInterp : f->NextInterp);
    // The set's name seldom changes from step to step: written only where it does.
    const std::string& setName = started_ && !f->CurAxisSet.empty() ? f->CurAxisSet : f->NextAxisSet;
    if (!SameShortText(s.axisSetName, setName)) s.axisSetName = setName;
    s.axisSetFlow = f->AxisSetKey.first;
    if (!SameShortText(s.axisSetIdName, setName)) s.axisSetIdName = setName;
  } else {
    s.interp = was.interp;
    s.axisSetName = was.axisSetName;
    s.axisSetFlow = was.axisSetFlow;
    s.axisSetIdName = was.axisSetIdName;
  }

  // Change flags against the spindles saved before the step.
  s.toolSpeedChanged = s.toolDirChanged = 0;
  if (s.turretGroup >= 1 && size_t(s.turretGroup) <= toolSpindles_.size()) {
    const PostSpindleRec& was = toolSpindles_[size_t(s.turretGroup - 1)];
    s.toolSpeedChanged = std::fabs(s.toolSpindleSpeed - was.rpm) > kSpeedTol;
    s.toolDirChanged = s.toolSpindleDir != was.dir;
  }
  s.partSpeedChanged = s.partDirChanged = 0;
  if (s.partSpindle >= 1 && size_t(s.partSpindle) <= partSpindles_.size()) {
    const PostSpindleRec& was = partSpindles_[size_t(s.partSpindle - 1)];
    s.partDirChanged = s.partSpindleDir != was.dir;
    const double diff = s.partSpeedFixed ? s.partSpindleSpeed - was.rpm : s.partSurfaceSpeed - was.surface;
    s.partSpeedChanged = std::fabs(diff) > kSpeedTol;
  }
  s.flagA = 0;
  s.flagB = was.flagB;
  // A part spindle that another flow drives is that flow's to report.
  if (wp && wp->MovingFlow > 0 && wp->MovingFlow != flow) {
    s.partSpeedFixed = 1;
    s.partSpeedChanged = 0;
  }
}

void PostProgItr::SaveSpindles() {
  const ProgItr::impl& d = itr_->get_impl();
  // Both lists walked together up to the end of the shorter, by pointer: the ends are taken once
  // (the stores below cannot move them, but the compiler cannot tell), and no count is divided
  // out of a list's bytes.
  const TGState* tg = d.TGStates.data();
  const TGState* const tgEnd = tg + d.TGStates.size();
  for (PostSpindleRec *r = toolSpindles_.data(), *const end = r + toolSpindles_.size(); r != end && tg != tgEnd;
       ++r, ++tg) {
    r->rpm = tg->RPM;
    r->dir = tg->RPM == 0 ? 2 : (tg->Dir ? 1 : 0);
  }
  const WPState* wp = d.WPStates.data();
  const WPState* const wpEnd = wp + d.WPStates.size();
  for (PostSpindleRec *r = partSpindles_.data(), *const end = r + partSpindles_.size(); r != end && wp != wpEnd;
       ++r, ++wp) {
    r->fixed = wp->RPMFixed;
    r->surface = wp->SUPM;
    r->rpm = wp->RPM;
    const double applies = wp->RPMFixed ? wp->RPM : wp->SUPM;
    r->dir = applies > 0 ? (wp->Dir ? 1 : 0) : 2;
  }
}

bool PostProgItr::SeekTo(const FlowPos& pos) {
  if (FlowPosBefore(pos, prev_->position)) {
    PostProgItr* checkpoint = PostCheckpointItr();
    if (!checkpoint || FlowPosBefore(pos, checkpoint->prev_->position)) {
      Start();
      if (this == PostMainItr()) MakePostCheckpoint();
    } else if (checkpoint != this) {
      *this = *checkpoint;
    }
  }
  return AdvanceTo(pos);
}

bool PostProgItr::AdvanceTo(const FlowPos& pos) {
  bool moved = false;
  while (FlowPosBefore(cur_->position, pos)) {
    if (!Advance({})) return false;
    moved = true;
  }
  if (moved) SaveSpindles();
  return true;
}

bool PostProgItr::FindFirst(const PostItrTest& test, const FlowPos& limit) {
  for (bool moved = false;; moved = true) {
    if (!FlowPosBefore(cur_->position, limit)) return false;
    if (!test || test(*this)) {
      if (moved) SaveSpindles();
      return true;
    }
    if (!Advance({})) return false;
  }
}

bool PostProgItr::NextEvent(PostFeatFilter filter, const PostItrTest& test) {
  for (;;) {
    // The step's event test is the one Advance made: nothing between changes the step.
    bool event = false;
    if (!Advance(filter, &event)) return false;
    if (PostRangeOver(*this)) return false;
    if (event && (!test || test(*this))) {
      SaveSpindles();
      return true;
    }
  }
}

bool PostProgItr::FindEvent(PostFeatFilter filter, const PostItrTest& test) {
  for (bool moved = false;; moved = true) {
    if (IsEventPos(filter) && (!test || test(*this))) {
      if (moved) SaveSpindles();
      return true;
    }
    if (!Advance(filter)) return false;
    if (PostRangeOver(*this)) return false;
  }
}
