#pragma once
// The two step loops between operations, walked by the feature states (previous, current and
// next step in 16, 17 and 18): the moves of the approach into the operation the post enters,
// and the moves of the retract out of the operation it leaves. Each loop runs the main
// iterator's event steps over its range of the current flow; a post of the old loop style whose
// range holds no step gets the range as one point instead (state 20).

// The post walks its loops in the newer style: its definition allows custom features, or it is
// not a legacy looper post (also without a definition).
bool NewStyleLoops();

// Into the entering operation: from where the traverse to it starts (the leaving operation's
// retract end; its own op change position when the post includes the off-part steps; its
// approach start at a tool or work piece change or, with the off-part steps, as the first
// operation of its flow) to the end of its approach. Without a step in the range, an old-style
// post stands at the entering operation's start state (27).
void StartApproachSteps();
// Out of the leaving operation: from its end to its retract end (to the entering operation's
// op change position when the post includes the off-part steps and the toolpath is not passed
// yet). Without a step in the range, an old-style post stands at the leaving operation's last
// state (10).
void StartRetractSteps();
// One step on in either loop; false, changing nothing, at the end of the range.
bool NextInterOpStep();
