/*
 * Takes a coordinate system out of the part, dealing first with the operations, entities and
 * solids that refer to it. DeleteCurrentCS drives the work: it refreshes the use count, picks a
 * replacement, asks the user when it has to, and then has the users either moved or deleted. Both
 * of those routes count uses down as they go, but only a fresh recount at their end decides
 * whether the record may go. Entity access works on the current workgroup, so both routes switch
 * to each workgroup in turn and restore the former one afterwards.
 */
#include "app/context/delete_cs.h"

#include "app/current_context.h"
#include "app/window_table.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_repaint.h"
#include "document/operations.h"
#include "document/op_queries.h"
#include "document/op_setters.h"
#include "document/partio/part_document.h"
#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/cs_find.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/joins.h"
#include "geometry/machine_cs.h"
#include "geometry/workgroups.h"
#include "services/alerts.h"
#include "solids/table/solid_table.h"
#include "solids/windows/body_bag.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int32_t kOpMoveUndo = 6;
constexpr int32_t kOpNewDelUndo = 5;
constexpr int32_t kGeoEditUndo = 10;
constexpr int32_t kCSNewDelUndo = 11;
constexpr int16_t kCSList = 14;
constexpr int16_t kWGSettingsWindow = 58;
constexpr int16_t kAllWindows = 375;

constexpr int32_t kEntityTypes[] = {kGeoPoint, kGeoLine, kGeoCircle, kGeoCurve};

std::string Text(int16_t list, int16_t index) {
  char buf[256];
  getlocalresstr(buf, list, index);
  return buf;
}

// Gives a reference so that callers can change the stored count in place. For a missing record it
// refers to a shared dummy, set back to 0 on each such call, so reads give 0 and CountDown leaves
// it alone.
int32_t& UseCount(int16_t cs) {
  static int32_t none = 0;
  CSRec* r = GetCSRec(cs);
  if (!r) {
    none = 0;
    return none;
  }
  return r->useCount;
}

void CountDown(int16_t cs) {
  int32_t& n = UseCount(cs);
  if (n > 0) --n;
}

// Counts the references again; true when none is left. Leftovers are a counting fault: alert.
bool NoUsersLeft(int16_t cs) {
  CountCSUses(cs, true, true);
  if (UseCount(cs) == 0) return true;
  OK_Alert("Bad CS use count");
  return false;
}

// The workgroups of the table in list order, then workgroup 0 when it is in use.
std::vector<int16_t> WorkgroupsToVisit() {
  std::vector<int16_t> wgs;
  for (int16_t i = 1; i <= GetWGListCount(); ++i) {
    const int16_t wg = GetWGListEntry(i);
    if (wg > 0) wgs.push_back(wg);
  }
  // Workgroup 0 is skipped in the loop above and added here at most once, so its entities are not
  // handled twice.
  const WGRec* clip = GetWGRec(0);
  if (clip && clip->inUse) wgs.push_back(0);
  return wgs;
}

// The live entities of the current workgroup made in cs.
std::vector<GeoRef> EntitiesInCS(int16_t cs) {
  // The refs are gathered before anything is changed, so callers can alter or delete entities
  // without disturbing this walk over the slots. The wanted workgroup must already be current,
  // since GetGeoCS takes no workgroup.
  std::vector<GeoRef> out;
  const int16_t wg = GetCurWG();
  for (int32_t type : kEntityTypes) {
    const int32_t slots = GetGeoSlotCount(type);
    for (int32_t s = 1; s <= slots; ++s) {
      const GeoRef ref = MakeGeoRef(s, type);
      if (IsDeletedStatus(GetGeoStatus(wg, ref))) continue;
      if (GetGeoCS(ref) == cs) out.push_back(ref);
    }
  }
  return out;
}

// The two flags are kept apart because an operation holding cs both ways counts as two uses. An
// effective CS of 0 is not taken as a use of system 0.
bool OpUsesCS(int16_t op, int16_t cs, bool* viaCS, bool* viaEffective) {
  *viaCS = GetOpCS(op) == cs;
  *viaEffective = cs != 0 && GetOpEffectiveCS(op) == cs;
  return *viaCS || *viaEffective;
}

}  // namespace

int16_t GetReplacementCS(int16_t cs) {
  if (IsLatheCS(cs)) {
    const trMatrix& m = *GetCSMatrix(cs);
    // The third matrix column is the system's Z axis, which narrows the search for a turning CS.
    const TPt3d z{m.m[0][2], m.m[1][2], m.m[2][2]};
    const int16_t turning = FindTurningCS(GetCSWorkpiece(cs), false, &z);
    if (turning > 0 && turning != cs && IsValidCS(turning)) {
      const trMatrix& t = *GetCSMatrix(turning);
      bool sameAxes = true;
      // All nine axis terms must agree within 1e-9; a turning CS that shares only the Z direction
      // is passed over for the list search below.
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
          if (std::fabs(t.m[r][c] - m.m[r][c]) > 1e-9) sameAxes = false;
      if (sameAxes) return turning;
    }
  }
  // The system being replaced is never its own replacement.
  for (int16_t i = 0; i < GetCSListCount(); ++i) {
    const int16_t n = GetCSListEntry(i);
    if (n != cs && IsValidCS(n)) return n;
  }
  return 0;
}

// Works by subtraction, so the stored count must be fresh. With a count of 5, one operation using
// cs both ways takes 2 and one solid with a single matching field takes 1; the 2 left over are put
// down to geometry without looking at any entity. The loops stop early once the count reaches 0.
CSUsers GetCSUsers(int16_t cs) {
  CSUsers users;
  int32_t n = UseCount(cs);
  for (int16_t op = 1; op <= kMaxOps && n > 0; ++op) {
    if (GetOpStatus(op) == 0) continue;
    bool viaCS = false, viaEffective = false;
    if (!OpUsesCS(op, cs, &viaCS, &viaEffective)) continue;
    users.operations = true;
    n -= int32_t(viaCS) + int32_t(viaEffective);
  }
  for (int32_t s = 1; s <= SolidCount() && n > 0; ++s) {
    const SolidRec* r = GetSolidRecPtr(s);
    if (!r || r->status == 1) continue;
    if (r->cs == cs) {
      users.solids = true;
      --n;
    }
    if (r->wpCs == cs) {
      users.solids = true;
      --n;
    }
  }
  if (n > 0) users.geometry = true;
  return users;
}

bool MoveCSUsers(int16_t oldCS, int16_t newCS) {
  TempWGRec temp{GetCurWG(), 0};
  PushUndoState(kOpMoveUndo);
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (GetOpStatus(op) == 0) continue;
    // Both references are tested separately, so an operation that names oldCS twice is changed
    // twice and counted down twice.
    if (oldCS != 0 && GetOpEffectiveCS(op) == oldCS) {
      SetOpAltCS(op, newCS);
      CountDown(oldCS);
    }
    if (GetOpCS(op) == oldCS) {
      SetOpCS(op, newCS);
      CountDown(oldCS);
    }
  }
  bool switched = false;
  for (int16_t wg : WorkgroupsToVisit()) {
    SwitchTempWG(temp, wg);
    switched = true;
    const std::vector<GeoRef> inCS = EntitiesInCS(oldCS);
    if (inCS.empty()) continue;
    PushUndoState(kGeoEditUndo);
    for (const GeoRef& ref : inCS) {
      SetGeoCS(ref, newCS);
      CountDown(oldCS);
    }
    for (int32_t type : kEntityTypes) MarkWGListChanged(wg, type);
  }
  if (switched) RestoreTempWG(temp);
  {
    bool pushed = false;
    for (int32_t s = 1; s <= SolidCount(); ++s) {
      SolidRec* r = GetSolidRecPtr(s);
      if (!r || r->status == 1 || (r->cs != oldCS && r->wpCs != oldCS)) continue;
      if (!pushed) {
        PushUndoState(kGeoEditUndo);
        pushed = true;
        // The record is fetched again after the undo push, so the writes below do not rely on a
        // pointer taken before it.
        r = GetSolidRecPtr(s);
      }
      if (r->cs == oldCS) {
        r->cs = newCS;
        CountDown(oldCS);
      }
      if (r->wpCs == oldCS) {
        r->wpCs = newCS;
        CountDown(oldCS);
      }
    }
    if (pushed) MarkSolidGroupChanged(1);
  }
  // The receiving system has gained users, so its count is rebuilt too before the old one is
  // checked.
  CountCSUses(newCS, true, true);
  return NoUsersLeft(oldCS);
}

bool DeleteCSUsers(int16_t cs) {
  TempWGRec temp{GetCurWG(), 0};
  PushUndoState(kOpNewDelUndo);
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (GetOpStatus(op) == 0) continue;
    bool viaCS = false, viaEffective = false;
    if (!OpUsesCS(op, cs, &viaCS, &viaEffective)) continue;
    KillOp(op);
    if (viaCS) CountDown(cs);
    if (viaEffective) CountDown(cs);
  }
  bool switched = false;
  for (int16_t wg : WorkgroupsToVisit()) {
    SwitchTempWG(temp, wg);
    switched = true;
    const std::vector<GeoRef> inCS = EntitiesInCS(cs);
    if (inCS.empty()) continue;
    PushUndoState(kGeoEditUndo);
    GeoRefSet gone;
    for (const GeoRef& ref : inCS) {
      MarkGeoDeleted(ref);
      gone.Add(ref);
      CountDown(cs);
    }
    // Connections are cut once for the whole set, after every entity in it has been marked, so
    // that survivors keep no join to a deleted one.
    UnlinkGeoSet(gone);
    for (int32_t type : kEntityTypes) MarkWGListChanged(wg, type);
  }
  if (switched) RestoreTempWG(temp);
  {
    bool pushed = false;
    for (int32_t s = 1; s <= SolidCount(); ++s) {
      SolidRec* r = GetSolidRecPtr(s);
      if (!r || r->status == 1 || (r->cs != cs && r->wpCs != cs)) continue;
      if (!pushed) {
        PushUndoState(kGeoEditUndo);
        pushed = true;
        r = GetSolidRecPtr(s);
      }
      // Only solids of status 0 become status 3, leaving the bag first if stashed. Those with
      // other statuses keep theirs, yet their references to cs are still cleared below, or the
      // recount would find them.
      if (r->status == 0) {
        if (r->stashed) {
          RemoveFromBag(s);
          r = GetSolidRecPtr(s);
        }
        r->status = 3;
      }
      if (r->cs == cs) {
        r->cs = 1;
        CountDown(cs);
      }
      if (r->wpCs == cs) {
        r->wpCs = 1;
        CountDown(cs);
      }
    }
    if (pushed) MarkSolidGroupChanged(1);
  }
  return NoUsersLeft(cs);
}

std::string CSDeletionQuestion(int16_t cs, const CSUsers& users) {
  char head[800];
  std::snprintf(head, sizeof head, "%s %d %s ", Text(kCSList, 11).c_str(), int(cs), Text(kCSList, 9).c_str());
  std::string q = head;
  bool any = false;
  if (users.operations) {
    q += Text(kCSList, 6);
    any = true;
  }
  if (users.solids) {
    // The joining text depends on what follows. Operations, solids and geometry together give
    // texts 6, 12, 8, 10, 26; operations and solids alone give 6, 10, 8.
    if (any) q += Text(kCSList, users.geometry ? 12 : 10);
    q += Text(kCSList, 8);
    any = true;
  }
  if (users.geometry) {
    if (any) q += Text(kCSList, 10);
    q += Text(kCSList, 26);
  }
  return q;
}

void DeleteCurrentCS(bool silent) {
  const int16_t cs = GetCurCS();
  if (!IsValidCS(cs) || cs == 0) return;
  if (!silent && !CanModifyCS(cs)) return;
  CountCSUses(cs, true, true);
  // Chosen while the record still exists, because the lathe case reads its matrix and work piece.
  const int16_t replacement = GetReplacementCS(cs);
  if (UseCount(cs) > 0) {
    bool moveUsers = true;
    if (!silent) {
      const std::string question = CSDeletionQuestion(cs, GetCSUsers(cs));
      bool cancelled = false;
      moveUsers = Yes_No_Cancel_Alert_Titled(Text(kCSList, 4).c_str(), question.c_str(), &cancelled);
      if (cancelled) return;
    }
    CloseWindowByNumber(kWGSettingsWindow);
    BeginMultipleUndo();
    const bool cleared = moveUsers ? MoveCSUsers(cs, replacement) : DeleteCSUsers(cs);
    if (!cleared) {
      // What was moved or deleted stays, undoable; the system and the lists stay as they were.
      EndMultipleUndo();
      RefreshGeoWindow(false, nullptr);
      return;
    }
    PushUndoState(kCSNewDelUndo);
    EndMultipleUndo();
  } else if (!silent) {
    PushUndoState(kCSNewDelUndo);
  }

  // The operation CS is redirected first, since the path CS then copies its new value.
  if (GetCurOpCS() == uint16_t(cs)) SetCurOpCS(uint16_t(replacement));
  if (GetCurPathCS() == uint16_t(cs)) SetCurPathCS(GetCurOpCS());
  // The list position is read before the record goes, so that the selection lands on the neighbour
  // that moves up. Deleting the last of 5 entries (index 4) leaves 4, so the index becomes 3; an
  // empty list gives 0.
  int16_t index = GetCurCSListIndex();
  DeleteCSRecord(cs);
  const int16_t count = GetCSListCount();
  if (index >= count) index = int16_t(count - 1);
  if (index < 0) index = 0;
  const int16_t next = GetCSListEntry(index);
  if (next != 0) ChangeCurCS(next);
  // The index is taken from the CS that is really current, as ChangeCurCS may have left it
  // unchanged.
  SetCurCSListIndex(CSNumberToListIndex(GetCurCS()));

  RefreshGeoWindow(false, nullptr);
  SetPartChanged(true);
  if (const CSServiceHooks& h = GetCSServiceHooks(); h.refreshCSList) h.refreshCSList();
  SetCSWindowCaption();
  const WindowTableHooks& w = GetWindowTableHooks();
  if (w.invalidateItem) {
    if (gPaletteToolState == 40)
      w.invalidateItem(10, 20);
    else
      w.invalidateItem(11, 24);
  }
  UpdateAxisLabels(kAllWindows);
}
