// Not built yet: the finishing steps of a level's pass records. The records stay as the pass
// building made them: no reversed approaches, no re-generated trim passes, no grouping, ordering
// or overlap links.
#include "toolpaths/pocket/pass_finishing.h"

void ReverseStockApproachPasses(trPockShapes&, const trShapeList&, CPath&, int32_t, trPassList&, double, int16_t,
                                const trOpInfo&, int32_t) {}
void RegenerateTrimPasses(int32_t, trPassList&, CPath&, const trShapeList&, CPath&, double, double, const trOpInfo&,
                          int16_t, int32_t, int32_t) {}
void StampPassRecords(int32_t, trPassList&, int16_t, const trOpInfo&, const std::shared_ptr<CProcGeo>&, CPath&) {}
void OrderPassRecordsWithStockGroups(trPassList&, int32_t, int32_t, CPath&) {}
void LinkOverlappingPassRecords(trPassList&, int32_t, int32_t) {}
