#pragma once
// The program iterator's dispatch of marker elements (type 28, by their exact text) and
// tool-control elements (type 4, by their code). The tables are fixed; the two maps are filled
// from them on first use and never change.
//
// A handler's answer: true when the element needs nothing more, false when the iterator goes on
// to treat it like any other element.
#include <cstdint>
#include <map>
#include <string>

#include "pathdata/elements/feature.h"
#include "machine/progitr/prog_itr.h"

using ProgItrHandler = bool (*)(const CFeature& element, FlowInfo& flow, ProgItr::impl& itr);

struct MarkerHandlerEntry {
  const char* name;
  ProgItrHandler handler;
};
struct CToolHandlerEntry {
  int32_t code;
  ProgItrHandler handler;
};

inline constexpr int32_t kMarkerHandlerCount = 16;
inline constexpr int32_t kCToolHandlerCount = 19;
extern const MarkerHandlerEntry MarkerHandlerTable[kMarkerHandlerCount];
extern const CToolHandlerEntry CToolHandlerTable[kCToolHandlerCount];

// The tool-control code the iterator handles itself, before any lookup.
inline constexpr int32_t kIteratorOwnCToolCode = 6;

const std::map<std::string, ProgItrHandler>& GetMarkerHandlerMap();
const std::map<int32_t, ProgItrHandler>& GetCToolHandlerMap();

// The handler of the element's marker text, called with the flow of number flowNumber (from 1)
// and the iterator's working state. False when the element is not a marker, its text has no
// handler (exact, case-sensitive match) or there is no such flow.
bool CallMarkerHandler(ProgItr& itr, const CFeature& element, int32_t flowNumber);
// Code 6 is the iterator's own: true. A code without a handler needs nothing more: true.
// Otherwise the handler's answer; false when the element is not a tool-control element or there
// is no such flow (the iterator then treats it like any other element).
bool CallCToolHandler(ProgItr& itr, const CFeature& element, int32_t flowNumber);

// Axis-synch elements couple (or, mode 3, uncouple) two named axes; set-node-position elements
// give a component state its node position. Both answer whether the flow goes on.
bool HandleAxisSynch(ProgItr& itr, const CFeature& element, int32_t flowNumber);
// The component state that owns a node-position record's node: a turret group for its group,
// station, tool, touch-off and holder nodes (a tool's by its group), a work piece for its own and
// its part node, an accessory for a component node; null for other kinds or numbers out of range.
CompState* NodePosOwnerState(ProgItr& itr, const MachTree::NodeID& id);
// Copies the element's node-position record into the owner's node set; always consumed.
bool HandleSetNodePos(ProgItr& itr, const CFeature& element, int32_t flowNumber);

// Incidental-cutting rules: a valid rule not yet present is added at its sorted place.
bool AddIncidentalRule(ProgItr::impl& d, const IncidentalRule& rule);
bool RemoveIncidentalRule(ProgItr::impl& d, const IncidentalRule& rule);
