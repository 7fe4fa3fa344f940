// The open part's settings that belong to no single operation, by field number: the part record
// and its information record, work piece 1 of the machine with its rotary axes, the posting
// settings and preferences, the part machining preferences and the machine list. One number
// means the same in every function that serves it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "display/geowindow/geo_repaint.h"
#include "display/pathcache/path_cache.h"
#include "document/op_texts.h"
#include "document/part_io.h"
#include "document/partio/part_document.h"
#include "geometry/coord_systems.h"
#include "geometry/cs_find.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_queries.h"
#include "machine/machlist/machine_list.h"
#include "machine/workpieces/park_positions.h"
#include "machine/workpieces/wp_rot_axes.h"
#include "machine/workpieces/wp_table.h"
#include "platform/codepage.h"
#include "plugins/api/partinfo/part_pref_record.h"
#include "plugins/api/qv_plugin.h"
#include "post/run/post_prefs.h"
#include "post/run/posting_bridge.h"
#include "solids/table/modeller_boxes.h"
#include "toolkit/items/item_real.h"
#include "tools/material/material_callbacks.h"

namespace {

// Answered for a number the called function does not serve. It is tested before the pointer, so an
// unknown field gives this even with a null buffer.
constexpr int32_t kUnhandled = -9;
constexpr int16_t kNoMachineCode = 24;  // the code of a part without a usable machine

bool PartOpen() { return rPart.open != 0; }
// Handled fields answer this whether or not the value could be served from a part.
int32_t Status() { return PartOpen() ? 0 : -1; }

// ---- Work piece 1 -------------------------------------------------------------------------------

// The coordinate system the part's positions are shown in: work piece 1's turning CS when it
// spins the part, else its base frame (0: no transform).
int16_t WorkCS() { return IsLatheWP(1) ? FindTurningCS(1, false, nullptr) : 0; }

// Takes a point from the base frame into the work coordinate system through that system's inverse
// matrix. WorkToBase applies the forward matrix, so the two undo each other, which the setter of
// field 7 relies on.
TPt3d BaseToWork(TPt3d p) {
  const int16_t cs = WorkCS();
  if (cs != 0) TransformPos(p, *GetCSInvMatrix(cs));
  return p;
}

TPt3d WorkToBase(TPt3d p) {
  const int16_t cs = WorkCS();
  if (cs != 0) TransformPos(p, *GetCSMatrix(cs));
  return p;
}

int32_t ToolChangeTG() { return FindFlowTGForWP(1, 1); }

// The three park positions of the tool-change location in the base frame; false without one.
bool ToolChangePos(TPt3d& p) {
  double v[3] = {0, 0, 0};
  for (int32_t axis = 0; axis < 3; ++axis)
    if (!GetParkAxisPos(1, ToolChangeTG(), axis, v[axis])) return false;
  // Assigned only once all three axes were read, so a failure leaves the caller's point as it was.
  p = TPt3d{v[0], v[1], v[2]};
  return true;
}

// The slot of the 4th (which 0) or 5th (which 1) rotary axis: -2 without work piece 1, -3 when
// the axis is missing, else 0.
int32_t RotSlot(int32_t which, int32_t& slot) {
  int32_t first = -1, second = -1;
  if (!GetWPRotAxes(1, &first, &second, nullptr, false)) return -2;
  // A missing axis is a negative slot, which becomes -3 below; callers must not use slot unless
  // the result is 0.
  slot = which == 0 ? first : second;
  return slot < 0 ? -3 : 0;
}

// Differences within the unit tolerance count as equal, so writing back a value just read does not
// mark the part changed or start a redraw.
bool Changed(double a, double b) { return std::fabs(a - b) > UnitTolerance(); }

// ---- Posting settings ---------------------------------------------------------------------------

template <class Edit>
int32_t EditPostSettings(Edit edit) {
  // Edits a copy of the whole record and stores it back, so the settings that edit does not touch
  // survive. An edit that does nothing still stores the record again, as fields 52 and 61 do.
  trPostProgram rec = GetAPIPostSettings();
  edit(rec);
  SetAPIPostSettings(rec);
  return Status();
}

// Reduces any non-zero value to 1, so that -5 and 2 are both stored as 1.
uint8_t Flag(int32_t v) { return v != 0 ? 1 : 0; }

// Fields 62 to 65: their first byte and count in the posting preferences.
bool PostPrefGroup(int32_t field, int32_t& first, int32_t& count) {
  // The four groups adjoin: bytes 0 to 8, 9, 10 to 14 and 15 to 17. Callers ignore the result
  // because their case labels admit these fields only.
  switch (field) {
    case 62: first = 0, count = 9; return true;
    case 63: first = 9, count = 1; return true;
    case 64: first = 10, count = 5; return true;
    case 65: first = 15, count = 3; return true;
    default: return false;
  }
}

// Fields 72, 74 and 76: the flag's offset in the 28-byte preference record.
int32_t PrefFlagOffset(int32_t field) {
  switch (field) {
    case 72: return 16;
    case 74: return 20;
    case 76: return 24;
    // Not reached from the callers here, which ask for 72, 74 or 76 only. A new flag field needs
    // its offset added above, or -1 would be used as an index.
    default: return -1;
  }
}

int32_t LE32(const uint8_t* p) {
  // Each byte is widened to unsigned before shifting, since a top byte of 0x80 or more shifted by
  // 24 would not fit a signed int.
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
void PutLE32At(uint8_t* p, int32_t v) {
  // Lowest byte first, matching LE32: the value 1 is written as the bytes 1, 0, 0, 0.
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(v) >> (8 * i));
}

// 0 multi-task machine, 1 lathe with live tooling, 2 lathe, 3 mill.
int32_t MachineClass() {
  // Asked first, so a multi-task machine answers 0 even if it would also pass the lathe test
  // below.
  if (IsMultiTaskMachine()) return 0;
  if (LathePart()) return HasLiveTooling() ? 1 : 2;
  return 3;
}

// ---- Texts --------------------------------------------------------------------------------------

std::string Counted(const uint8_t* counted, size_t room) {
  // The first byte is the length. It is capped by the space behind it, so a length byte of 200 in
  // a 32-byte field takes 31 characters and does not run into the next member.
  const size_t n = std::min<size_t>(counted[0], room - 1);
  return std::string(reinterpret_cast<const char*>(counted + 1), n);
}

void CopyOut(char* out, const std::string& text, size_t limit) {
  // The terminator comes on top of limit, so the destination needs limit + 1 bytes: 256 for a
  // limit of 255.
  const size_t n = std::min(text.size(), limit);
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

// Line feeds dropped, then every carriage return made CR LF: CR LF and CR line ends both end up
// as CR LF, a bare line feed disappears.
std::u16string NormaliseLineEnds(std::u16string_view in) {
  std::u16string out;
  out.reserve(in.size() + 8);
  for (char16_t c : in) {
    // Dropped before the carriage return adds its own, otherwise CR LF would grow to CR LF LF. A,
    // CR, LF, B, CR, C, LF, D becomes A, CR, LF, B, CR, LF, C, D.
    if (c == u'\n') continue;
    out.push_back(c);
    if (c == u'\r') out.push_back(u'\n');
  }
  return out;
}

// Serves both directions of the wide text calls. Null for any other field makes the getter write
// nothing and the setter leave both texts alone.
std::u16string* WideField(int32_t field) {
  if (field == 82) return &gPartComment;
  if (field == 83) return &gPartNotes;
  return nullptr;
}

int32_t WideLengthField(const std::u16string& text) {
  // Counts the terminator: five units answer 6, which is the length that lets qv_GetPartInfoWS end
  // the text with a zero. An empty text answers 0, not 1.
  return text.empty() ? 0 : int32_t(text.size()) + 1;
}

// The comment in the system code page, composed first; empty when it does not convert.
std::string CommentAnsi() { return WideCharToMultiByte(0, gPartComment, true); }

}  // namespace

// ---- Doubles ------------------------------------------------------------------------------------

int32_t qv_GetPartInfoD(int32_t field, double* out) {
  // Filters the field number before the pointer is looked at. A new field has to be added both
  // here and in the switch below.
  switch (field) {
    case 7: case 8: case 9: case 10: case 13: case 19: case 20: case 21: case 22: case 23:
    case 24: case 57: case 77:
      break;
    default:
      return kUnhandled;
  }
  if (!out) return -1;
  switch (field) {
    case 7: {
      TPt3d p{};
      // Without a tool-change location the point stays at zero, and 0, 0 is handed out with the
      // normal status.
      if (ToolChangePos(p)) p = BaseToWork(p);
      out[0] = p.x;
      out[1] = p.y;
      return Status();
    }
    case 8:
      out[0] = GetWPClearance(1, 2);
      return Status();
    case 10:
      out[0] = GetWPClearance(1, 0);
      return Status();
    case 9: {
      CBox3d box{};
      // The box is asked for in the work coordinate system and goes out as six doubles, the
      // minimum corner first.
      GetWPStockBox(1, WorkCS(), box);
      const double v[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
      std::copy(v, v + 6, out);
      return Status();
    }
    case 13:
      out[0] = rPart.info.latheClearance;
      return Status();
    case 19: case 20: case 21: case 22: case 23: case 24: {
      int32_t slot = -1;
      // Odd fields mean the 4th axis and even ones the 5th: field 22 is the direction of the 5th.
      // The error codes of RotSlot go straight to the caller.
      if (const int32_t rc = RotSlot(field % 2 == 1 ? 0 : 1, slot)) return rc;
      // The fields run in pairs: 19 and 20 position, 21 and 22 direction, 23 and 24 limits.
      if (field <= 20) {
        TPt3d p{};
        GetWPRotAxisPos(1, slot, p);
        out[0] = p.x, out[1] = p.y, out[2] = p.z;
      } else if (field <= 22) {
        TPt3d d{};
        GetWPRotAxisDir(1, slot, d);
        out[0] = d.x, out[1] = d.y, out[2] = d.z;
      } else {
        GetWPRotAxisLimits(1, slot, nullptr, out);
      }
      return Status();
    }
    case 57: {
      const trPostProgram rec = GetAPIPostSettings();
      std::copy(rec.repeatOffset, rec.repeatOffset + 3, out);
      return Status();
    }
    case 77:
      out[0] = GetDependentWPDistance();
      return Status();
  }
  // Reached only if a field was added to the list at the top without a case of its own.
  return kUnhandled;
}

int32_t qv_SetPartInfoD(int32_t field, const double* in) {
  switch (field) {
    case 7: case 8: case 9: case 10: case 13: case 19: case 20: case 21: case 22: case 23:
    case 24: case 57: case 77:
      break;
    default:
      return kUnhandled;
  }
  if (!in) return -1;
  switch (field) {
    case 7: {
      TPt3d p{};
      // Without a tool-change location there is nothing to move, and the call ends with the normal
      // status.
      if (!ToolChangePos(p)) return Status();
      // The caller gives two coordinates in the work system. The stored point is converted there
      // first so that its third coordinate is kept when x and y are replaced.
      p = BaseToWork(p);
      p.x = in[0];
      p.y = in[1];
      p = WorkToBase(p);
      const double v[3] = {p.x, p.y, p.z};
      // All three axes are written, because after the turn back to the base frame a change of x or
      // y may show up in any of them.
      for (int32_t axis = 0; axis < 3; ++axis) SetParkAxisPos(1, ToolChangeTG(), axis, v[axis]);
      return Status();
    }
    case 8:
      SetWPClearance(1, 2, in[0]);  // within the tolerance it changes nothing
      return Status();
    case 10:
      SetWPClearance(1, 0, in[0]);
      return Status();
    case 9: {
      CBox3d box{};
      box.min = TPt3d{in[0], in[1], in[2]};
      box.max = TPt3d{in[3], in[4], in[5]};
      // Uses the same coordinate system as the getter, so six values read from field 9 can be
      // written back unchanged.
      SetWPStockBox(1, WorkCS(), box);
      return Status();
    }
    case 13:
      if (Changed(rPart.info.latheClearance, in[0])) {
        rPart.info.latheClearance = in[0];
        SetPartChanged(true);
      }
      return Status();
    case 19: case 20: case 21: case 22: case 23: case 24: {
      int32_t slot = -1;
      if (const int32_t rc = RotSlot(field % 2 == 1 ? 0 : 1, slot)) return rc;
      // Limits are a pair, so in[2] is not read for fields 23 and 24; the caller's array may hold
      // just two doubles.
      const TPt3d v{in[0], in[1], field <= 22 ? in[2] : 0.0};
      bool ok = false;
      if (field <= 20) ok = SetWPRotAxisPos(1, slot, v);
      else if (field <= 22) ok = SetWPRotAxisDir(1, slot, v);
      else ok = SetWPRotAxisLimits(1, slot, nullptr, in);
      // The axis exists at this point, so -4 means that its setter refused the values.
      return ok ? Status() : -4;
    }
    case 57:
      return EditPostSettings([in](trPostProgram& r) { std::copy(in, in + 3, r.repeatOffset); });
    case 77:
      if (Changed(GetDependentWPDistance(), in[0])) {
        SetDependentWPDistance(in[0]);  // moves the sub-spindle side and links it
        // The cached paths are dropped before the window is refreshed, so that the redraw cannot
        // use paths cached for the old distance.
        ClearPathCache();
        RefreshGeoWindow(false, nullptr);
        SetRenderCurrent(false, -1, true);
      }
      return Status();
  }
  return kUnhandled;
}

// ---- Integers -----------------------------------------------------------------------------------

int32_t qv_GetPartInfoI(int32_t field, int32_t* out) {
  switch (field) {
    case 5: case 6: case 11: case 12: case 18: case 25: case 26: case 27: case 28: case 29:
    case 50: case 51: case 52: case 53: case 54: case 55: case 56: case 58: case 59: case 60:
    case 61: case 62: case 63: case 64: case 65: case 66: case 67: case 68: case 69: case 71:
    case 72: case 73: case 74: case 75: case 76: case 78: case 79: case 80: case 81: case 84:
    case 85: case 87: case 88:
      break;
    default:
      return kUnhandled;
  }
  if (!out) return -1;
  switch (field) {
    case 5:
      // A part without a usable machine answers -2 and leaves out untouched.
      if (rPart.info.machineType == kNoMachineCode) return -2;
      out[0] = rPart.info.machineType;
      return Status();
    case 6: out[0] = rPart.info.units != 0 ? 1 : 0; return Status();
    case 11: out[0] = rPart.info.radiusDisplay; return Status();
    case 12: out[0] = rPart.info.latheClearanceFlag; return Status();
    case 18: out[0] = GetAxisCount(); return Status();
    case 25: {
      int32_t first = -1, second = -1;
      if (!GetWPRotAxes(1, &first, &second, nullptr, false)) return -2;
      const int32_t slots[2] = {first, second};
      for (int k = 0; k < 2; ++k) {
        bool on = true;  // a missing axis counts as limited
        if (slots[k] >= 0) GetWPRotAxisLimits(1, slots[k], &on, nullptr);
        out[k] = on ? 1 : 0;
      }
      return Status();
    }
    case 26: {
      // The pair of axes that counts is 0 and 2 for a lathe part, 0 and 1 otherwise. Both must be
      // readable and in mode 1 for the answer to be 1.
      const int32_t second = LathePart() ? 2 : 1;
      int32_t a = 0, b = 0;
      const bool found = GetParkAxisMode(1, ToolChangeTG(), 0, a) && GetParkAxisMode(1, ToolChangeTG(), second, b);
      out[0] = found && a == 1 && b == 1 ? 1 : 0;
      return Status();
    }
    // These fields always read 1. Of the four, 27 cannot be set, 52 stores the posting settings
    // again and 73 and 75 accept a write without effect.
    case 27: case 52: case 73: case 75: out[0] = 1; return Status();
    case 28: case 29: {
      int32_t slot = -1;
      // Field 28 asks for the 4th axis and field 29 for the 5th, as 0 and 1.
      if (const int32_t rc = RotSlot(field - 28, slot)) return rc;
      out[0] = slot;
      return Status();
    }
    case 50: out[0] = GetAPIPostSettings().startProgramNumber; return Status();
    case 51: {
      const trPostProgram r = GetAPIPostSettings();
      out[0] = r.startSequenceNumber;
      out[1] = r.sequenceIncrement;
      return Status();
    }
    case 53: out[0] = GetAPIPostSettings().useComments; return Status();
    case 54: out[0] = GetAPIPostSettings().tcOptionalStops; return Status();
    case 55: out[0] = GetAPIPostSettings().millMultiPartCount; return Status();
    case 56: out[0] = GetAPIPostSettings().workFixtureOffsets; return Status();
    case 58: out[0] = GetAPIPostSettings().onePartAllTools; return Status();
    case 59: out[0] = GetAPIPostSettings().fullUpBetweenParts; return Status();
    case 60: out[0] = GetAPIPostSettings().minimizeLineNumbers; return Status();
    case 81: out[0] = GetAPIPostSettings().outputInMetric; return Status();
    case 61: out[0] = bPostHasSelectedOpsChecked ? 1 : 0; return Status();
    case 62: case 63: case 64: case 65: {
      int32_t first = 0, count = 0;
      PostPrefGroup(field, first, count);
      uint8_t prefs[kPostPrefsSize] = {};
      GetPostProcessDefault(prefs);
      // Each preference byte becomes one int32, so out must hold the size of the group: 9 values
      // for field 62, 1 for 63, 5 for 64 and 3 for 65.
      for (int32_t i = 0; i < count; ++i) out[i] = prefs[first + i];
      return Status();
    }
    case 66: out[0] = MachDefQuery::FlowCount(); return Status();
    case 67: out[0] = GetTGMaxID(); return Status();
    case 68: out[0] = GetWPMaxID(); return Status();
    case 69: case 80: case 72: case 74: case 76: {
      uint8_t rec[kPartPrefRecordSize];
      GetPartPrefRecord(rec);
      // Fields 69 and 80 have their offsets here because they are read-only; the flags that can
      // also be set share PrefFlagOffset with the setter.
      const int32_t at = field == 69 ? 8 : field == 80 ? 12 : PrefFlagOffset(field);
      out[0] = LE32(rec + at);
      return Status();
    }
    case 71: out[0] = MachineClass(); return Status();
    case 78: out[0] = OpposedWPHasDisplayFrame() ? 1 : 0; return Status();
    case 79:
      // Leaves out unwritten and answers -2 without a part, where most fields write a value and
      // answer -1.
      if (!PartOpen()) return -2;
      out[0] = rPart.readOnly != 0 ? 1 : 0;
      return 0;
    case 84: out[0] = WideLengthField(gPartComment); return Status();
    case 85: out[0] = WideLengthField(gPartNotes); return Status();
    case 87: out[0] = CountSpinningWPs(); return Status();
    case 88: {
      std::vector<int32_t> ids;
      GetSpinningWPIDs(ids);
      std::copy(ids.begin(), ids.end(), out);  // sized by field 87
      return Status();
    }
  }
  return kUnhandled;
}

int32_t qv_SetPartInfoI(int32_t field, const int32_t* in) {
  switch (field) {
    case 5: case 6: case 11: case 12: case 18: case 25: case 26: case 28: case 29: case 50:
    case 51: case 52: case 53: case 54: case 55: case 56: case 58: case 59: case 60: case 61:
    case 62: case 63: case 64: case 65: case 72: case 73: case 74: case 75: case 76: case 78:
    case 81:
      break;
    default:
      return kUnhandled;
  }
  // Tested before the pointer, so the answer is -2 even when in is null.
  if (field == 18) return -2;  // read-only
  // Fields 52, 73 and 75 never look at in, so null is accepted for them.
  if (!in && field != 52 && field != 73 && field != 75) return -1;
  switch (field) {
    case 5:
      rPart.info.machineType = int16_t(in[0]);
      return Status();
    case 6:
      rPart.info.units = Flag(in[0]);
      // What hangs on the units follows them: the tolerance, the decimals shown, the modeller.
      SetPartUnits(rPart.info.units != 0);
      SetRealPrecision(rPart.info.units != 0 ? 5 : 3);
      SetUpPartModellerScale();
      SetPartChanged(true);
      return Status();
    case 11: case 12: {
      uint8_t& stored = field == 11 ? rPart.info.radiusDisplay : rPart.info.latheClearanceFlag;
      // The int32 is compared before it is made 0 or 1: 2 over a stored 1 stores 1 again.
      if (in[0] != int32_t(stored)) {
        stored = Flag(in[0]);
        SetPartChanged(true);
      }
      return Status();
    }
    case 25: {
      int32_t first = -1, second = -1;
      if (!GetWPRotAxes(1, &first, &second, nullptr, false)) return -2;
      const int32_t slots[2] = {first, second};
      for (int k = 0; k < 2; ++k) {
        // A missing axis is skipped and its flag ignored, which matches the getter reporting it as
        // limited.
        if (slots[k] < 0) continue;
        const bool on = in[k] != 0;
        // The code tells which axis refused. When the second one does, the first already has its
        // new setting.
        if (!SetWPRotAxisLimits(1, slots[k], &on, nullptr)) return k == 0 ? -3 : -4;
      }
      return Status();
    }
    case 26: {
      // Refused on machines with several tasks or live tooling before any axis mode is touched.
      if (IsMultiTaskMachine() || HasLiveTooling()) return -1;
      // Only 1 switches this on; unlike the Flag fields, 2 counts as off.
      const bool on = in[0] == 1;
      if (LathePart()) {
        for (int32_t axis : {0, 2}) SetParkAxisMode(1, ToolChangeTG(), axis, on ? 1 : 0);
      } else {
        // The mode for off differs: 3 here but 0 for a lathe part. Either one makes the getter
        // answer 0, since it looks for mode 1.
        for (int32_t axis : {0, 1}) SetParkAxisMode(1, ToolChangeTG(), axis, on ? 1 : 3);
      }
      return Status();
    }
    case 28: case 29: {
      // Both slots are read first because they are stored together: the axis that the field does
      // not name is written back as it was.
      int32_t first = -1, second = -1;
      if (!GetWPRotAxes(1, &first, &second, nullptr, false)) return -2;
      if (field == 28) first = in[0];
      else second = in[0];
      return SetWPRotAxes(1, first, second, -1, false) ? Status() : -2;
    }
    case 50: return EditPostSettings([in](trPostProgram& r) { r.startProgramNumber = in[0]; });
    case 51:
      return EditPostSettings([in](trPostProgram& r) {
        r.startSequenceNumber = in[0];
        r.sequenceIncrement = in[1];
      });
    case 52: return EditPostSettings([](trPostProgram&) {});
    case 53: return EditPostSettings([in](trPostProgram& r) { r.useComments = Flag(in[0]); });
    case 54: return EditPostSettings([in](trPostProgram& r) { r.tcOptionalStops = Flag(in[0]); });
    case 55: return EditPostSettings([in](trPostProgram& r) { r.millMultiPartCount = in[0]; });
    case 56: return EditPostSettings([in](trPostProgram& r) { r.workFixtureOffsets = Flag(in[0]); });
    case 58: return EditPostSettings([in](trPostProgram& r) { r.onePartAllTools = Flag(in[0]); });
    case 59: return EditPostSettings([in](trPostProgram& r) { r.fullUpBetweenParts = Flag(in[0]); });
    case 60: return EditPostSettings([in](trPostProgram& r) { r.minimizeLineNumbers = Flag(in[0]); });
    case 81: return EditPostSettings([in](trPostProgram& r) { r.outputInMetric = Flag(in[0]); });
    case 61:
      // This switch is kept outside the posting record, so it is set directly; the empty edit then
      // stores the record again.
      bPostHasSelectedOpsChecked = in[0] != 0;
      return EditPostSettings([](trPostProgram&) {});
    case 62: case 63: case 64: case 65: {
      int32_t first = 0, count = 0;
      PostPrefGroup(field, first, count);
      uint8_t prefs[kPostPrefsSize] = {};
      // The whole array is loaded first, so the other groups keep their values. Field 64, for
      // example, replaces bytes 10 to 14 with in[0] to in[4] and leaves the rest alone.
      GetPostProcessDefault(prefs);
      for (int32_t i = 0; i < count; ++i) prefs[first + i] = Flag(in[i]);
      StorePostProcessPrefs(prefs);
      return Status();
    }
    case 72: case 74: case 76: {
      uint8_t rec[kPartPrefRecordSize];
      // Read, patched at one offset and stored whole, so the other values of the record stay as
      // they are.
      GetPartPrefRecord(rec);
      PutLE32At(rec + PrefFlagOffset(field), Flag(in[0]));
      StorePartPrefRecord(rec);
      return Status();
    }
    case 73: case 75: return Status();
    case 78:
      SetDependentWPsDisplayFrame(in[0] != 0);
      return Status();
  }
  return kUnhandled;
}

// ---- 8-bit texts --------------------------------------------------------------------------------

int32_t qv_GetPartInfoS(int32_t field, char* out) {
  switch (field) {
    case 0: case 1: case 2: case 3: case 4: case 14: case 15: case 16: case 17: case 70:
      break;
    default:
      return kUnhandled;
  }
  if (!out) return -1;
  switch (field) {
    case 0:
      // Emptied before the part is tested, so the caller has a valid empty string even when the
      // answer is -2.
      out[0] = 0;
      if (!PartOpen()) return -2;
      CopyOut(out, Counted(rPart.fileName, sizeof rPart.fileName), 255);
      return 0;
    case 1: {
      // The comment must fit the 256 bytes whole: a cut could end inside a multi-byte character.
      const std::string text = CommentAnsi();
      out[0] = 0;
      // Refused rather than cut: with 255 bytes the terminator takes the last of the 256. The
      // caller is left with the empty string set above.
      if (text.size() > 255) return -1;
      CopyOut(out, text, 255);
      return Status();
    }
    // The limits of 29 and 11 mean buffers of 30 and 12 bytes with the terminator; a longer text
    // is cut.
    case 2: CopyOut(out, Counted(rPart.info.material, sizeof rPart.info.material), 29); return Status();
    case 3: CopyOut(out, Counted(rPart.info.materialGroup, sizeof rPart.info.materialGroup), 29); return Status();
    case 4: CopyOut(out, Counted(rPart.info.materialSubKey, sizeof rPart.info.materialSubKey), 11); return Status();
    case 14: case 15: {
      if (!PartOpen()) return -2;
      const std::string path = field == 14 ? GetPostOutputFile() : GetPostProcessorFile();
      // No path set answers -1 with out untouched. Otherwise the path is copied at its full
      // length, with no fixed limit as in the other fields.
      if (path.empty()) return -1;
      CopyOut(out, path, path.size());
      return 0;
    }
    case 16: case 17: {
      std::string text;
      const int32_t i = GetCurMachineIndex();
      if (field == 16) GetMachineListDisplayName(i, text);
      else GetMachineListFileName(i, text);
      CopyOut(out, text, 255);
      return Status();
    }
    case 70:
      out[0] = 0;
      if (!PartOpen()) return -2;
      CopyOut(out, PartFilePath(rPart), 271);
      return 0;
  }
  return kUnhandled;
}

int32_t qv_SetPartInfoS(int32_t field, const char* in) {
  switch (field) {
    case 0: case 1: case 2: case 3: case 4: case 14: case 15:
      break;
    default:
      return kUnhandled;
  }
  if (!in) return -1;
  switch (field) {
    case 0: {
      if (!PartOpen()) return -2;
      // The length has to fit the single count byte in front of the name, so a name of 300 bytes
      // is stored as its first 255. No terminator is stored.
      const size_t n = strnlen(in, 255);
      rPart.fileName[0] = uint8_t(n);
      std::memcpy(rPart.fileName + 1, in, n);
      return 0;
    }
    case 1: {
      if (!PartOpen()) return -2;
      // The copy ends the text after at most 255 bytes, since qv_SetPartComment reads up to a
      // terminator. Conversion and line ends are handled there.
      qv_SetPartComment(std::string(in, strnlen(in, 255)).c_str());
      return 0;
    }
    case 2: case 3: case 4:
      // The field number doubles as the kind: 2, 3 and 4 are passed on as they are.
      SetPartMaterialByKind(int16_t(field), in);
      return Status();
    case 14:
      SetPostOutputFile(in);
      return Status();
    case 15:
      SetPostProcessorFile(in);
      return Status();
  }
  return kUnhandled;
}

// ---- Wide texts and the comment -----------------------------------------------------------------

int32_t qv_GetPartInfoWS(int32_t field, char16_t* out, int32_t len) {
  const std::u16string* text = WideField(field);
  // An unknown field or an unusable buffer also answers 0, so the result does not tell whether
  // anything was written.
  if (!text || !out || len <= 0) return 0;
  // As wcsncpy: the rest of len is filled with zeros, no terminator when the text fills it.
  const size_t n = std::min(text->size(), size_t(len));
  std::copy(text->begin(), text->begin() + std::ptrdiff_t(n), out);
  // A text of 5 units with len 8 is followed by three zeros; with len 5 this fills nothing and the
  // text ends without one.
  std::fill(out + n, out + len, u'\0');
  return 0;
}

int32_t qv_SetPartInfoWS(int32_t field, const char16_t* in) {
  // A null pointer or a field other than 82 and 83 leaves both texts as they are.
  if (std::u16string* text = WideField(field); text && in)
    *text = NormaliseLineEnds(std::u16string_view(in));
  SetPartChanged(true);
  return 0;
}

int32_t qv_GetPartComment(char* out, int32_t size) {
  if (!out || size <= 0) return -1;
  const std::string text = CommentAnsi();
  const size_t n = std::min(text.size(), size_t(size));
  std::memcpy(out, text.data(), n);
  if (n < size_t(size)) out[n] = 0;
  // Ends the text even when it fills the buffer, at the cost of the last byte copied: ABCDE with
  // size 4 is copied as ABCD and comes out as ABC.
  out[size - 1] = 0;
  // An empty comment answers -1, though out then holds a valid empty string.
  return n == 0 ? -1 : 0;
}

int32_t qv_SetPartComment(const char* in) {
  if (!in) return 0;
  // Converted whole, however long: the text is never cut inside a character.
  const std::u16string wide = MultiByteToWideChar(GetPartCodePage(), std::string_view(in));
  // An empty result, whether from empty input or a conversion that yields nothing, keeps the
  // existing comment. This call therefore cannot clear it.
  if (wide.empty()) return 0;
  // Stored with the same line ends as text set through qv_SetPartInfoWS, so readers meet CR LF
  // whichever way the comment came in.
  gPartComment = NormaliseLineEnds(wide);
  return 0;
}
