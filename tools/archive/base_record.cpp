// The root tool class in the tool archives: its one element, the base tool record, and the
// custom holder inside that record.
#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <locale>
#include <sstream>

#include "tools/archive/archive_support.h"

// Carries the part that all tools share between memory and XML, with one body per class for both
// directions. QV_MarskTool claims the pointer being read and passes its record to Owned, which
// leads to the MarskTool body and from there, by value, to the holder body. The two double
// conversions serve Num in the other archive sources as well. Element names and their order are
// the stored format, so a reordered line makes existing archives unreadable.
KV_ARCHIVE_CONSTRUCT(MarskTool)

namespace QVTools {

namespace archive {

// Seventeen significant digits bring any finite double back bit for bit. The longest result, such
// as -1.2345678901234567e-308, has 24 characters and fits the buffer.
std::wstring FormatDouble(double v) {
  char buf[40];
  const int n = std::snprintf(buf, sizeof buf, "%.17g", v);
  return std::wstring(buf, buf + (n > 0 ? n : 0));
}

double ParseDouble(const std::wstring& text) {
  std::wistringstream is(text);
  is.imbue(std::locale::classic());
  double v = 0;
  is >> v;
  if (is.fail()) throw ToolArchiveError("input stream error");
  is >> std::ws;
  // Only eof counts here: after "0.5" the number has already used up the text, and skipping blanks
  // on an ended stream may set the fail bit. "0.5 " passes, "0.5x" throws.
  if (!is.eof()) throw ToolArchiveError("input stream error");
  return v;
}

void LinkBaseRecords() {}

}  // namespace archive

using archive::make_nvp;
using archive::Num;

template <class A>
void serialize(A& ar, qv_trToolHolderInfo& h, unsigned /*version*/) {
  // The library numbers this class although it is held by value, so the reader's own count has to
  // follow or later pointer tags would be checked against the wrong next number.
  if constexpr (!A::is_saving::value) archive::NoteClass("qv_trToolHolderInfo");
  ar& make_nvp("eToolHolderType", h.eToolHolderType);
  ar& make_nvp("iAutomatic", h.iAutomatic);
  archive::Pair(ar, "xDimensions", h.xDimensions);
  ar& make_nvp("iSolidRef", h.iSolidRef);
  ar& make_nvp("comment", h.comment);
  Num(ar, "offset", h.offset);
}

template <class A>
void serialize(A& ar, MarskTool& r, unsigned version) {
  archive::Claim<MarskTool>(ar);
  ar& make_nvp("defined_units", r.defined_units);
  ar& make_nvp("material", r.material);
  ar& make_nvp("len_offset", r.len_offset);
  ar& make_nvp("toolgroup", r.toolgroup);
  ar& make_nvp("toolgroup_pos", r.toolgroup_pos);
  ar& make_nvp("use_tool_id", r.use_tool_id);
  ar& make_nvp("tool_id", r.tool_id);
  ar& make_nvp("att_index", r.att_index);
  Num(ar, "holder_id", r.holder_id);
  ar& make_nvp("use_sub_pos", r.use_sub_pos);
  Num(ar, "sub_pos", r.sub_pos);
  Num(ar, "preset_pt.h", r.preset_pt.h);
  Num(ar, "preset_pt.v", r.preset_pt.v);
  Num(ar, "preset_pt.d", r.preset_pt.d);
  Num(ar, "tc_shift.h", r.tc_shift.h);
  Num(ar, "tc_shift.v", r.tc_shift.v);
  Num(ar, "tc_shift.d", r.tc_shift.d);
  ar& make_nvp("custom_name", r.custom_name);
  ar& make_nvp("it_cs_name", r.it_cs_name);
  ar& make_nvp("comment", r.comment);
  ar& make_nvp("custom_holder_info", r.custom_holder_info);
  // A version 0 record has no such element and keeps the value its constructor gave.
  if (version >= 1) ar& make_nvp("use_as_full_offsets", r.use_as_full_offsets);
}

template <class A>
void QV_MarskTool::serialize(A& ar, unsigned /*version*/) {
  archive::Claim<QV_MarskTool>(ar);
  archive::Owned(ar, "p_marskTool", p_marskTool);
}

KV_ARCHIVE_INSTANTIATE(QV_MarskTool);

}  // namespace QVTools
