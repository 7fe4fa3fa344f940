#include "solids/build/solid_from_record.h"

#include <algorithm>
#include <vector>

#include "geometry/attr_lists.h"
#include "solids/selection/solid_list.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"

namespace {

// The source's picks, named again by the entities of the new body that carry the same ids.
void MovePicks(int32_t source, int32_t target) {
  CSolidList& list = GetSolidSelectList();
  CSolidListBody* from = list.LocateBody(source);
  if (!from) return;
  std::vector<SolidListItem> items;
  for (int i = 0; i < from->Size(); ++i) items.push_back(from->At(i));
  // Picked again in the order they were first picked, so the pick order reads the same.
  std::sort(items.begin(), items.end(), [](const SolidListItem& a, const SolidListItem& b) { return a.stamp < b.stamp; });
  const CBiId body = GetSolidBiId(target);
  list.RemoveBody(source, false);
  for (const SolidListItem& item : items) {
    const CBiEntity again(body, CBiGeometry(UBiEntity(item.tag)).id());
    if (!again.is()) continue;
    list.AddWithValue(target, again.entity(), item.kind, item.value, false);
  }
}

}  // namespace

int32_t MakeSolidFromRecord(int32_t source, const SolidRec& record, CBiId body) {
  SolidRec r = record;
  r.bodyId = uint64_t(body);
  const int32_t n = AddSolidNamedLike(source, r);
  if (n == 0) return 0;
  char comment[256];
  SetSolidComment(n, GetSolidComment(source, comment));
  const SolidRec* src = GetSolidRecPtr(source);
  const bool stashed = src && src->stashed;
  const int32_t attrSet = src ? src->attrSet : -1;
  if (attrSet >= 0) SetSolidAttrSet(n, DupAttrSet(attrSet));
  MovePicks(source, n);
  SetSolidStatus(source, 3);
  if (stashed) InvalSolidBox(source);
  return n;
}
