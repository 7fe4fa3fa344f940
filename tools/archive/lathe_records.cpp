// The lathe branch in the tool archives: the lathe base with its record and holder records,
// the insert, cut-off, groove, threading, form and utility kinds.
#include "tools/archive/archive_support.h"

// Stores each lathe kind as a chain of nested base elements with the kind's own record beside
// them. A kind's serialize calls Base, which climbs through QV_LatheTool to QV_MarskTool, where
// the tool pointer is claimed; on the way back each layer reads or writes its record through
// Owned. The records' free serialize functions claim their own pointer first and then go through
// their fields. Nesting, names and order form the stored format. The instantiations and exports at
// the end make the kinds usable from other sources and through base pointers.
KV_ARCHIVE_CONSTRUCT(LatheTool)
KV_ARCHIVE_CONSTRUCT(IsoTool)
KV_ARCHIVE_CONSTRUCT(Round)
KV_ARCHIVE_CONSTRUCT(Rectangle)
KV_ARCHIVE_CONSTRUCT(ProfVN)
KV_ARCHIVE_CONSTRUCT(CutOff)
KV_ARCHIVE_CONSTRUCT(Groove)
KV_ARCHIVE_CONSTRUCT(ThreadL)
KV_ARCHIVE_CONSTRUCT(ThreadN)
KV_ARCHIVE_CONSTRUCT(Form2DLT)
KV_ARCHIVE_CONSTRUCT(UtilLT)
KV_ARCHIVE_CONSTRUCT(QV_80DiamondCLT)
KV_ARCHIVE_CONSTRUCT(QV_55DiamondDLT)
KV_ARCHIVE_CONSTRUCT(QV_35DiamondVLT)
KV_ARCHIVE_CONSTRUCT(QV_75DiamondELT)
KV_ARCHIVE_CONSTRUCT(QV_SquareSLT)
KV_ARCHIVE_CONSTRUCT(QV_RoundRLT)
KV_ARCHIVE_CONSTRUCT(QV_TriangleTLT)
KV_ARCHIVE_CONSTRUCT(QV_TrigonWLT)
KV_ARCHIVE_CONSTRUCT(QV_PentagonPLT)
KV_ARCHIVE_CONSTRUCT(QV_RectangleLLT)
KV_ARCHIVE_CONSTRUCT(QV_ParallelKLT)
KV_ARCHIVE_CONSTRUCT(QV_ProfileVNLT)
KV_ARCHIVE_CONSTRUCT(QV_CutOffLT)
KV_ARCHIVE_CONSTRUCT(QV_GrooveLT)
KV_ARCHIVE_CONSTRUCT(QV_ThreadNLT)
KV_ARCHIVE_CONSTRUCT(QV_ThreadLLT)
KV_ARCHIVE_CONSTRUCT(QV_2DFormLT)
KV_ARCHIVE_CONSTRUCT(QV_3DFormLT)
KV_ARCHIVE_CONSTRUCT(QV_UtilLT)

namespace QVTools {

using archive::Base;
using archive::Claim;
using archive::make_nvp;
using archive::Num;
using archive::Owned;

// Holder records, written by value inside the lathe record.

template <class A>
void serialize(A& ar, QV_OtherHolder& h, unsigned /*version*/) {
  // Noted in the body and not up front, because the library gives this by-value class a number
  // only when it meets one. A lathe record older than version 4 holds none, and the reader's count
  // must then not move either.
  if constexpr (!A::is_saving::value) archive::NoteClass("QV_OtherHolder");
  ar& make_nvp("dim_type", h.dim_type);
  ar& make_nvp("cutting_dir", h.cutting_dir);
  Num(ar, "gage_tip_rad", h.gage_tip_rad);
  Num(ar, "shank", h.shank);
  Num(ar, "f_dim", h.f_dim);
  ar& make_nvp("allow_adapater_block", h.allow_adapater_block);
  ar& make_nvp("modify_max_plunge", h.modify_max_plunge);
  Num(ar, "max_plunge_angle", h.max_plunge_angle);
  ar& make_nvp("held_obtuse", h.held_obtuse);
}

template <class A>
void serialize(A& ar, QV_CustomLHolder& h, unsigned /*version*/) {
  if constexpr (!A::is_saving::value) archive::NoteClass("QV_CustomLHolder");
  ar& make_nvp("holder_def", h.holder_def);
}

// Versions 1 and 2 kept a tool-level maximum plunge angle after the holder length (and
// version 2 the set-up angle after it). The current record keeps that angle in the holder
// data; the modify flag stays off, so the standard angle applies as for a version-3 record.
template <class A>
void serialize(A& ar, LatheTool& r, unsigned version) {
  // Must stay ahead of the fields: it checks that the object made for the pointer is the record
  // Owned expects. When writing it does nothing.
  Claim<LatheTool>(ar);
  Num(ar, "insert_angle", r.insert_angle);
  Num(ar, "rot_b_angle", r.rot_b_angle);
  Num(ar, "stick_out_len", r.stick_out_len);
  ar& make_nvp("cut_x_plus", r.cut_x_plus);
  ar& make_nvp("non_std_it_attachement", r.non_std_it_attachement);
  ar& make_nvp("orientation", r.orientation);
  ar& make_nvp("holder_type", r.holder_type);
  // Writing always takes this branch with version 4, so the other one serves old text only.
  // Version 3 stops after face_up. Version 2 has holder_len, max_plunge_angle, setup_angle;
  // version 1 ends at the plunge angle; version 0 has none of these. What is not read keeps its
  // constructor value.
  if (version >= 3) {
    Num(ar, "holder_len", r.holder_len);
    Num(ar, "setup_angle", r.setup_angle);
    ar& make_nvp("face_up", r.face_up);
    if (version >= 4) {
      ar& make_nvp("use_standard_touchoff", r.use_standard_touchoff);
      ar& make_nvp("holder_data", r.holder_data);
      ar& make_nvp("custom_holder_data", r.custom_holder_data);
    }
  } else if (version >= 1) {
    Num(ar, "holder_len", r.holder_len);
    // The element stands directly in the lathe record here, while from version 4 on the same name
    // appears inside holder_data. The holder's own serialize does not run for these versions.
    Num(ar, "max_plunge_angle", r.holder_data.max_plunge_angle);
    if (version >= 2) Num(ar, "setup_angle", r.setup_angle);
  }
}

template <class A>
void serialize(A& ar, Groove& r, unsigned /*version*/) {
  // Holds only what a groove tool adds; the tip and insert sizes are in the CutOff record, which
  // the base layer has handled before this one.
  Claim<Groove>(ar);
  Num(ar, "tip_len", r.tip_len);
  Num(ar, "tip_offset", r.tip_offset);
  ar& make_nvp("deflection_comp", r.deflection_comp);
  ar& make_nvp("use_deflect_comp", r.use_deflect_comp);
  ar& make_nvp("use_full_rad", r.use_full_rad);
}

template <class A>
void serialize(A& ar, ThreadL& r, unsigned /*version*/) {
  Claim<ThreadL>(ar);
  Num(ar, "inscribed_circle", r.inscribed_circle);
  // Gives one element with a count of 2 and two items, read straight into the array. A stored
  // count of 1 changes thread_edge[0] alone, and a count of 3 throws.
  archive::Pair(ar, "thread_edge", r.thread_edge);
  ar& make_nvp("style", r.style);
  Num(ar, "thread_width", r.thread_width);
  Num(ar, "base_angle", r.base_angle);
  Num(ar, "thickness", r.thickness);
  Num(ar, "root_rad", r.root_rad);
  Num(ar, "crest_rad", r.crest_rad);
}

template <class A>
void serialize(A& ar, ThreadN& r, unsigned /*version*/) {
  Claim<ThreadN>(ar);
  // Style comes first here but fourth element-wise in its ThreadL counterpart, after the edge
  // pair; the two orders are independent and cannot be aligned without losing stored tools.
  ar& make_nvp("style", r.style);
  ar& make_nvp("thread_type", r.thread_type);
  Num(ar, "tip_rad", r.tip_rad);
  Num(ar, "size", r.size);
  Num(ar, "thickness", r.thickness);
  Num(ar, "tpi", r.tpi);
  Num(ar, "tip_offset", r.tip_offset);
  Num(ar, "insert_width", r.insert_width);
  Num(ar, "flat_len", r.flat_len);
  Num(ar, "len", r.len);
}

template <class A>
void serialize(A& ar, Form2DLT& r, unsigned version) {
  Claim<Form2DLT>(ar);
  Num(ar, "thickness", r.thickness);
  // Version 0 text ends after the thickness. Reading the element regardless would run into the
  // record's end tag and fail.
  if (version >= 1) Num(ar, "notch_ramp", r.notch_ramp);
}

template <class A>
void serialize(A& ar, IsoTool& r, unsigned /*version*/) {
  // The dimensions common to the insert kinds are kept here once; Round, Rectangle and ProfVN add
  // just their extra value in a second record.
  Claim<IsoTool>(ar);
  Num(ar, "tip_rad", r.tip_rad);
  Num(ar, "inscribed_circle", r.inscribed_circle);
  Num(ar, "thickness", r.thickness);
  Num(ar, "notch_ramp", r.notch_ramp);
}

template <class A>
void serialize(A& ar, Round& r, unsigned /*version*/) {
  Claim<Round>(ar);
  Num(ar, "included_angle", r.included_angle);
}

template <class A>
void serialize(A& ar, Rectangle& r, unsigned /*version*/) {
  Claim<Rectangle>(ar);
  Num(ar, "len", r.len);
}

template <class A>
void serialize(A& ar, ProfVN& r, unsigned /*version*/) {
  // The single field has the same name and type as in Rectangle, so the element text could not
  // tell the two records apart. The claim does, by the record's type.
  Claim<ProfVN>(ar);
  Num(ar, "len", r.len);
}

template <class A>
void serialize(A& ar, CutOff& r, unsigned /*version*/) {
  Claim<CutOff>(ar);
  Num(ar, "tip_rad", r.tip_rad);
  Num(ar, "size", r.size);
  Num(ar, "thickness", r.thickness);
  Num(ar, "tip_width", r.tip_width);
  Num(ar, "face_angle", r.face_angle);
  Num(ar, "side_angle", r.side_angle);
  Num(ar, "len", r.len);
}

template <class A>
void serialize(A& ar, UtilLT& r, unsigned /*version*/) {
  Claim<UtilLT>(ar);
  Num(ar, "len", r.len);
  Num(ar, "rad", r.rad);
}

template <class A>
void QV_LatheTool::serialize(A& ar, unsigned /*version*/) {
  // The base goes first, so p_marskTool precedes p_lt in the text. For a QV_80DiamondCLT the
  // elements open as QV_Diamond, QV_ISOLathe, QV_LatheTool, QV_MarskTool; p_marskTool is handled
  // innermost, p_lt follows once QV_MarskTool closes, and p_iso once QV_LatheTool closes.
  Base<QV_MarskTool>(ar, "QV_MarskTool", *this);
  Owned(ar, "p_lt", p_lt);
}

template <class A>
void QV_ISOLathe::serialize(A& ar, unsigned /*version*/) {
  Base<QV_LatheTool>(ar, "QV_LatheTool", *this);
  Owned(ar, "p_iso", p_iso);
}

template <class A>
void QV_Diamond::serialize(A& ar, unsigned /*version*/) {
  // Adds no data, yet its element is part of the nesting. Passing straight on to QV_ISOLathe would
  // shift every diamond tool by one level and make stored ones unreadable.
  Base<QV_ISOLathe>(ar, "QV_ISOLathe", *this);
}

template <class A>
void QV_80DiamondCLT::serialize(A& ar, unsigned /*version*/) {
  // This kind and the next four have identical bodies. What tells them apart in an archive is the
  // class key in the pointer's tag, not their content.
  Base<QV_Diamond>(ar, "QV_Diamond", *this);
}

template <class A>
void QV_55DiamondDLT::serialize(A& ar, unsigned /*version*/) {
  Base<QV_Diamond>(ar, "QV_Diamond", *this);
}

template <class A>
void QV_35DiamondVLT::serialize(A& ar, unsigned /*version*/) {
  Base<QV_Diamond>(ar, "QV_Diamond", *this);
}

template <class A>
void QV_75DiamondELT::serialize(A& ar, unsigned /*version*/) {
  Base<QV_Diamond>(ar, "QV_Diamond", *this);
}

template <class A>
void QV_SquareSLT::serialize(A& ar, unsigned /*version*/) {
  Base<QV_Diamond>(ar, "QV_Diamond", *this);
}

template <class A>
void QV_TriangleTLT::serialize(A& ar, unsigned /*version*/) {
  // Triangle, trigon and pentagon inserts hang directly under QV_ISOLathe, without the QV_Diamond
  // element.
  Base<QV_ISOLathe>(ar, "QV_ISOLathe", *this);
}

template <class A>
void QV_TrigonWLT::serialize(A& ar, unsigned /*version*/) {
  Base<QV_ISOLathe>(ar, "QV_ISOLathe", *this);
}

template <class A>
void QV_PentagonPLT::serialize(A& ar, unsigned /*version*/) {
  Base<QV_ISOLathe>(ar, "QV_ISOLathe", *this);
}

template <class A>
void QV_RoundRLT::serialize(A& ar, unsigned /*version*/) {
  Base<QV_ISOLathe>(ar, "QV_ISOLathe", *this);
  // Comes after p_iso, since the whole base element is finished first.
  Owned(ar, "p_rnd", p_rnd);
}

template <class A>
void QV_RectangleLLT::serialize(A& ar, unsigned /*version*/) {
  Base<QV_ISOLathe>(ar, "QV_ISOLathe", *this);
  Owned(ar, "p_rect", p_rect);
}

template <class A>
void QV_ParallelKLT::serialize(A& ar, unsigned /*version*/) {
  // Has no record of its own: the length travels in p_rect, which the QV_RectangleLLT layer reads
  // and owns.
  Base<QV_RectangleLLT>(ar, "QV_RectangleLLT", *this);
}

template <class A>
void QV_ProfileVNLT::serialize(A& ar, unsigned /*version*/) {
  Base<QV_ISOLathe>(ar, "QV_ISOLathe", *this);
  Owned(ar, "p_vn", p_vn);
}

template <class A>
void QV_CutOffLT::serialize(A& ar, unsigned /*version*/) {
  Base<QV_LatheTool>(ar, "QV_LatheTool", *this);
  Owned(ar, "p_cut", p_cut);
}

template <class A>
void QV_GrooveLT::serialize(A& ar, unsigned /*version*/) {
  // A groove tool is stored as a cut-off tool with an addition, so its records follow in the order
  // p_marskTool, p_lt, p_cut, p_grv. A change to the CutOff record therefore alters both kinds.
  Base<QV_CutOffLT>(ar, "QV_CutOffLT", *this);
  Owned(ar, "p_grv", p_grv);
}

template <class A>
void QV_ThreadLT::serialize(A& ar, unsigned /*version*/) {
  Base<QV_LatheTool>(ar, "QV_LatheTool", *this);
}

template <class A>
void QV_ThreadNLT::serialize(A& ar, unsigned /*version*/) {
  Base<QV_ThreadLT>(ar, "QV_ThreadLT", *this);
  Owned(ar, "p_thdn", p_thdn);
}

template <class A>
void QV_ThreadLLT::serialize(A& ar, unsigned /*version*/) {
  // The base element is QV_LatheTool here, whereas QV_ThreadNLT goes through QV_ThreadLT. The two
  // threading kinds are thus nested differently, and stored tools rely on each staying as it is.
  Base<QV_LatheTool>(ar, "QV_LatheTool", *this);
  Owned(ar, "p_thdl", p_thdl);
}

template <class A>
void QV_UtilLT::serialize(A& ar, unsigned /*version*/) {
  Base<QV_LatheTool>(ar, "QV_LatheTool", *this);
  Owned(ar, "p_util", p_util);
}

// The 2-D form lathe tool writes its record before its base (from version 1 on).
template <class A>
void QV_2DFormLT::serialize(A& ar, unsigned version) {
  // Version 0 text lacks the record, and p_2dForm then stays as the constructor left it. The
  // record's pointer scope is stacked on top of the tool's and removed again, so the claim made
  // later, inside the base element, still meets the tool's own entry.
  if (version >= 1) Owned(ar, "p_2dForm", p_2dForm);
  Base<QV_LatheTool>(ar, "QV_LatheTool", *this);
}

// Version 0 had no 2-D form part: its base was the lathe tool itself.
template <class A>
void QV_3DFormLT::serialize(A& ar, unsigned version) {
  // The version tested is that of the 3-D class; the 2-D base element carries its own. Current
  // text opens QV_2DFormLT, then p_2dForm, then QV_LatheTool. Version 0 text opens QV_LatheTool at
  // once, so no p_2dForm is read for it.
  if (version >= 1)
    Base<QV_2DFormLT>(ar, "QV_2DFormLT", *this);
  else
    Base<QV_LatheTool>(ar, "QV_LatheTool", *this);
}

// The serialize members are templates defined only in this source, so each class needs its reading
// and writing forms emitted here for other sources to link against. The records' free functions
// need no such line, being instantiated by the Owned calls that use them.
KV_ARCHIVE_INSTANTIATE(QV_LatheTool);
KV_ARCHIVE_INSTANTIATE(QV_ISOLathe);
KV_ARCHIVE_INSTANTIATE(QV_Diamond);
KV_ARCHIVE_INSTANTIATE(QV_80DiamondCLT);
KV_ARCHIVE_INSTANTIATE(QV_55DiamondDLT);
KV_ARCHIVE_INSTANTIATE(QV_35DiamondVLT);
KV_ARCHIVE_INSTANTIATE(QV_75DiamondELT);
KV_ARCHIVE_INSTANTIATE(QV_SquareSLT);
KV_ARCHIVE_INSTANTIATE(QV_TriangleTLT);
KV_ARCHIVE_INSTANTIATE(QV_TrigonWLT);
KV_ARCHIVE_INSTANTIATE(QV_PentagonPLT);
KV_ARCHIVE_INSTANTIATE(QV_RoundRLT);
KV_ARCHIVE_INSTANTIATE(QV_RectangleLLT);
KV_ARCHIVE_INSTANTIATE(QV_ParallelKLT);
KV_ARCHIVE_INSTANTIATE(QV_ProfileVNLT);
KV_ARCHIVE_INSTANTIATE(QV_CutOffLT);
KV_ARCHIVE_INSTANTIATE(QV_GrooveLT);
KV_ARCHIVE_INSTANTIATE(QV_ThreadLT);
KV_ARCHIVE_INSTANTIATE(QV_ThreadNLT);
KV_ARCHIVE_INSTANTIATE(QV_ThreadLLT);
KV_ARCHIVE_INSTANTIATE(QV_UtilLT);
KV_ARCHIVE_INSTANTIATE(QV_2DFormLT);
KV_ARCHIVE_INSTANTIATE(QV_3DFormLT);

namespace archive {
void LinkLatheRecords() {}
}  // namespace archive

}  // namespace QVTools

// Registers each kind under the key the support header declares, which lets a tool be written and
// recreated through a base pointer. The intermediate layers QV_LatheTool, QV_ISOLathe and
// QV_Diamond have no line, as they appear only as base elements. A new kind needs its construct
// line, serialize body, instantiation, header key and an entry here.
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_80DiamondCLT)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_55DiamondDLT)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_35DiamondVLT)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_75DiamondELT)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_SquareSLT)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_TriangleTLT)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_TrigonWLT)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_PentagonPLT)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_RoundRLT)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_RectangleLLT)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_ParallelKLT)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_ProfileVNLT)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_CutOffLT)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_GrooveLT)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_ThreadLT)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_ThreadNLT)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_ThreadLLT)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_UtilLT)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_2DFormLT)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_3DFormLT)
