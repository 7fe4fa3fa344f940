/*
 * Answers the post program's number and boolean requests about synchronisation points. One route
 * asks for the working operation's sync point of a given kind; the other turns a sync id into its
 * place in the post's sync order and that into an output number. Throughout, 0 stands for no
 * number, and the fallbacks and tests rely on it.
 */
#include "post/builtins/sync_numbers.h"

#include "machine/progitr/ctool_fields.h"
#include "machine/progitr/post_itr_data.h"
#include "pathdata/elements/feature.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/number_results.h"
#include "post/builtins/sequence_booleans.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_step_states.h"

namespace {

constexpr int32_t kSyncMarkerCode = 9;

int16_t WorkingOp() { return CurWhichOp().op; }

template <int32_t Kind>
void N_SyncNumberOfKind() { PushNumericConstant(OpSyncPointNumber(WorkingOp(), Kind)); }
// A kind, or the other kind when the first gives no number.
int32_t EitherKind(int32_t first, int32_t second) {
  // The first kind has priority: if kinds 4 and 7 give 5 and 12 the result is 5, and 12 is used
  // when kind 4 gives 0.
  const int32_t n = OpSyncPointNumber(WorkingOp(), first);
  return n != 0 ? n : OpSyncPointNumber(WorkingOp(), second);
}
void N_SyncNumberKind4Or7() { PushIntegerResult(EitherKind(4, 7)); }
void N_SyncNumberKind1Or8() { PushIntegerResult(EitherKind(1, 8)); }
void N_SyncNumberDefault() { PushIntegerResult(DefaultSyncNumber()); }
void N_StepSyncNumber() { PushIntegerResult(StepSyncNumber()); }

// Number 297 and this boolean share StepSyncNumber, so they agree within a move. This test asks
// for a value above 0, whereas boolean 403 accepts any value other than 0.
bool B_StepSyncNumberPositive() { return StepSyncNumber() > 0; }
bool B_DefaultSyncNumberNonZero() { return DefaultSyncNumber() != 0; }
template <int32_t Kind>
bool B_SyncNumberOfKindNonZero() { return OpSyncPointNumber(WorkingOp(), Kind) != 0; }

}  // namespace

int32_t StepSyncNumber() {
  const CFeature& f = GetStepState(GetCurStepStateID(false, true)).feat.feature;
  // The type is tested before the code because the code and the A field are read as tool-control
  // data; in a marker A holds the sync id.
  if (f.type != kFeatCTool || ctool::Code(f) != kSyncMarkerCode) return 0;
  return SyncNumberFor(GetPostSyncOrder(ctool::A(f), 0));
}

int32_t DefaultSyncNumber() { return SyncNumberFor(GetPostSyncOrder(-1, 0)); }

void RegisterSyncNumberBuiltins() {
  struct NumberRow {
    int32_t id;
    BuiltinNumberFn fn;
  };
  // The ids do not follow the kinds' order: kinds 2 and 3 are numbers 476 and 477, with booleans
  // 521 and 522 testing the same two.
  static const NumberRow kNumbers[] = {
      {494, &N_SyncNumberOfKind<0>}, {496, &N_SyncNumberOfKind<1>}, {476, &N_SyncNumberOfKind<2>},
      {477, &N_SyncNumberOfKind<3>}, {495, &N_SyncNumberOfKind<4>}, {493, &N_SyncNumberOfKind<5>},
      {295, &N_SyncNumberKind4Or7},  {296, &N_SyncNumberKind1Or8},  {365, &N_SyncNumberDefault},
      {297, &N_StepSyncNumber},
  };
  for (const NumberRow& r : kNumbers) SetNumberBuiltin(r.id, r.fn);

  struct BooleanRow {
    int32_t id;
    BuiltinBooleanFn fn;
  };
  static const BooleanRow kBooleans[] = {
      {277, &B_StepSyncNumberPositive},
      {403, &B_DefaultSyncNumberNonZero},
      {521, &B_SyncNumberOfKindNonZero<2>},
      {522, &B_SyncNumberOfKindNonZero<3>},
  };
  for (const BooleanRow& r : kBooleans) SetBooleanBuiltin(r.id, r.fn);
}
