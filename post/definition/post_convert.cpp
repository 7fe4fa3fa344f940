/*
 * Builds the native post definition from the definition model. ConvertPostProcessor drives the
 * work and the other functions each turn one nested part, calling down to ConvertFormat for number
 * formats and MapFeedRateType for feed-rate types. Results come back by value or as newly made
 * shared objects; the mark for boolean 424 travels by reference instead, from single records up
 * through the segments to CopyCode. An unknown feed-rate type raises a post error at whatever
 * depth it is met and ends the whole conversion, so the order of steps decides what the target
 * already holds.
 */
#include "post/definition/post_convert.h"

#include "post/run/post_exception.h"

namespace Korvanex::PostEngine {

namespace post_tables_detail {
// Constant-initialised, so the inline accessor needs no first-use test.
constinit std::shared_ptr<PostProcessor> loaded;
}  // namespace post_tables_detail

std::string ConvertText(const std::string& modelText) { return modelText; }

// Several labels of the model may point at one format. Each call makes a separate copy, so the
// native labels share none and a later change through one label does not reach another.
FormatPtr ConvertFormat(const Posting::FormatPtr& model) {
  if (!model) return nullptr;
  auto f = std::make_shared<Format>();
  f->absolute = model->absolute;
  f->negate = model->negate;
  f->useZeroStr = model->useZeroStr;
  f->zero = ConvertText(model->zero);
  f->digitsBefore = model->digitsBefore;
  f->digitsAfter = model->digitsAfter;
  f->leadingSup = model->leadingSup;
  f->trailingSup = model->trailingSup;
  f->leadingBlanks = model->leadingBlanks;
  f->trailingBlanks = model->trailingBlanks;
  f->showDecPt = model->showDecPt;
  f->condDecPt = model->condDecPt;
  f->roundVal = model->roundVal;
  f->multiplier = model->multiplier;
  f->formatType = model->formatType;
  f->formatSign = model->formatSign;
  f->text = ConvertText(model->text);
  return f;
}

LabelFormat ConvertLabelFormatDef(const Posting::LabelFormat& model) {
  return {ConvertFormat(model.inch), ConvertFormat(model.metric)};
}

// The range is checked before the shift by one: model 0 gives 1 and 5 gives 6, while -1 or 6
// raises the error instead of passing on as 0 or 7. ModelFeedRateType in post_file.cpp undoes the
// shift, so the two have to change together.
int32_t MapFeedRateType(Posting::FeedRateType model) {
  if (model < 0 || model > 5) ThrowPostException("Feed rate type is unknown");
  return model + 1;
}

AxisLabelInfo ConvertAxisLabelInfo(const Posting::AxisLabelInfo& model) {
  AxisLabelInfo l;
  l.feed = ConvertText(model.feed);
  l.rapid = ConvertText(model.rapid);
  l.feedInc = ConvertText(model.feedInc);
  l.rapidInc = ConvertText(model.rapidInc);
  l.useOptionalFormat = model.useOptionalFormat;
  l.inchFormat = ConvertFormat(model.inchFormat);
  l.metricFormat = ConvertFormat(model.metricFormat);
  return l;
}

AxisOutputInfo ConvertAxisOutputInfo(const Posting::AxisOutputInfo& model) {
  AxisOutputInfo a;
  a.name = ConvertText(model.name);
  a.linear = model.linear;
  a.rawAxisValue = model.rawAxisValue;
  a.axisEnabled = model.axisEnabled;
  a.component = model.component;
  a.scale = model.scale;
  a.offset = model.offset;
  a.unwrapedAxis = model.unwrapedAxis;
  a.label = ConvertAxisLabelInfo(model.label);
  a.origin = ConvertText(model.origin);
  a.reference = ConvertText(model.reference);
  return a;
}

FlowAxisSetOutputInfo ConvertOutputMode(const Posting::FlowAxisSetOutputInfo& model) {
  FlowAxisSetOutputInfo m;
  m.flow = model.flow;
  m.modeName = ConvertText(model.modeName);
  m.setName = ConvertText(model.setName);
  m.ReverseXYArcs = model.ReverseXYArcs;
  m.ReverseYZArcs = model.ReverseYZArcs;
  m.ReverseZXArcs = model.ReverseZXArcs;
  m.overrideFeedRateType = model.overrideFeedRateType;
  // Mapped even when overrideFeedRateType is off, so an unknown type stops the conversion whether
  // or not the mode overrides anything.
  m.feedRateType = MapFeedRateType(model.feedRateType);
  for (const auto& s : model.flowAxisSets) m.flowAxisSets.push_back(ConvertText(s));
  for (const auto& a : model.axes) m.axes.push_back(ConvertAxisOutputInfo(a));
  return m;
}

std::map<std::string, LabelFormat> ConvertFormats(const std::map<std::string, Posting::LabelFormat>& model) {
  std::map<std::string, LabelFormat> out;
  for (const auto& [key, label] : model) out[ConvertText(key)] = ConvertLabelFormatDef(label);
  return out;
}

FormInfo ConvertFormInfo(const Posting::FormInfo& model) {
  FormInfo f;
  // Assigning through the base copies the shared fields in one step, so a field added to
  // FormInfoFields is carried along without a change here. The default format and the contact
  // differ between the two forms and follow separately.
  static_cast<FormInfoFields&>(f) = static_cast<const FormInfoFields&>(model);
  f.defaultFormat = ConvertLabelFormatDef(model.defaultFormat);
  // The model keeps a list of contacts and the native form a single one: of three entries the
  // third is kept, and with none the contact stays at its default.
  if (!model.ContactInfos.empty()) f.contact = model.ContactInfos.back();
  return f;
}

DefaultFeedRateTypes ConvertDefaultFeedRateTypes(const Posting::DefaultFeedRateTypes& model) {
  DefaultFeedRateTypes d;
  d.active = model.active;
  d.milling = MapFeedRateType(model.milling);
  d.turning = MapFeedRateType(model.turning);
  return d;
}

ProgCommand CopyProgCommand(const Posting::ProgCommand& model, bool& isBUOpPost) {
  ProgCommand c;
  c.command = model.command;
  c.offset = model.offset;
  c.type = model.type;
  // Widened to 64 bits here; ModelOfDefinition narrows it back to 32.
  c.jumpLocation = static_cast<int64_t>(model.jumpLocation);
  c.constValue = model.constValue;
  // The flag is raised but not lowered, so one match survives all the records copied after it. The
  // type is tested as well, because the number 424 in a record of another type does not count.
  if (c.type == kRecBoolean && c.command == kBUOpBoolean) isBUOpPost = true;
  return c;
}

ProgSub CopyProgSub(const Posting::ProgSub& model, bool& isBUOpPost) {
  ProgSub s;
  s.id = model.id;
  s.name = ConvertText(model.name);
  s.returnType = model.returnType;
  for (const auto& a : model.arguments) s.arguments.push_back({ConvertText(a.name), a.argType});
  s.commands.reserve(model.commands.size());
  for (const auto& c : model.commands) s.commands.push_back(CopyProgCommand(c, isBUOpPost));
  return s;
}

bool CopyCode(const std::map<int32_t, Posting::ProgSub>& model, std::map<int32_t, ProgSub>& code) {
  bool isBUOpPost = false;
  code.clear();
  for (const auto& [key, sub] : model) code.emplace(key, CopyProgSub(sub, isBUOpPost));
  return isBUOpPost;
}

std::shared_ptr<DrillCycleSet> CopyDrillCycleSet(const Posting::DrillCycleSet& model) {
  auto set = std::make_shared<DrillCycleSet>();
  set->name = ConvertText(model.name);
  for (const auto& def : model.CycleDefs) {
    auto d = std::make_shared<DrillCycleDef>();
    d->cycleType = def.cycleType;
    // This one object is shared by the definition list and the indexes below, so a change made
    // through one of them shows in the others.
    auto c = std::make_shared<DrillingCycle>();
    const auto& m = def.cycleInfo;
    c->customName = ConvertText(m.customName);
    c->SupportMilling = m.SupportMilling;
    c->SupportTurning = m.SupportTurning;
    c->command = m.command;
    c->cancelType = m.cancelType;
    c->feedRateType = MapFeedRateType(m.feedRateType);
    c->useFeedrateType = m.useFeedrateType;
    for (const auto& p : m.parameters)
      c->parameters.push_back({ConvertText(p.label), ConvertText(p.fieldName), p.forceEveryHole});
    d->cycleInfo = c;
    set->CycleDefs.push_back(d);
    // Cycles known by name alone stay out of the type index, where they would all fall on the same
    // key. In either index a later cycle with an equal key replaces the earlier one, while
    // CycleDefs keeps both in model order.
    if (d->cycleType != kDrillCycleByNameOnly) set->cyclesByType[d->cycleType] = c;
    set->cyclesByName[c->customName] = c;
  }
  return set;
}

DrillingInfo CopyDrillingInfo(const Posting::DrillingInfo& model) {
  DrillingInfo d;
  d.cancel = model.cancel;
  d.canceledByRapid = model.canceledByRapid;
  d.forceHVOnCycle = model.forceHVOnCycle;
  d.planeLabel = ConvertText(model.planeLabel);
  d.fromCP1 = model.fromCP1;
  d.fromCP2 = model.fromCP2;
  d.stepperStyleDrills = model.stepperStyleDrills;
  d.depthType = model.depthType;
  d.rLevelType = model.rLevelType;
  for (const auto& s : model.CycleSets) d.CycleSets.push_back(CopyDrillCycleSet(s));
  return d;
}

CycleLabel ConvertCycleLabel(const Posting::CycleLabel& model) {
  return {ConvertText(model.label), ConvertText(model.code), ConvertFormat(model.format),
          ConvertFormat(model.mformat), model.units};
}

// The cycles are filled by position from labels of one type, so a swapped pair would still compile
// and put one label in the place of another. The order here has to follow the order in which the
// native cycle declares its members.
TurningCycles ConvertTurningCycles(const Posting::TurningCycles& m) {
  TurningCycles t;
  auto contour = [](const Posting::ContourTurnCycle& c) {
    return ContourTurnCycle{ConvertCycleLabel(c.Cycle),    ConvertCycleLabel(c.SSeqNum),
                            ConvertCycleLabel(c.ESeqNum),  ConvertCycleLabel(c.XStkLeft),
                            ConvertCycleLabel(c.ZStkLeft), ConvertCycleLabel(c.XStkLast),
                            ConvertCycleLabel(c.ZStkLast), ConvertCycleLabel(c.CutDepth)};
  };
  t.contourRoughTurn = contour(m.contourRoughTurn);
  t.contourRoughFace = contour(m.contourRoughFace);
  const auto& p = m.patternShift;
  t.patternShift = {ConvertCycleLabel(p.Cycle),    ConvertCycleLabel(p.SSeqNum),
                    ConvertCycleLabel(p.ESeqNum),  ConvertCycleLabel(p.XStkLeft),
                    ConvertCycleLabel(p.ZStkLeft), ConvertCycleLabel(p.XminusU),
                    ConvertCycleLabel(p.ZminusW),  ConvertCycleLabel(p.CutDepth)};
  const auto& th = m.threading;
  t.threading = {ConvertCycleLabel(th.Cycle),      ConvertCycleLabel(th.XatFinZ),
                 ConvertCycleLabel(th.FinZ),       ConvertCycleLabel(th.XTapAtZ),
                 ConvertCycleLabel(th.CutMethod),  ConvertCycleLabel(th.Chamfer),
                 ConvertCycleLabel(th.Repeats),    ConvertCycleLabel(th.ThrdHeight),
                 ConvertCycleLabel(th.CutDepth),   ConvertCycleLabel(th.ThrdLead),
                 ConvertCycleLabel(th.ToolAngle)};
  t.finish = {ConvertCycleLabel(m.finish.Cycle), ConvertCycleLabel(m.finish.SSeqNum),
              ConvertCycleLabel(m.finish.ESeqNum)};
  return t;
}

void ConvertPostProcessor(const Posting::PostProcessor& model, PostProcessor& out) {
  out.specialInfo = ConvertText(model.specialInfo);
  out.wasPSTUPgrade = model.wasPSTUPgrade;
  // Modes are appended without a clear, unlike the code, tables and literals below, so `out` has
  // to arrive without modes or the old ones stay in front.
  for (const auto& m : model.outputModes) out.outputModes.push_back(ConvertOutputMode(m));
  out.formats = ConvertFormats(model.formats);
  out.modeMovementCommands = model.modeMovementCommands;
  out.formInfo = ConvertFormInfo(model.formInfo);
  out.defaultFeedRateTypes = ConvertDefaultFeedRateTypes(model.defaultFeedRateTypes);
  // Cleared before the program is copied, so a definition without boolean 424 clears it.
  out.isBUOpPost = false;
  // The result waits in a local until the last statement. If a later step raises, as
  // CopyDrillingInfo does on an unknown feed-rate type, the flag in `out` is still false.
  const bool usesBUOp = CopyCode(model.code, out.code);
  out.tables.clear();
  for (const auto& [key, table] : model.tables) out.tables.emplace(key, table);
  out.drillingInfo = CopyDrillingInfo(model.drillingInfo);
  out.turningCycles = ConvertTurningCycles(model.turningCycles);
  out.rotaryAxisModes = model.rotaryAxisModes;
  out.millSpindles = model.millSpindles;
  out.latheSpindles = model.latheSpindles;
  out.toolChanges = model.toolChanges;
  out.crc = model.crc;
  out.workplaneInfo = model.workplaneInfo;
  out.literals.clear();
  // Literal records address this list by number, counted from 1, so each text has to keep its
  // position.
  for (const auto& l : model.literals) out.literals.push_back(ConvertText(l));
  out.defaultNumberFormat = ConvertFormat(model.defaultNumberFormat);
  out.CompiledOptions = model.CompiledOptions;
  out.isBUOpPost = usesBUOp;
}

}  // namespace Korvanex::PostEngine
