#pragma once
// Loading the body of an operation instance into a flow: the path the flow replays (a custom
// path, the canned or stored toolpath, drill holes expanded) and the list of path events that
// fire along it, with the helpers that keep event positions right when a path is rebuilt.
#include <cstdint>
#include <vector>

#include "machine/progitr/prog_itr.h"

inline constexpr const char* kMrkOpPlaceHolder = "MRK.PI.Op Place Holder";

// Builds OpPath and PathEvents of the flow's current operation (0-based flow index).
void LoadFlowOpPath(ProgItr& itr, int flow);

// The utility tools of an operation as elements at their places on its stored toolpath, sorted
// by place. The creation run moves an operation's feed, spindle and compensation controls from
// its stored toolpath into its tool set, so the loaded path gets them back from here; the
// effective-path services, which read the tool sets, answer it from start-up. Without an answer
// no operation has a tool set.
using UToolFeatureSource = std::vector<PathEvent> (*)(int16_t op);
void SetUToolFeatureSource(UToolFeatureSource source);

// The tool-control codes that change state rather than move: 4, 11 to 13, 15 to 17, 37, 53.
bool IsStateChangeCTool(const CFeature& f);
// Copies source into dest without its state-change controls, which become events at the place
// they stood: (0, 0, -1) while dest has no moves, else (dest count - 1, 1, -1).
void ExtractStateChanges(CPath& source, CPath& dest, std::vector<PathEvent>& events);
// Moves the events from the cursor that lie on the copied piece [s, e] onto feature n, with
// parameters rescaled to the piece; returns the cursor past them.
size_t RemapPathEvents(std::vector<PathEvent>& events, size_t cursor, const PathPos& s, const PathPos& e, int32_t n);
// Adds n to the feature index of every event.
void ShiftPathEvents(std::vector<PathEvent>& events, int32_t n);
// Inserts the given features into path at their positions (records sorted by position), cutting
// the feature they fall on and moving the events with the pieces.
void InsertFeaturesAt(const std::vector<PathEvent>& records, CPath& path, std::vector<PathEvent>& events);
