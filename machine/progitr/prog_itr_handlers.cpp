#include "machine/progitr/prog_itr_handlers.h"

#include <cstring>

#include "services/log.h"

namespace {

// The element handlers are the program iterator's; until it lands every entry reaches one of
// these, which says so in the debug log and answers "not handled", so the iterator treats the
// element like any other.
bool PendingMarkerHandler(const CFeature& element, FlowInfo& flow, ProgItr::impl&) {
  const size_t n = strnlen(element.u.custom_feat.name, kMarkerNameSize);
  KvLogDebug("program iterator: marker \"%.*s\" on flow %d is not handled yet",
             static_cast<int>(n), element.u.custom_feat.name, flow.FlowNum);
  return false;
}

bool PendingCToolHandler(const CFeature& element, FlowInfo& flow, ProgItr::impl&) {
  KvLogDebug("program iterator: tool-control code %d on flow %d is not handled yet",
             element.u.ctool.code, flow.FlowNum);
  return false;
}

}  // namespace

const MarkerHandlerEntry MarkerHandlerTable[kMarkerHandlerCount] = {
    {"MRK.PI.InterOp AxisSet Change", PendingMarkerHandler},
    {"MRK.PI.InterOp Op Switch", PendingMarkerHandler},
    {"MRK.PI.InterOp TC Lock", PendingMarkerHandler},
    {"MRK.PI.InterOp TC ID Change", PendingMarkerHandler},
    {"MRK.UTool.TlOffset", PendingMarkerHandler},
    {"MRK.UTool.SubPos", PendingMarkerHandler},
    {"MRK.PI.PolarInterpOn", PendingMarkerHandler},
    {"MRK.PI.PolarInterpOff", PendingMarkerHandler},
    {"MRK.PI.CylInterpOn", PendingMarkerHandler},
    {"MRK.PI.CylInterpOff", PendingMarkerHandler},
    {"MRK.PI.FeedPerMin", PendingMarkerHandler},
    {"MRK.PI.FeedPerRev", PendingMarkerHandler},
    {"MRK.PI.UtilOpError", PendingMarkerHandler},
    {"MRK.PI.ParkLoc", PendingMarkerHandler},
    {"MRK.PI.ClearIncidental", PendingMarkerHandler},
    {"MRK.PI.ModIncidental", PendingMarkerHandler},
};

// Codes in table order; several have no name of their own in eCToolType.
const CToolHandlerEntry CToolHandlerTable[kCToolHandlerCount] = {
    {7, PendingCToolHandler},
    {8, PendingCToolHandler},
    {UserFeedCT, PendingCToolHandler},
    {StartEntryCT, PendingCToolHandler},
    {EndEntryCT, PendingCToolHandler},
    {FeedPctCT, PendingCToolHandler},
    {UserRPMCT2, PendingCToolHandler},
    {UserRPMCT, PendingCToolHandler},
    {59, PendingCToolHandler},
    {SpindleModeCT, PendingCToolHandler},
    {TCPModeCT, PendingCToolHandler},
    {57, PendingCToolHandler},
    {58, PendingCToolHandler},
    {9, PendingCToolHandler},
    {13, PendingCToolHandler},
    {11, PendingCToolHandler},
    {12, PendingCToolHandler},
    {5, PendingCToolHandler},
    {RLevelCT, PendingCToolHandler},
};

const std::map<std::string, ProgItrHandler>& GetMarkerHandlerMap() {
  static const std::map<std::string, ProgItrHandler> map = [] {
    std::map<std::string, ProgItrHandler> m;
    for (const MarkerHandlerEntry& e : MarkerHandlerTable) m.emplace(e.name, e.handler);
    return m;
  }();
  return map;
}

const std::map<int32_t, ProgItrHandler>& GetCToolHandlerMap() {
  static const std::map<int32_t, ProgItrHandler> map = [] {
    std::map<int32_t, ProgItrHandler> m;
    for (const CToolHandlerEntry& e : CToolHandlerTable) m.emplace(e.code, e.handler);
    return m;
  }();
  return map;
}

bool CallMarkerHandler(ProgItr& itr, const CFeature& element, int32_t flowNumber) {
  if (element.type != kFeatMarker) return false;
  // A damaged record may lack the name's NUL: such a name matches nothing.
  const size_t n = strnlen(element.u.custom_feat.name, kMarkerNameSize);
  if (n == kMarkerNameSize) return false;
  const auto& map = GetMarkerHandlerMap();
  const auto it = map.find(std::string(element.u.custom_feat.name, n));
  if (it == map.end()) return false;
  FlowInfo* flow = itr.flow_info(flowNumber);
  if (flow == nullptr) {
    KvLogInfo("program iterator: marker \"%s\" for flow %d, which does not exist", it->first.c_str(),
              flowNumber);
    return false;
  }
  return it->second(element, *flow, itr.get_impl());
}

bool CallCToolHandler(ProgItr& itr, const CFeature& element, int32_t flowNumber) {
  if (element.type != kFeatCTool) return false;
  const int32_t code = element.u.ctool.code;
  if (code == kIteratorOwnCToolCode) return true;
  const auto& map = GetCToolHandlerMap();
  const auto it = map.find(code);
  if (it == map.end()) return true;
  FlowInfo* flow = itr.flow_info(flowNumber);
  if (flow == nullptr) {
    KvLogInfo("program iterator: tool-control code %d for flow %d, which does not exist", code,
              flowNumber);
    return false;
  }
  return it->second(element, *flow, itr.get_impl());
}
