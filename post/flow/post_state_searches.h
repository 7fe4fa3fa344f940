#pragma once
// Finding machine situations away from where the post stands: the tests a search runs a copy of
// a posting iterator forward with (marker, cutting step, postable move, capture of the state
// where the test holds), and the searches themselves, from a position or from the checkpoint.
// The post's own iterators never move.
#include <string>

#include "post/flow/post_prog_itr.h"

// ---- Element tests ----
// The fifth attribute field of a motion element, AXIS MOVE or SET NODE POS; -1 otherwise.
int32_t PostAttrNibble5(const CFeature& f);
// A motion element, AXIS MOVE or SET NODE POS whose fifth attribute field has bits 2 and 3 set
// (an element without attributes passes).
bool IsMarkedElement(const CFeature& f);
// The same with bits 0 and 1 clear (the field is 12); an element without attributes fails.
bool IsCuttingStep(const CFeature& f);
// A motion other than a dwell, or an AXIS MOVE of no axis or of an axis not named "SystemAxis:...".
bool IsPostableMove(const CFeature& f);
// The automatic park tool-control element of an event kind.
bool IsAutoParkOfEvent(const CFeature& f, int32_t eventKind);

// ---- Iterator tests ----
// The flow the iterator posts stands on a marked element in an arriving (cp2) or leaving (cp3)
// phase, or in any phase.
bool Cp2Test(const PostProgItr& it);
bool Cp3Test(const PostProgItr& it);
bool MarkedElemTest(const PostProgItr& it);
// The current feature is the named marker of exactly this text.
PostItrTest AtCustomFeat(const char* marker);
PostItrTest AnyStepTest();
// Copies the current state into *out and holds.
PostItrTest CaptureCurrentTest(AxisStateRecord* out);
// Copies a cutting step into *out and holds there (first) or runs on (last).
PostItrTest CaptureFirstCuttingStepTest(AxisStateRecord* out);
PostItrTest CaptureLastCuttingStepTest(AxisStateRecord* out);
PostItrTest PostableMoveTest();
// A flow-end automatic park, while held is set.
PostItrTest FlowEndParkTest(bool held);

// ---- Searches on copies ----
enum class ReportState { Current, Previous };
// From start up to limit on a copy of the main iterator; out gets the step where test held (or
// where the search stopped) or the step before it.
bool SearchFromPos(const FlowPos& start, const FlowPos& limit, const PostItrTest& test, AxisStateRecord& out,
                   ReportState which);
// From the checkpoint up to the range end; the post error message when test never held.
void SearchFromCheckpoint(const PostItrTest& test, const char* message, AxisStateRecord& out, ReportState which);
void FindCp2State(AxisStateRecord& out);
void FindCp3State(AxisStateRecord& out);
void FindCustomFeatState(AxisStateRecord& out, const char* marker);
// The machine where the entering operation starts: at its start marker, or, for links that
// write none, at the end of its approach; "Couldn't find required custom feature" otherwise.
void FindOpStartState(AxisStateRecord& out);
// The machine where the leaving operation ends: at its end marker, or at the end of its own
// toolpath; the same error otherwise.
void FindOpEndState(AxisStateRecord& out);
// The first event step from start before end that test accepts, on a copy of the main iterator
// with the run's limit set to end for the search.
bool FindEventBetween(const FlowPos& start, const FlowPos& end, const PostItrTest& test);
// The first step at or after the current loop section's start.
AxisStateRecord& GetLoopStartStep(AxisStateRecord& out);
