// The mill branch in the tool archives: the option and shank families with their records,
// the mill tool base with its options, shank and record, and the 25 mill kinds.
#include "tools/archive/archive_support.h"

// Writes and reads the mill part of a tool archive through Boost serialization, with a single
// serialize template per class for both directions. Plain records hold the values, and the QV_
// classes own those records and form the inheritance tree. A derived class first hands over to its
// base and then adds its own record, so a tool's elements run from the root class down to the
// kind. The order and names of the elements are the file format. tool_archive.cpp calls
// LinkMillRecords before it opens an archive and reaches these classes through a QV_MarskTool
// pointer.
KV_ARCHIVE_CONSTRUCT(MillOptions)
KV_ARCHIVE_CONSTRUCT(MillShank)
KV_ARCHIVE_CONSTRUCT(MillTool)
KV_ARCHIVE_CONSTRUCT(Mill3DForm)
KV_ARCHIVE_CONSTRUCT(TaperMillOptions)
KV_ARCHIVE_CONSTRUCT(NonCuttingOptions)
KV_ARCHIVE_CONSTRUCT(TopCornerOptions)
KV_ARCHIVE_CONSTRUCT(TaperNCornerRadOpts)
KV_ARCHIVE_CONSTRUCT(LolliOpts)
KV_ARCHIVE_CONSTRUCT(AdvMillShank)
KV_ARCHIVE_CONSTRUCT(TaperedShank)
KV_ARCHIVE_CONSTRUCT(EndMill)
KV_ARCHIVE_CONSTRUCT(FaceMill)
KV_ARCHIVE_CONSTRUCT(KeyCutter)
KV_ARCHIVE_CONSTRUCT(ConvexTip)
KV_ARCHIVE_CONSTRUCT(Drill)
KV_ARCHIVE_CONSTRUCT(CDrill)
KV_ARCHIVE_CONSTRUCT(CounterSink)
KV_ARCHIVE_CONSTRUCT(Tap)
KV_ARCHIVE_CONSTRUCT(Bore)
KV_ARCHIVE_CONSTRUCT(BBore)
KV_ARCHIVE_CONSTRUCT(Reamer)
KV_ARCHIVE_CONSTRUCT(RoundOver)
KV_ARCHIVE_CONSTRUCT(HalfThrdMill)
KV_ARCHIVE_CONSTRUCT(Barrel)
KV_ARCHIVE_CONSTRUCT(DoveTail)
KV_ARCHIVE_CONSTRUCT(Mill2DForm)
KV_ARCHIVE_CONSTRUCT(QV_MillOptions)
KV_ARCHIVE_CONSTRUCT(QV_MillShank)
KV_ARCHIVE_CONSTRUCT(QV_TaperMillOptions)
KV_ARCHIVE_CONSTRUCT(QV_NonCuttionOptions)
KV_ARCHIVE_CONSTRUCT(QV_TopCornerOptions)
KV_ARCHIVE_CONSTRUCT(QV_TCRNDraftOptions)
KV_ARCHIVE_CONSTRUCT(QV_LollipopOpts)
KV_ARCHIVE_CONSTRUCT(QV_StraightShank)
KV_ARCHIVE_CONSTRUCT(QV_TaperedShank)
KV_ARCHIVE_CONSTRUCT(QV_SteppedShank)
KV_ARCHIVE_CONSTRUCT(QV_BallEndMill)
KV_ARCHIVE_CONSTRUCT(QV_FinishEndMill)
KV_ARCHIVE_CONSTRUCT(QV_RoughEndMill)
KV_ARCHIVE_CONSTRUCT(QV_ShellMill)
KV_ARCHIVE_CONSTRUCT(QV_FlyCutter)
KV_ARCHIVE_CONSTRUCT(QV_SpotFaceTool)
KV_ARCHIVE_CONSTRUCT(QV_FaceMill)
KV_ARCHIVE_CONSTRUCT(QV_KeyCutter)
KV_ARCHIVE_CONSTRUCT(QV_ConvexTipMill)
KV_ARCHIVE_CONSTRUCT(QV_Drill)
KV_ARCHIVE_CONSTRUCT(QV_SpotDrill)
KV_ARCHIVE_CONSTRUCT(QV_CenterDrill)
KV_ARCHIVE_CONSTRUCT(QV_CounterSink)
KV_ARCHIVE_CONSTRUCT(QV_Tap)
KV_ARCHIVE_CONSTRUCT(QV_RigidTap)
KV_ARCHIVE_CONSTRUCT(QV_Bore)
KV_ARCHIVE_CONSTRUCT(QV_BackBore)
KV_ARCHIVE_CONSTRUCT(QV_Reamer)
KV_ARCHIVE_CONSTRUCT(QV_RoundOver)
KV_ARCHIVE_CONSTRUCT(QV_ThrdMillHalf)
KV_ARCHIVE_CONSTRUCT(QV_Lollipop)
KV_ARCHIVE_CONSTRUCT(QV_BarrelMill)
KV_ARCHIVE_CONSTRUCT(QV_DoveTailMill)
KV_ARCHIVE_CONSTRUCT(QV_Mill2DForm)
KV_ARCHIVE_CONSTRUCT(QV_Mill3DForm)

namespace QVTools {

using archive::Base;
using archive::Claim;
using archive::make_nvp;
using archive::Num;
using archive::Owned;

// Records.

template <class A>
void serialize(A& ar, MillOptions& r, unsigned version) {
  // The claim stands before the fields in every record here. The pointer check in tool_archive.cpp
  // compares the first class claimed at a pointer element with the class declared there and throws
  // on a difference, so an object of another class is refused before its fields are filled.
  Claim<MillOptions>(ar);
  // On a read, version is the number stored in the archive; on a write, it is the class's current
  // one. A version 0 record has no eUnits element, so nothing is read and the field keeps the
  // value it was constructed with. Asking for it without the test would fail on the missing tag.
  if (version >= 1) ar& make_nvp("eUnits", r.eUnits);
}

// A free function, like the other record serializers: Boost finds it by argument-dependent lookup,
// so it has to stay in the namespace of the record type.
template <class A>
void serialize(A& ar, MillShank& r, unsigned /*version*/) {
  Claim<MillShank>(ar);
  Num(ar, "radius", r.radius);
  // Read without a version test, unlike eUnits in MillOptions: an archive of any version must hold
  // this element.
  ar& make_nvp("eDefinedInUnits", r.eDefinedInUnits);
}

// The record common to all mill kinds, since each of them reaches QV_MillTool through its bases. A
// field added here changes the text of every mill, so it needs a version test if older archives
// are still to be read.
template <class A>
void serialize(A& ar, MillTool& r, unsigned /*version*/) {
  Claim<MillTool>(ar);
  ar& make_nvp("spindle_dir", r.spindle_dir);
  Num(ar, "flute_rad", r.flute_rad);
  Num(ar, "flute_len", r.flute_len);
  Num(ar, "tool_len", r.tool_len);
  // A value of its own: whether an options element is present depends on the p_options pointer in
  // QV_MillTool, not on this field.
  ar& make_nvp("bOptions", r.bOptions);
  ar& make_nvp("orient", r.orient);
  ar& make_nvp("holder_type", r.holder_type);
  ar& make_nvp("front_holder_type", r.front_holder_type);
  ar& make_nvp("flutes", r.flutes);
  Num(ar, "stick_out_len", r.stick_out_len);
  ar& make_nvp("crc_offset", r.crc_offset);
  Num(ar, "lead_tip", r.lead_tip);
}

template <class A>
void serialize(A& ar, Mill3DForm& r, unsigned version) {
  Claim<Mill3DForm>(ar);
  ar& make_nvp("solid_ref", r.solid_ref);
  // Follows solid_ref from version 1 on. A version 0 record ends after solid_ref, and nominal_rad
  // then keeps its constructed value.
  if (version >= 1) Num(ar, "nominal_rad", r.nominal_rad);
}

template <class A>
void serialize(A& ar, TaperMillOptions& r, unsigned /*version*/) {
  Claim<TaperMillOptions>(ar);
  Num(ar, "taper_angle", r.taper_angle);
}

template <class A>
void serialize(A& ar, NonCuttingOptions& r, unsigned /*version*/) {
  Claim<NonCuttingOptions>(ar);
  Num(ar, "non_cutting_rad", r.non_cutting_rad);
}

template <class A>
void serialize(A& ar, TopCornerOptions& r, unsigned /*version*/) {
  Claim<TopCornerOptions>(ar);
  Num(ar, "top_corner_rad", r.top_corner_rad);
}

// Holds a taper angle besides the corner radius. QV_TCRNDraftOptions also inherits the taper
// record, so its archive carries two taper_angle elements, one under ptr_taper and one under
// ptr_tapernrad. They are read into separate fields, and nothing here compares them.
template <class A>
void serialize(A& ar, TaperNCornerRadOpts& r, unsigned /*version*/) {
  Claim<TaperNCornerRadOpts>(ar);
  Num(ar, "taper_angle", r.taper_angle);
  Num(ar, "top_corner_rad", r.top_corner_rad);
}

template <class A>
void serialize(A& ar, LolliOpts& r, unsigned /*version*/) {
  Claim<LolliOpts>(ar);
  Num(ar, "len", r.len);
}

// Shared by the tapered and the stepped shank, which both reach it through QV_MillAdvShank. The
// radius in MillShank is stored apart from it, in the root's record.
template <class A>
void serialize(A& ar, AdvMillShank& r, unsigned /*version*/) {
  Claim<AdvMillShank>(ar);
  Num(ar, "neck_rad", r.neck_rad);
  Num(ar, "neck_len", r.neck_len);
}

template <class A>
void serialize(A& ar, TaperedShank& r, unsigned /*version*/) {
  Claim<TaperedShank>(ar);
  Num(ar, "taper_angle", r.taper_angle);
}

// Written for every kind derived from QV_EndMill, so the face mill and the key cutter carry a
// bottom corner radius besides the radii in their own records.
template <class A>
void serialize(A& ar, EndMill& r, unsigned /*version*/) {
  Claim<EndMill>(ar);
  Num(ar, "btm_corner_rad", r.btm_corner_rad);
}

template <class A>
void serialize(A& ar, FaceMill& r, unsigned /*version*/) {
  Claim<FaceMill>(ar);
  Num(ar, "lead_angle", r.lead_angle);
  Num(ar, "head_len", r.head_len);
  Num(ar, "nose_rad", r.nose_rad);
}

template <class A>
void serialize(A& ar, KeyCutter& r, unsigned /*version*/) {
  Claim<KeyCutter>(ar);
  Num(ar, "top_corner_rad", r.top_corner_rad);
}

template <class A>
void serialize(A& ar, ConvexTip& r, unsigned /*version*/) {
  Claim<ConvexTip>(ar);
  Num(ar, "convex_rad", r.convex_rad);
  Num(ar, "corner_rad", r.corner_rad);
  Num(ar, "flat_rad", r.flat_rad);
}

// Also part of the center drill, countersink and taps, which derive from QV_Drill: their tip angle
// is stored here and not in their own records.
template <class A>
void serialize(A& ar, Drill& r, unsigned /*version*/) {
  Claim<Drill>(ar);
  Num(ar, "tip_angle", r.tip_angle);
}

template <class A>
void serialize(A& ar, CDrill& r, unsigned /*version*/) {
  Claim<CDrill>(ar);
  Num(ar, "shoulder_angle", r.shoulder_angle);
  Num(ar, "pilot_rad", r.pilot_rad);
  Num(ar, "pilot_len", r.pilot_len);
}

template <class A>
void serialize(A& ar, CounterSink& r, unsigned /*version*/) {
  Claim<CounterSink>(ar);
  Num(ar, "taper_length", r.taper_length);
}

template <class A>
void serialize(A& ar, Tap& r, unsigned /*version*/) {
  Claim<Tap>(ar);
  Num(ar, "non_cutting_tip", r.non_cutting_tip);
  Num(ar, "pitch", r.pitch);
}

template <class A>
void serialize(A& ar, Bore& r, unsigned /*version*/) {
  Claim<Bore>(ar);
  Num(ar, "non_cutting_tip_len", r.non_cutting_tip_len);
}

template <class A>
void serialize(A& ar, BBore& r, unsigned /*version*/) {
  Claim<BBore>(ar);
  Num(ar, "cutting_tip_len", r.cutting_tip_len);
}

template <class A>
void serialize(A& ar, Reamer& r, unsigned /*version*/) {
  Claim<Reamer>(ar);
  Num(ar, "non_cutting_tip_len", r.non_cutting_tip_len);
  Num(ar, "non_cutting_tip_rad", r.non_cutting_tip_rad);
}

template <class A>
void serialize(A& ar, RoundOver& r, unsigned /*version*/) {
  Claim<RoundOver>(ar);
  Num(ar, "tip_to_topcr_len", r.tip_to_topcr_len);
  Num(ar, "pilot_rad", r.pilot_rad);
  Num(ar, "top_corner_rad", r.top_corner_rad);
  Num(ar, "body_length", r.body_length);
}

template <class A>
void serialize(A& ar, HalfThrdMill& r, unsigned /*version*/) {
  Claim<HalfThrdMill>(ar);
  Num(ar, "thrd_angle", r.thrd_angle);
}

template <class A>
void serialize(A& ar, Barrel& r, unsigned /*version*/) {
  Claim<Barrel>(ar);
  Num(ar, "corner_rad", r.corner_rad);
  Num(ar, "profile_rad", r.profile_rad);
}

template <class A>
void serialize(A& ar, DoveTail& r, unsigned /*version*/) {
  Claim<DoveTail>(ar);
  Num(ar, "taper_angle", r.taper_angle);
  Num(ar, "corner_rad", r.corner_rad);
}

template <class A>
void serialize(A& ar, Mill2DForm& r, unsigned /*version*/) {
  Claim<Mill2DForm>(ar);
  Num(ar, "nominal_rad", r.nominal_rad);
}
// Roots of the option and shank families: no base element, their own record.

template <class A>
void QV_MillOptions::serialize(A& ar, unsigned /*version*/) {
  Claim<QV_MillOptions>(ar);
  // Inside a tool this element sits within another one of the same name: the outer p_options is
  // the options object of QV_MillTool, the inner one its record. Nesting keeps them apart.
  Owned(ar, "p_options", p_options);
}

template <class A>
void QV_MillShank::serialize(A& ar, unsigned /*version*/) {
  Claim<QV_MillShank>(ar);
  Owned(ar, "p_mill_shank", p_mill_shank);
}

// The options and shank elements follow the objects the kind is born with: a kind without
// them writes and expects neither, and one that has them cannot read back a null.
template <class A>
void QV_MillTool::serialize(A& ar, unsigned /*version*/) {
  // The base comes first, so the common tool data precedes all mill data. A read has to ask in the
  // order of the write, because the XML archive is parsed forward and checks each tag name.
  Base<QV_MarskTool>(ar, "QV_MarskTool", *this);
  // On a read this tests the freshly constructed object, before its own elements arrive. The
  // constructor of a kind therefore decides the format: if a kind starts to create options, a read
  // of its older archives will look for an element they do not have.
  if (p_options) Owned(ar, "p_options", p_options);
  if (p_shank) Owned(ar, "p_shank", p_shank);
  // Has no test, so each mill writes and expects this record, after the optional elements.
  Owned(ar, "p_mt", p_mt);
}

// The face mill record came with version 1; other versions keep a new face mill's values.
template <class A>
void QV_FaceMill::serialize(A& ar, unsigned version) {
  Base<QV_EndMill>(ar, "QV_EndMill", *this);
  // The test is for equality, unlike the "version >= 1" of the records. It also governs writing:
  // with a class version of 2, p_facemill would be neither written nor expected.
  if (version == 1) Owned(ar, "p_facemill", p_facemill);
}

template <class A>
void QV_TaperMillOptions::serialize(A& ar, unsigned /*version*/) {
  Base<QV_MillOptions>(ar, "QV_MillOptions", *this);
  Owned(ar, "ptr_taper", ptr_taper);
}

template <class A>
void QV_NonCuttionOptions::serialize(A& ar, unsigned /*version*/) {
  Base<QV_TaperMillOptions>(ar, "QV_TaperMillOptions", *this);
  Owned(ar, "nc_options", nc_options);
}

// The end of the longest options chain. Its elements come out as p_options, ptr_taper, nc_options
// and tcr_options, each base closing before the derived record starts.
template <class A>
void QV_TopCornerOptions::serialize(A& ar, unsigned /*version*/) {
  Base<QV_NonCuttionOptions>(ar, "QV_NonCuttionOptions", *this);
  Owned(ar, "tcr_options", tcr_options);
}

// Branches off at QV_TaperMillOptions, so unlike QV_TopCornerOptions it carries no nc_options
// element.
template <class A>
void QV_TCRNDraftOptions::serialize(A& ar, unsigned /*version*/) {
  Base<QV_TaperMillOptions>(ar, "QV_TaperMillOptions", *this);
  Owned(ar, "ptr_tapernrad", ptr_tapernrad);
}

template <class A>
void QV_LollipopOpts::serialize(A& ar, unsigned /*version*/) {
  Base<QV_MillOptions>(ar, "QV_MillOptions", *this);
  Owned(ar, "p_lolli", p_lolli);
}

// Adds no data to its base. The class still matters, because its exported name in the archive
// tells a read which shank to construct.
template <class A>
void QV_StraightShank::serialize(A& ar, unsigned /*version*/) {
  Base<QV_MillShank>(ar, "QV_MillShank", *this);
}

// An intermediate base that adds the neck record for the shanks below it. It has no construct or
// export entry in this file, as those shanks reach it only through Base.
template <class A>
void QV_MillAdvShank::serialize(A& ar, unsigned /*version*/) {
  Base<QV_MillShank>(ar, "QV_MillShank", *this);
  Owned(ar, "p_advshank", p_advshank);
}

template <class A>
void QV_TaperedShank::serialize(A& ar, unsigned /*version*/) {
  Base<QV_MillAdvShank>(ar, "QV_MillAdvShank", *this);
  Owned(ar, "p_taper", p_taper);
}

// Differs from the tapered shank in having no record after p_advshank. Adding one would change the
// format and call for a version test.
template <class A>
void QV_SteppedShank::serialize(A& ar, unsigned /*version*/) {
  Base<QV_MillAdvShank>(ar, "QV_MillAdvShank", *this);
}

template <class A>
void QV_EndMill::serialize(A& ar, unsigned /*version*/) {
  Base<QV_MillTool>(ar, "QV_MillTool", *this);
  Owned(ar, "p_em", p_em);
}

// This kind and the five after it store exactly the end mill's data. Only the class name tells
// them apart in the archive, so changing an exported name would make stored tools of that kind
// unreadable.
template <class A>
void QV_BallEndMill::serialize(A& ar, unsigned /*version*/) {
  Base<QV_EndMill>(ar, "QV_EndMill", *this);
}

template <class A>
void QV_FinishEndMill::serialize(A& ar, unsigned /*version*/) {
  Base<QV_EndMill>(ar, "QV_EndMill", *this);
}

template <class A>
void QV_RoughEndMill::serialize(A& ar, unsigned /*version*/) {
  Base<QV_EndMill>(ar, "QV_EndMill", *this);
}

template <class A>
void QV_ShellMill::serialize(A& ar, unsigned /*version*/) {
  Base<QV_EndMill>(ar, "QV_EndMill", *this);
}

template <class A>
void QV_FlyCutter::serialize(A& ar, unsigned /*version*/) {
  Base<QV_EndMill>(ar, "QV_EndMill", *this);
}

template <class A>
void QV_SpotFaceTool::serialize(A& ar, unsigned /*version*/) {
  Base<QV_EndMill>(ar, "QV_EndMill", *this);
}

// Two corner radii are stored: the bottom one in the inherited p_em, the top one in p_kc.
template <class A>
void QV_KeyCutter::serialize(A& ar, unsigned /*version*/) {
  Base<QV_EndMill>(ar, "QV_EndMill", *this);
  Owned(ar, "p_kc", p_kc);
}

template <class A>
void QV_ConvexTipMill::serialize(A& ar, unsigned /*version*/) {
  Base<QV_MillTool>(ar, "QV_MillTool", *this);
  Owned(ar, "p_ct", p_ct);
}

template <class A>
void QV_Drill::serialize(A& ar, unsigned /*version*/) {
  Base<QV_MillTool>(ar, "QV_MillTool", *this);
  Owned(ar, "p_drill", p_drill);
}

template <class A>
void QV_SpotDrill::serialize(A& ar, unsigned /*version*/) {
  Base<QV_Drill>(ar, "QV_Drill", *this);
}

// The pilot and shoulder values follow the complete drill data, so the order is p_mt, p_drill,
// p_cdrill.
template <class A>
void QV_CenterDrill::serialize(A& ar, unsigned /*version*/) {
  Base<QV_Drill>(ar, "QV_Drill", *this);
  Owned(ar, "p_cdrill", p_cdrill);
}

template <class A>
void QV_CounterSink::serialize(A& ar, unsigned /*version*/) {
  Base<QV_Drill>(ar, "QV_Drill", *this);
  Owned(ar, "p_cs", p_cs);
}

template <class A>
void QV_Tap::serialize(A& ar, unsigned /*version*/) {
  Base<QV_Drill>(ar, "QV_Drill", *this);
  Owned(ar, "p_tap", p_tap);
}

// Reaches the root through QV_Tap, QV_Drill and QV_MillTool. Its records come out as p_mt, p_drill
// and p_tap, with nothing of its own after them.
template <class A>
void QV_RigidTap::serialize(A& ar, unsigned /*version*/) {
  Base<QV_Tap>(ar, "QV_Tap", *this);
}

template <class A>
void QV_Bore::serialize(A& ar, unsigned /*version*/) {
  Base<QV_MillTool>(ar, "QV_MillTool", *this);
  Owned(ar, "p_bore", p_bore);
}

// Keeps both tip lengths: the non-cutting one in the inherited p_bore, the cutting one in p_bbore.
template <class A>
void QV_BackBore::serialize(A& ar, unsigned /*version*/) {
  Base<QV_Bore>(ar, "QV_Bore", *this);
  Owned(ar, "p_bbore", p_bbore);
}

template <class A>
void QV_Reamer::serialize(A& ar, unsigned /*version*/) {
  Base<QV_MillTool>(ar, "QV_MillTool", *this);
  Owned(ar, "p_reamer", p_reamer);
}

template <class A>
void QV_RoundOver::serialize(A& ar, unsigned /*version*/) {
  Base<QV_MillTool>(ar, "QV_MillTool", *this);
  Owned(ar, "p_ro", p_ro);
}

template <class A>
void QV_ThrdMillHalf::serialize(A& ar, unsigned /*version*/) {
  Base<QV_MillTool>(ar, "QV_MillTool", *this);
  Owned(ar, "p_thrdmill", p_thrdmill);
}

// Has no record of its own; what sets a tool of this kind apart has to be in the data QV_MillTool
// writes.
template <class A>
void QV_Lollipop::serialize(A& ar, unsigned /*version*/) {
  Base<QV_MillTool>(ar, "QV_MillTool", *this);
}

template <class A>
void QV_BarrelMill::serialize(A& ar, unsigned /*version*/) {
  Base<QV_MillTool>(ar, "QV_MillTool", *this);
  Owned(ar, "p_barrel", p_barrel);
}

template <class A>
void QV_DoveTailMill::serialize(A& ar, unsigned /*version*/) {
  Base<QV_MillTool>(ar, "QV_MillTool", *this);
  Owned(ar, "p_dt", p_dt);
}

template <class A>
void QV_Mill2DForm::serialize(A& ar, unsigned /*version*/) {
  Base<QV_MillTool>(ar, "QV_MillTool", *this);
  Owned(ar, "p_form", p_form);
}

// Uses the element name p_form as the 2D form does, but for another record type. The class of the
// enclosing tool decides which record is read, so the two do not clash.
template <class A>
void QV_Mill3DForm::serialize(A& ar, unsigned /*version*/) {
  Base<QV_MillTool>(ar, "QV_MillTool", *this);
  Owned(ar, "p_form", p_form);
}
// The serialize members are templates defined in this source file, so other translation units can
// link to them only if they are instantiated here. The list follows the definitions because an
// explicit instantiation needs the body. Bases such as QV_MillTool, QV_EndMill and QV_MillAdvShank
// are included. A new class needs a line here as well.
KV_ARCHIVE_INSTANTIATE(QV_MillOptions);
KV_ARCHIVE_INSTANTIATE(QV_MillShank);
KV_ARCHIVE_INSTANTIATE(QV_MillTool);
KV_ARCHIVE_INSTANTIATE(QV_FaceMill);
KV_ARCHIVE_INSTANTIATE(QV_TaperMillOptions);
KV_ARCHIVE_INSTANTIATE(QV_NonCuttionOptions);
KV_ARCHIVE_INSTANTIATE(QV_TopCornerOptions);
KV_ARCHIVE_INSTANTIATE(QV_TCRNDraftOptions);
KV_ARCHIVE_INSTANTIATE(QV_LollipopOpts);
KV_ARCHIVE_INSTANTIATE(QV_StraightShank);
KV_ARCHIVE_INSTANTIATE(QV_MillAdvShank);
KV_ARCHIVE_INSTANTIATE(QV_TaperedShank);
KV_ARCHIVE_INSTANTIATE(QV_SteppedShank);
KV_ARCHIVE_INSTANTIATE(QV_EndMill);
KV_ARCHIVE_INSTANTIATE(QV_BallEndMill);
KV_ARCHIVE_INSTANTIATE(QV_FinishEndMill);
KV_ARCHIVE_INSTANTIATE(QV_RoughEndMill);
KV_ARCHIVE_INSTANTIATE(QV_ShellMill);
KV_ARCHIVE_INSTANTIATE(QV_FlyCutter);
KV_ARCHIVE_INSTANTIATE(QV_SpotFaceTool);
KV_ARCHIVE_INSTANTIATE(QV_KeyCutter);
KV_ARCHIVE_INSTANTIATE(QV_ConvexTipMill);
KV_ARCHIVE_INSTANTIATE(QV_Drill);
KV_ARCHIVE_INSTANTIATE(QV_SpotDrill);
KV_ARCHIVE_INSTANTIATE(QV_CenterDrill);
KV_ARCHIVE_INSTANTIATE(QV_CounterSink);
KV_ARCHIVE_INSTANTIATE(QV_Tap);
KV_ARCHIVE_INSTANTIATE(QV_RigidTap);
KV_ARCHIVE_INSTANTIATE(QV_Bore);
KV_ARCHIVE_INSTANTIATE(QV_BackBore);
KV_ARCHIVE_INSTANTIATE(QV_Reamer);
KV_ARCHIVE_INSTANTIATE(QV_RoundOver);
KV_ARCHIVE_INSTANTIATE(QV_ThrdMillHalf);
KV_ARCHIVE_INSTANTIATE(QV_Lollipop);
KV_ARCHIVE_INSTANTIATE(QV_BarrelMill);
KV_ARCHIVE_INSTANTIATE(QV_DoveTailMill);
KV_ARCHIVE_INSTANTIATE(QV_Mill2DForm);
KV_ARCHIVE_INSTANTIATE(QV_Mill3DForm);
namespace archive {
// Empty on purpose: the call from LinkRecords refers to this object file, which makes a linker
// take it from a static library. Without such a reference the file could be dropped together with
// its export registrations, and mills could not be written or read through a base pointer.
void LinkMillRecords() {}
}  // namespace archive

}  // namespace QVTools

// Registers the concrete classes with Boost, so that an object behind a base pointer is written
// with its class name and can be constructed from that name. The macro opens Boost's own namespace
// and therefore has to stand at global scope, with qualified class names. A new kind, options or
// shank class that is stored through a base pointer needs an entry.
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_FaceMill)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_TaperMillOptions)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_NonCuttionOptions)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_TopCornerOptions)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_TCRNDraftOptions)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_LollipopOpts)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_StraightShank)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_TaperedShank)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_SteppedShank)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_BallEndMill)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_FinishEndMill)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_RoughEndMill)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_ShellMill)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_FlyCutter)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_SpotFaceTool)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_KeyCutter)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_ConvexTipMill)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_Drill)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_SpotDrill)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_CenterDrill)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_CounterSink)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_Tap)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_RigidTap)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_Bore)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_BackBore)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_Reamer)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_RoundOver)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_ThrdMillHalf)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_Lollipop)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_BarrelMill)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_DoveTailMill)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_Mill2DForm)
BOOST_CLASS_EXPORT_IMPLEMENT(QVTools::QV_Mill3DForm)
