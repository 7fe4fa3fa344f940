/*
 * Reads a post definition from its text form and writes one back. The Describe overloads name the
 * fields of each structure once, and three visitors walk them: Collector builds the read handlers,
 * FormatGatherer finds the number formats, and Writer prints. Reading runs from LineSource through
 * Parser to the handlers, which store straight into the model; CheckDefinition then tests what
 * spans several lines. Writing turns a native definition into a model first, names its distinct
 * formats, and puts those ahead of everything that refers to them, since the reader accepts a
 * format name only after its definition. Refusals leave as PostFileError with the line where one
 * is known.
 */
#include "post/definition/post_file.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <new>
#include <set>
#include <type_traits>
#include <vector>

#include "post/definition/post_tables.h"
#include "post/definition/posting_model.h"

namespace Korvanex::PostEngine {

PostFileError::PostFileError(int32_t at, const std::string& text)
    : std::runtime_error(at > 0 ? "line " + std::to_string(at) + ": " + text : text), line(at), message(text) {}

namespace {

// ReadPostText accepts this version alone, and WritePostModel spells the same number out in its
// first line, so both places have to change together.
constexpr int32_t kFormatVersion = 1;

// Model feed-rate types (0 to 5) and output axis scales are checked where they are read.
struct FeedTypeRef {
  // Held by reference, so a handler that keeps a copy of this wrapper still stores into the object
  // being read. The wrapper is passed as a temporary, which the visitors' template overload for a
  // non-const reference cannot take, and so the checking overload is chosen.
  int32_t& value;
};
struct ScaleRef {
  double& value;
};

template <class V>
void Describe(V& v, PostEngine::Command& x) {
  // The strings are the field names in the file, so changing one makes existing files fail with an
  // unknown field. The order of the calls sets the order in which Writer prints; the reader looks
  // fields up by name and takes them in any order. A member left out here is neither read nor
  // written.
  v("letter", x.letter);
  v("number", x.number);
  v("modality", x.modality);
  v("modalGroup", x.modalGroup);
  v("useNumber", x.useNumber);
}

template <class V>
void Describe(V& v, PostEngine::LinearMovementCommands& x) {
  v("Rapid", x.Rapid);
  v("Feed", x.Feed);
}

template <class V>
void Describe(V& v, PostEngine::ModeCommandData& x) {
  v("modeName", x.modeName);
  v("commands", x.commands);
}

template <class V>
void Describe(V& v, PostEngine::RotaryAxisOutputInfo& x) {
  v("name", x.name);
  v("mode", x.mode);
}

template <class V>
void Describe(V& v, PostEngine::Coolant& x) {
  v("coolantType", x.coolantType);
  v("coolOn", x.coolOn);
  v("coolOff", x.coolOff);
}

template <class V>
void Describe(V& v, PostEngine::SpindleControl& x) {
  v("label", x.label);
  v("forward", x.forward);
  v("reverse", x.reverse);
  v("off", x.off);
  v("maxRPM", x.maxRPM);
  v("coolants", x.coolants);
}

template <class V>
void Describe(V& v, PostEngine::ToolChange& x) {
  v("toolLabel", x.toolLabel);
  v("toolChange", x.toolChange);
}

template <class V>
void Describe(V& v, PostEngine::WFORange& x) {
  v("code", x.code);
  v("startNumber", x.startNumber);
  v("endNumber", x.endNumber);
}

template <class V>
void Describe(V& v, PostEngine::WFOData& x) {
  v("wfoRanges", x.wfoRanges);
  v("useLegacyWFOs", x.useLegacyWFOs);
  v("wfoUse", x.wfoUse);
  v("combineIdenticalWfos", x.combineIdenticalWfos);
  v("forceWPXYWFOtoWPXYCS", x.forceWPXYWFOtoWPXYCS);
  v("automaticlyApplyWFOShifts", x.automaticlyApplyWFOShifts);
  v("wfoOffsetsFromPartStation", x.wfoOffsetsFromPartStation);
  v("useWfoFor3AMilling", x.useWfoFor3AMilling);
  v("useWfoFor2ATurning", x.useWfoFor2ATurning);
  v("useWfoForRotaryInterp", x.useWfoForRotaryInterp);
  v("useWfoForNAxisMilling", x.useWfoForNAxisMilling);
  v("useWfoFor3AxisTurning", x.useWfoFor3AxisTurning);
  v("InsufficentWfoResponce", x.InsufficentWfoResponce);
}

template <class V>
void Describe(V& v, PostEngine::ArcFormat& x) {
  v("cwArc", x.cwArc);
  v("ccwArc", x.ccwArc);
  v("absArcCenter", x.absArcCenter);
  v("XCntrLab", x.XCntrLab);
  v("YCntrLab", x.YCntrLab);
  v("ZCntrLab", x.ZCntrLab);
  v("useRFormat", x.useRFormat);
  v("rFormatLab", x.rFormatLab);
  v("useMaxAngle", x.useMaxAngle);
  v("maxRadiusInch", x.maxRadiusInch);
  v("maxRadiusMM", x.maxRadiusMM);
  v("maxAngle", x.maxAngle);
  v("negFor180", x.negFor180);
  v("qadStop", x.qadStop);
  v("polarity", x.polarity);
}

template <class V>
void Describe(V& v, PostEngine::PolarFormat& x) {
  v("angleLab", x.angleLab);
}

template <class V>
void Describe(V& v, PostEngine::FeedrateOptions& x) {
  v("useF", x.useF);
  v("FLab", x.FLab);
  v("rapidRate", x.rapidRate);
  v("feerateModeCommands", x.feerateModeCommands);
}

template <class V>
void Describe(V& v, PostEngine::PlaneInfo& x) {
  v("Code", x.Code);
  v("NeedIncrementalMove", x.NeedIncrementalMove);
}

template <class V>
void Describe(V& v, PostEngine::PlaneSet& x) {
  v("incrementalMoveWithPlane", x.incrementalMoveWithPlane);
  v("XYPlane", x.XYPlane);
  v("XZPlane", x.XZPlane);
  v("YZPlane", x.YZPlane);
}

template <class V>
void Describe(V& v, PostEngine::Sub& x) {
  v("callLab", x.callLab);
  v("call", x.call);
  v("subprogram", x.subprogram);
  v("subsFirst", x.subsFirst);
  v("endOfSub", x.endOfSub);
  v("subReturn", x.subReturn);
  v("repeatLab", x.repeatLab);
}

template <class V>
void Describe(V& v, PostEngine::SyncInfo& x) {
  v("StartSyncNumber", x.StartSyncNumber);
  v("EndSyncNumber", x.EndSyncNumber);
  v("SyncIncrement", x.SyncIncrement);
}

template <class V>
void Describe(V& v, PostEngine::Comments& x) {
  v("supportComments", x.supportComments);
  v("openLab", x.openLab);
  v("closeLab", x.closeLab);
  v("closedByEOL", x.closedByEOL);
}

template <class V>
void Describe(V& v, PostEngine::OutputFileInfo& x) {
  v("newFileForInputFlow", x.newFileForInputFlow);
  v("newFileForOutputFlow", x.newFileForOutputFlow);
  v("resetSeqNumOnNewFile", x.resetSeqNumOnNewFile);
  v("resetSubNumsOnNewFile", x.resetSubNumsOnNewFile);
  v("programNumberIncrement", x.programNumberIncrement);
}

template <class V>
void Describe(V& v, PostEngine::SpeedInfo& x) {
  v("enableCSSEarly", x.enableCSSEarly);
  v("CSSCode", x.CSSCode);
  v("FixedRPMCode", x.FixedRPMCode);
}

template <class V>
void Describe(V& v, PostEngine::ContactInfo& x) {
  v("DeveloperName", x.DeveloperName);
  v("CompanyName", x.CompanyName);
  v("ContactAddress", x.ContactAddress);
  v("Timestamp", x.Timestamp);
}

template <class V>
void Describe(V& v, PostEngine::CRC& x) {
  v("CRCLeft", x.CRCLeft);
  v("CRCRight", x.CRCRight);
  v("CRCOff", x.CRCOff);
  v("offsetLabel", x.offsetLabel);
}

template <class V>
void Describe(V& v, PostEngine::WorkplaneInfo& x) {
  v("originType", x.originType);
  v("alignType", x.alignType);
  v("eulerAxisIndex1", x.eulerAxisIndex1);
  v("eulerAxisIndex2", x.eulerAxisIndex2);
  v("eulerAxisIndex3", x.eulerAxisIndex3);
  v("useCurrentRotation", x.useCurrentRotation);
}

template <class V>
void Describe(V& v, PostEngine::CompiledCodeOptions& x) {
  v("prefixLogicalOperators", x.prefixLogicalOperators);
  v("useConstants", x.useConstants);
}

template <class V>
void Describe(V& v, PostEngine::CycleParameter& x) {
  v("label", x.label);
  v("fieldName", x.fieldName);
  v("forceEveryHole", x.forceEveryHole);
}

template <class V>
void Describe(V& v, PostEngine::FormInfoFields& x) {
  // These fields are described on the base that the native and the model form information share.
  // The model's own overload calls this one and then adds the members that differ.
  v("EndOfRec", x.EndOfRec);
  v("aiLineTerm", x.aiLineTerm);
  v("forceKLabelForTurning", x.forceKLabelForTurning);
  v("oldStyleRotaryInterp", x.oldStyleRotaryInterp);
  v("oldStyleMillOpXZPlane", x.oldStyleMillOpXZPlane);
  v("legacyLooperPost", x.legacyLooperPost);
  v("useLegacyModeCommands", x.useLegacyModeCommands);
  v("millOps", x.millOps);
  v("turnOps", x.turnOps);
  v("uOps", x.uOps);
  v("negSideOps", x.negSideOps);
  v("backsideOps", x.backsideOps);
  v("allowInchMetricCombo", x.allowInchMetricCombo);
  v("outputZOnOffsetCancel", x.outputZOnOffsetCancel);
  v("outputZOnOffsetEnable", x.outputZOnOffsetEnable);
  v("offsetEnable", x.offsetEnable);
  v("offsetCancel", x.offsetCancel);
  v("offsetLabel", x.offsetLabel);
  v("noZRepSubs", x.noZRepSubs);
  v("noPaternSubs", x.noPaternSubs);
  v("noRotaryRepeats", x.noRotaryRepeats);
  v("noDrillSubs", x.noDrillSubs);
  v("noDrillSubsWithZ", x.noDrillSubsWithZ);
  v("useStepperStyleRepeats", x.useStepperStyleRepeats);
  v("supportRLevelChange", x.supportRLevelChange);
  v("supportUphill", x.supportUphill);
  v("supportsABCToolpath", x.supportsABCToolpath);
  v("ABCTolerance", x.ABCTolerance);
  v("maxABCAngle", x.maxABCAngle);
  v("supportTurningABCArcs", x.supportTurningABCArcs);
  v("supportABCTapping", x.supportABCTapping);
  v("supportArcThreading", x.supportArcThreading);
  v("supportABCTurning", x.supportABCTurning);
  v("supportExtendedDrilling", x.supportExtendedDrilling);
  v("allowCustomFeats", x.allowCustomFeats);
  v("supportExtendedMarkers", x.supportExtendedMarkers);
  v("assumeCylindricalInterp", x.assumeCylindricalInterp);
  v("supportPolarMilling", x.supportPolarMilling);
  v("supportCylindricalUnwrap", x.supportCylindricalUnwrap);
  v("supportWrappedArcs", x.supportWrappedArcs);
  v("useStepLoops", x.useStepLoops);
  v("includeOffPartInterOpSteps", x.includeOffPartInterOpSteps);
  v("eulerWorkplaneFromOpStart", x.eulerWorkplaneFromOpStart);
  v("partSpaceFromOpStart", x.partSpaceFromOpStart);
  v("supportInterOpSyncs", x.supportInterOpSyncs);
  v("supportDuplicateSyncs", x.supportDuplicateSyncs);
  v("useToolPostion", x.useToolPostion);
  v("onlyUseXZArcReversalForLathe", x.onlyUseXZArcReversalForLathe);
  v("rapidRetractAxis", x.rapidRetractAxis);
  v("absFormat", x.absFormat);
  v("preset", x.preset);
  v("incFormat", x.incFormat);
  v("origin", x.origin);
  v("wfos", x.wfos);
  v("linearCommands", x.linearCommands);
  v("arcFormat", x.arcFormat);
  v("polarFormat", x.polarFormat);
  v("feedrateOptions", x.feedrateOptions);
  v("plane", x.plane);
  v("sub", x.sub);
  v("Syncs", x.Syncs);
  v("comments", x.comments);
  v("toolPositions", x.toolPositions);
  v("programLabel", x.programLabel);
  v("sequenceLabel", x.sequenceLabel);
  v("progamEnd1", x.progamEnd1);
  v("progamStop1", x.progamStop1);
  v("progamStop2", x.progamStop2);
  v("outputFileInfo", x.outputFileInfo);
  v("speedInfo", x.speedInfo);
  v("splineKnotFormat", x.splineKnotFormat);
  v("useOutputExtension", x.useOutputExtension);
  v("outputExtension", x.outputExtension);
  v("trimLeadingWhitespace", x.trimLeadingWhitespace);
}

template <class V, class Label>
void Describe(V& v, PostEngine::ContourTurnCycleOf<Label>& x) {
  // Written for either label type, so the native and the model form of a cycle list their labels
  // in one order. CopyCycle pairs the labels by that order; the same holds for the other lathe
  // cycles below.
  v("Cycle", x.Cycle);
  v("SSeqNum", x.SSeqNum);
  v("ESeqNum", x.ESeqNum);
  v("XStkLeft", x.XStkLeft);
  v("ZStkLeft", x.ZStkLeft);
  v("XStkLast", x.XStkLast);
  v("ZStkLast", x.ZStkLast);
  v("CutDepth", x.CutDepth);
}

template <class V, class Label>
void Describe(V& v, PostEngine::PatternShiftCycleOf<Label>& x) {
  v("Cycle", x.Cycle);
  v("SSeqNum", x.SSeqNum);
  v("ESeqNum", x.ESeqNum);
  v("XStkLeft", x.XStkLeft);
  v("ZStkLeft", x.ZStkLeft);
  v("XminusU", x.XminusU);
  v("ZminusW", x.ZminusW);
  v("CutDepth", x.CutDepth);
}

template <class V, class Label>
void Describe(V& v, PostEngine::ThreadingCycleOf<Label>& x) {
  v("Cycle", x.Cycle);
  v("XatFinZ", x.XatFinZ);
  v("FinZ", x.FinZ);
  v("XTapAtZ", x.XTapAtZ);
  v("CutMethod", x.CutMethod);
  v("Chamfer", x.Chamfer);
  v("Repeats", x.Repeats);
  v("ThrdHeight", x.ThrdHeight);
  v("CutDepth", x.CutDepth);
  v("ThrdLead", x.ThrdLead);
  v("ToolAngle", x.ToolAngle);
}

template <class V, class Label>
void Describe(V& v, PostEngine::FinishCycleOf<Label>& x) {
  v("Cycle", x.Cycle);
  v("SSeqNum", x.SSeqNum);
  v("ESeqNum", x.ESeqNum);
}

template <class V>
void Describe(V& v, Posting::Format& x) {
  // A field added to a format has to go into FormatNames::Same, ModelFormat and ConvertFormat as
  // well. Missing from Same, two formats that differ in that field alone would be written under
  // one name and read back as one.
  v("formatType", x.formatType);
  v("formatSign", x.formatSign);
  v("absolute", x.absolute);
  v("negate", x.negate);
  v("zero", x.zero);
  v("useZeroStr", x.useZeroStr);
  v("digitsBefore", x.digitsBefore);
  v("digitsAfter", x.digitsAfter);
  v("leadingSup", x.leadingSup);
  v("trailingSup", x.trailingSup);
  v("leadingBlanks", x.leadingBlanks);
  v("trailingBlanks", x.trailingBlanks);
  v("showDecPt", x.showDecPt);
  v("condDecPt", x.condDecPt);
  v("roundVal", x.roundVal);
  v("multiplier", x.multiplier);
  v("text", x.text);
}

template <class V>
void Describe(V& v, Posting::AxisLabelInfo& x) {
  v("rapid", x.rapid);
  v("feed", x.feed);
  v("rapidInc", x.rapidInc);
  v("feedInc", x.feedInc);
  v("useOptionalFormat", x.useOptionalFormat);
  v("inchFormat", x.inchFormat);
  v("metricFormat", x.metricFormat);
}

template <class V>
void Describe(V& v, Posting::AxisOutputInfo& x) {
  v("name", x.name);
  v("label", x.label);
  v("linear", x.linear);
  v("offset", x.offset);
  // Wrapped so that the reader refuses 0; a plain double would go through the general overload
  // without that test.
  v("scale", ScaleRef{x.scale});
  v("rawAxisValue", x.rawAxisValue);
  v("axisEnabled", x.axisEnabled);
  v("origin", x.origin);
  v("reference", x.reference);
  v("component", x.component);
  v("unwrapedAxis", x.unwrapedAxis);
}

template <class V>
void Describe(V& v, Posting::FlowAxisSetOutputInfo& x) {
  v("modeName", x.modeName);
  v("setName", x.setName);
  v("flowAxisSets", x.flowAxisSets);
  v("flow", x.flow);
  v("ReverseXYArcs", x.ReverseXYArcs);
  v("ReverseZXArcs", x.ReverseZXArcs);
  v("ReverseYZArcs", x.ReverseYZArcs);
  v("axes", x.axes);
  v("overrideFeedRateType", x.overrideFeedRateType);
  v("feedRateType", FeedTypeRef{x.feedRateType});
}

template <class V>
void Describe(V& v, Posting::DrillingCycle& x) {
  v("customName", x.customName);
  v("SupportMilling", x.SupportMilling);
  v("SupportTurning", x.SupportTurning);
  v("command", x.command);
  v("parameters", x.parameters);
  v("cancelType", x.cancelType);
  v("useFeedrateType", x.useFeedrateType);
  v("feedRateType", FeedTypeRef{x.feedRateType});
}

template <class V>
void Describe(V& v, Posting::DrillCycleDef& x) {
  v("cycleType", x.cycleType);
  v("cycleInfo", x.cycleInfo);
}

template <class V>
void Describe(V& v, Posting::DrillCycleSet& x) {
  v("name", x.name);
  v("CycleDefs", x.CycleDefs);
}

template <class V>
void Describe(V& v, Posting::DrillingInfo& x) {
  v("cancel", x.cancel);
  v("canceledByRapid", x.canceledByRapid);
  v("forceHVOnCycle", x.forceHVOnCycle);
  v("planeLabel", x.planeLabel);
  v("fromCP1", x.fromCP1);
  v("fromCP2", x.fromCP2);
  v("stepperStyleDrills", x.stepperStyleDrills);
  v("depthType", x.depthType);
  v("rLevelType", x.rLevelType);
  v("CycleSets", x.CycleSets);
}

template <class V>
void Describe(V& v, Posting::CycleLabel& x) {
  v("label", x.label);
  v("code", x.code);
  v("format", x.format);
  v("mformat", x.mformat);
  v("units", x.units);
}

template <class V>
void Describe(V& v, Posting::TurningCycles& x) {
  v("contourRoughTurn", x.contourRoughTurn);
  v("contourRoughFace", x.contourRoughFace);
  v("patternShift", x.patternShift);
  v("threading", x.threading);
  v("finish", x.finish);
}

template <class V>
void Describe(V& v, Posting::DefaultFeedRateTypes& x) {
  v("active", x.active);
  v("turning", FeedTypeRef{x.turning});
  v("milling", FeedTypeRef{x.milling});
}

template <class V>
void Describe(V& v, Posting::FormInfo& x) {
  // The cast picks the overload for the shared fields, so they appear directly in the formInfo
  // block and not in a nested one.
  Describe(v, static_cast<PostEngine::FormInfoFields&>(x));
  v("ContactInfos", x.ContactInfos);
  v("defaultFormat", x.defaultFormat);
}


template <class V>
void Describe(V& v, Posting::LabelFormat& x) {
  v("inch", x.inch);
  v("metric", x.metric);
}

// ---------------------------------------------------------------- lexical layer

struct Token {
  // Lets the parser tell a quoted "end" or "none" from the bare word: block ends, field names and
  // record words have to be bare, texts have to be quoted.
  bool text = false;  // a quoted text
  std::string value;
};

struct Line {
  int32_t number = 0;
  std::vector<Token> tokens;
};

// Being noreturn, it lets the callers go on after a failed test without an else or a dummy return
// value.
[[noreturn]] void Fail(int32_t line, const std::string& message) { throw PostFileError(line, message); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The lines of a text, split into tokens one at a time as the parser asks for them: only the
// line being read is held in tokens, so reading takes little more memory than the text and the
// definition it makes.
class LineSource {
 public:
  // The text is not copied, so the buffer has to stay alive and unchanged for as long as lines are
  // read from it.
  LineSource(const char* data, size_t size) : data_(data), size_(size) {}
  // The next line that holds a token, or false at the end of the text.
  bool Next(Line& line);

 private:
  const char* data_;
  size_t size_;
  size_t pos_ = 0;
  int32_t number_ = 0;
};

// Scans from the stored position to the end of the line and splits it into bare words and quoted
// texts. Blank and comment lines yield no token and are passed over, but they still count, so the
// line numbers in messages match the file. A lexical error throws from here, before the parser
// sees any part of that line.
bool LineSource::Next(Line& line) {
  const char* const data = data_;
  const size_t size = size_;
  size_t& pos = pos_;
  int32_t& number = number_;
  while (pos < size) {
    ++number;
    line.number = number;
    line.tokens.clear();
    while (pos < size && data[pos] != '\n') {
      const char c = data[pos];
      // A carriage return counts as white space, so lines ending in CR LF read like those ending
      // in LF.
      if (c == ' ' || c == '\t' || c == '\r') {
        ++pos;
        continue;
      }
      // Reached between tokens only, so a # inside quotes is part of the text. A bare word stops
      // at # too: 12#note gives the word 12 and a comment.
      if (c == '#') {
        while (pos < size && data[pos] != '\n') ++pos;
        break;
      }
      Token tok;
      if (c == '"') {
        tok.text = true;
        ++pos;
        bool closed = false;
        while (pos < size && data[pos] != '\n') {
          char d = data[pos++];
          if (d == '"') {
            closed = true;
            break;
          }
          if (d == '\\') {
            // A backslash as the last byte of the input leaves the text open, which is then
            // reported as not closed.
            if (pos >= size) break;
            const char e = data[pos++];
            switch (e) {
              case '"': d = '"'; break;
              case '\\': d = '\\'; break;
              case 'n': d = '\n'; break;
              case 't': d = '\t'; break;
              case 'r': d = '\r'; break;
              case 'x': {
                const int hi = pos < size ? HexDigit(data[pos]) : -1;
                const int lo = pos + 1 < size ? HexDigit(data[pos + 1]) : -1;
                // Two hex digits are required and the pair 00 is refused. For \x1B, hi is 1 and lo
                // is 11, giving 1 * 16 + 11 = 27.
                if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) Fail(number, "Bad \\x escape in a text");
                d = static_cast<char>(hi * 16 + lo);
                pos += 2;
                break;
              }
              default: Fail(number, "Unknown escape in a text");
            }
          } else if (static_cast<unsigned char>(d) < 0x20 && d != '\t') {
            Fail(number, "Control character in a text");
          }
          tok.value.push_back(d);
        }
        if (!closed) Fail(number, "Text not closed");
      } else {
        // A quote also ends a bare word, so ab"cd" gives two tokens even without a space between
        // them.
        while (pos < size && data[pos] != ' ' && data[pos] != '\t' && data[pos] != '\r' && data[pos] != '\n' &&
               data[pos] != '#' && data[pos] != '"')
          tok.value.push_back(data[pos++]);
        if (tok.value.find('\0') != std::string::npos) Fail(number, "Zero byte in the file");
      }
      line.tokens.push_back(std::move(tok));
    }
    // The last line may lack its line feed; the position then already stands at the end and must
    // not move past it.
    if (pos < size) ++pos;  // the line feed
    if (!line.tokens.empty()) return true;
  }
  return false;
}

bool ParseWhole(const std::string& s, int64_t& out) {
  if (s.empty()) return false;
  size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i == s.size()) return false;
  for (size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  // At most 18 digits, leading zeros included. The largest such number, 999999999999999999, still
  // fits 64 bits, so the conversion below cannot overflow; callers narrow the range further
  // through WholeValue.
  if (s.size() - i > 18) return false;
  out = std::strtoll(s.c_str(), nullptr, 10);
  return true;
}

bool ParseReal(const std::string& s, double& out) {
  if (s.empty()) return false;
  // The filter keeps out words that strtod itself would accept, such as inf, nan and hexadecimal
  // numbers.
  for (char c : s)
    if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);  // digits, sign, point and exponent only: no locale letters
  // The whole word has to be used up, so 1.2.3 fails, and the value has to be finite, so 1e999,
  // which overflows to infinity, fails too.
  return end == s.c_str() + s.size() && std::isfinite(out);
}

// ---------------------------------------------------------------- reader

class Parser;

// How one field of a block is read. The handlers are made anew for each block, so `seen` tells of
// repeats within that block and not across blocks of the same kind.
struct Handler {
  std::function<void(Parser&, const Line&)> read;
  // Set for fields that may come several times, each line adding one entry; for others a second
  // line is an error.
  bool list = false;
  bool seen = false;
};

// Collects the fields of one block, by name, with how each is read.
struct Collector {
  // The handlers refer to the fields by reference, so the described object has to outlive the
  // collector. ReadBlock keeps to this by using the handlers up before it returns.
  Parser* parser;
  std::map<std::string, Handler> handlers;
  template <class T>
  void operator()(const char* name, T& field);
  void operator()(const char* name, FeedTypeRef field);
  void operator()(const char* name, ScaleRef field);
};

class Parser {
 public:
  // Reads the first line at once, so a lexical error in it is thrown from the constructor.
  Parser(const char* data, size_t size) : source_(data, size) { more_ = source_.Next(ahead_); }

  bool AtEnd() const { return !more_; }
  // The next line, by value: a caller keeps its block's head while the block's lines are read.
  Line Next() {
    // The line is moved out before the next one is read into ahead_. A fault in the following line
    // therefore surfaces while this line is being handed out, before its own handler has run.
    Line line = std::move(ahead_);
    last_ = line.number;
    more_ = source_.Next(ahead_);
    return line;
  }
  int32_t LastLine() const { return last_; }  // of the lines handed out

  // Shared by the whole reading and filled by the format blocks of the top level; FormatValue
  // looks names up here. Fields that use one name get the same object, not a copy.
  std::map<std::string, Posting::FormatPtr> formats;  // named formats defined so far

  // Reads the lines of a block up to its "end" into the handlers.
  void ReadFields(std::map<std::string, Handler>& handlers, const Line& head,
                  const std::function<bool(const Line&)>& other = {}) {
    for (;;) {
      // The error points at the line that opened the block, since the end of the file says nothing
      // about which block was left open.
      if (AtEnd()) Fail(head.number, "Block '" + head.tokens[0].value + "' has no end");
      const Line& line = Next();
      const Token& first = line.tokens[0];
      // Tested before the callback and the fields, so the bare word end closes the block and
      // cannot serve as a field name in it.
      if (!first.text && first.value == "end") {
        if (line.tokens.size() != 1) Fail(line.number, "Nothing may follow end");
        return;
      }
      // The callback gets the line ahead of the field names and returns false to pass it on.
      // ReadSegment uses this for labels and records, which have no entry among the handlers.
      if (other && other(line)) continue;
      if (first.text) Fail(line.number, "A field name was expected");
      auto it = handlers.find(first.value);
      if (it == handlers.end()) Fail(line.number, "Unknown field '" + first.value + "'");
      if (it->second.seen && !it->second.list) Fail(line.number, "Field '" + first.value + "' is given twice");
      it->second.seen = true;
      // For a nested block the handler reads on through this same parser up to the block's own
      // end, so the next turn of the loop goes on behind it.
      it->second.read(*this, line);
    }
  }

  template <class T>
  void ReadBlock(T& object, const Line& head) {
    // A fresh collector for each block: Describe registers the fields of this one object, and
    // nested objects get a collector of their own when their line is reached. Fields the file
    // leaves out keep the value the object had.
    Collector c{this, {}};
    Describe(c, object);
    ReadFields(c.handlers, head);
  }

 private:
  LineSource source_;
  Line ahead_;  // the next line, read one ahead so that AtEnd needs no look at the text
  bool more_ = false;
  int32_t last_ = 0;
};

void NeedValues(const Line& line, size_t count) {
  // The name itself is a token too, hence count + 1. Helpers that index into the tokens rely on
  // this check having been made first.
  if (line.tokens.size() != count + 1)
    Fail(line.number, "Field '" + line.tokens[0].value + "' takes " + std::to_string(count) +
                          (count == 1 ? " value" : " values"));
}

const std::string& TextValue(const Line& line, size_t index) {
  // The returned reference points into the line and is valid only while that line lives.
  if (!line.tokens[index].text) Fail(line.number, "A text in double quotes was expected");
  return line.tokens[index].value;
}

int64_t WholeValue(const Line& line, size_t index, int64_t lo, int64_t hi) {
  int64_t v = 0;
  // A quoted "5" is refused as well as a word that is no number. The bounds are inclusive: with 0
  // and 1, as for switches, 2 is out of range.
  if (line.tokens[index].text || !ParseWhole(line.tokens[index].value, v)) Fail(line.number, "A whole number was expected");
  if (v < lo || v > hi) Fail(line.number, "Number " + line.tokens[index].value + " is out of range");
  return v;
}

double RealValue(const Line& line, size_t index) {
  double v = 0;
  if (line.tokens[index].text || !ParseReal(line.tokens[index].value, v)) Fail(line.number, "A finite number was expected");
  return v;
}

Posting::FormatPtr FormatValue(Parser& p, const Line& line, size_t index) {
  // The bare word none gives an empty pointer, while a quoted "none" is looked up like any other
  // format name.
  if (!line.tokens[index].text && line.tokens[index].value == "none") return nullptr;
  const std::string& name = TextValue(line, index);
  auto it = p.formats.find(name);
  if (it == p.formats.end()) Fail(line.number, "Format \"" + name + "\" is not defined before its use");
  return it->second;
}

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
void Collector::operator()(const char* name, T& field) {
  Handler h;
  // The order of the branches matters. bool is an integral type as well, so it has to come first
  // to be held to 0 and 1; strings, format pointers and the plain vectors must be caught before
  // the last branch, which takes whatever is left for a nested block.
  if constexpr (std::is_same_v<T, bool>) {
    h.read = [&field](Parser&, const Line& l) {
      NeedValues(l, 1);
      field = WholeValue(l, 1, 0, 1) != 0;
    };
  } else if constexpr (std::is_integral_v<T>) {
    h.read = [&field](Parser&, const Line& l) {
      NeedValues(l, 1);
      // The range test uses the limits of the field's own type, so the cast cannot cut a value
      // off: 40000 for a 16-bit signed field is reported instead of turning negative.
      field = static_cast<T>(WholeValue(l, 1, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    };
  } else if constexpr (std::is_same_v<T, double>) {
    h.read = [&field](Parser&, const Line& l) {
      NeedValues(l, 1);
      field = RealValue(l, 1);
    };
  } else if constexpr (std::is_same_v<T, std::string>) {
    h.read = [&field](Parser&, const Line& l) {
      NeedValues(l, 1);
      field = TextValue(l, 1);
    };
  } else if constexpr (std::is_same_v<T, Posting::FormatPtr>) {
    h.read = [&field](Parser& p, const Line& l) {
      NeedValues(l, 1);
      field = FormatValue(p, l, 1);
    };
  } else if constexpr (std::is_same_v<T, std::vector<int16_t>>) {
    h.read = [&field](Parser&, const Line& l) {
      // All the numbers stand on one line, so the line replaces the contents, and a line with the
      // name alone gives an empty list.
      field.clear();
      for (size_t i = 1; i < l.tokens.size(); ++i) field.push_back(static_cast<int16_t>(WholeValue(l, i, -32768, 32767)));
    };
  } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
    // One text per line, added in file order. Whatever the vector held before the first line stays
    // in front.
    h.list = true;
    h.read = [&field](Parser&, const Line& l) {
      NeedValues(l, 1);
      field.push_back(TextValue(l, 1));
    };
  } else if constexpr (IsVector<T>::value) {
    h.list = true;
    h.read = [&field](Parser& p, const Line& l) {
      NeedValues(l, 0);
      // The reference from back() is used up before another element can be added, so growth of the
      // vector does not invalidate it.
      field.emplace_back();
      p.ReadBlock(field.back(), l);
    };
  } else {
    h.read = [&field](Parser& p, const Line& l) {
      NeedValues(l, 0);
      p.ReadBlock(field, l);
    };
  }
  handlers[name] = std::move(h);
}

void Collector::operator()(const char* name, FeedTypeRef field) {
  Handler h;
  h.read = [field](Parser&, const Line& l) {
    NeedValues(l, 1);
    const int64_t v = WholeValue(l, 1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    // The same limits as in MapFeedRateType, tested here so that the error names the line. Values
    // are read over the full 32-bit range first, so -1 or 9 gets this message and not the one
    // about range.
    if (v < 0 || v > 5) Fail(l.number, "Feed rate type is unknown");
    field.value = static_cast<int32_t>(v);
  };
  handlers[name] = std::move(h);
}

void Collector::operator()(const char* name, ScaleRef field) {
  Handler h;
  h.read = [field](Parser&, const Line& l) {
    NeedValues(l, 1);
    const double v = RealValue(l, 1);
    // The axis output divides by the scale on the way back to part values.
    if (v == 0.0) Fail(l.number, "An output axis scale of 0 is not allowed");
    field.value = v;
  };
  handlers[name] = std::move(h);
}

// ---------------------------------------------------------------- program records

const char* const kRecordWords[] = {"command", "boolean",  "number",    "string",    "literal",
                                    "function", "jump",    "numconst",  "boolconst", "fnumber",
                                    "ffunction", "findex", "other"};
// A word's position in kRecordWords is its record type number. Words must not be reordered, and
// this count has to match the list, because RecordTypeOfWord and RecordText both rely on it.
constexpr int32_t kRecordWordCount = 13;

int32_t RecordTypeOfWord(const std::string& word) {
  for (int32_t i = 0; i < kRecordWordCount; ++i)
    if (word == kRecordWords[i]) return i;
  // -1 tells ReadSegment that the word is no record, and the line then goes to the field handlers.
  return -1;
}

bool IsLabelWord(const std::string& word, std::string& name) {
  // A lone colon is no label, as the name would be empty. L12: gives the name L12; letters,
  // digits, _ and . are allowed in it.
  if (word.size() < 2 || word.back() != ':') return false;
  name = word.substr(0, word.size() - 1);
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')) return false;
  return true;
}

// Reads one segment: its fields, its labels and its records, one per line; labels are resolved
// into 0-based record positions of the segment.
void ReadSegment(Parser& p, Posting::ProgSub& seg, const Line& head) {
  // A jump whose label is still to be resolved. The label may stand further down in the segment,
  // so the target is filled in once the whole block has been read.
  struct Pending {
    size_t record;
    std::string label;
    int32_t line;
  };
  std::map<std::string, int32_t> labels;
  std::vector<Pending> pending;
  std::map<std::string, Handler> handlers;
  Collector c{&p, {}};
  c("name", seg.name);
  c("returnType", seg.returnType);
  handlers = std::move(c.handlers);
  Handler arg;
  arg.list = true;
  arg.read = [&seg](Parser&, const Line& l) {
    NeedValues(l, 2);
    // Each arguments line holds a quoted name and a type number, and the order of the lines
    // becomes the order of the arguments.
    seg.arguments.push_back({TextValue(l, 1), static_cast<int32_t>(WholeValue(l, 2, INT32_MIN, INT32_MAX))});
  };
  handlers["arguments"] = std::move(arg);
  // Arguments are stored by their upper-case names: two that differ only in case would share
  // one entry and the call would never collect the rest.
  auto checkArguments = [&seg](int32_t line) {
    std::set<std::string> names;
    for (const auto& a : seg.arguments) {
      std::string key = a.name;
      for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      // Names are compared in upper case, so Tool and TOOL clash. The error carries the line of
      // the segment's head and the spelling of the later argument.
      if (!names.insert(key).second) Fail(line, "Argument '" + a.name + "' is declared twice");
    }
  };
  auto records = [&](const Line& l) -> bool {
    const Token& first = l.tokens[0];
    if (first.text) return false;
    std::string label;
    // Labels are tested before record words because of the colon: jump: is a label, jump a record.
    if (IsLabelWord(first.value, label)) {
      if (l.tokens.size() != 1) Fail(l.number, "A label stands alone on its line");
      // The label stands for the record that comes next, whose position is the number of records
      // so far. After the last of three records it is 3, one past the end, which is a valid
      // target.
      if (!labels.emplace(label, static_cast<int32_t>(seg.commands.size())).second)
        Fail(l.number, "Label '" + label + "' is defined twice");
      return true;
    }
    const int32_t type = RecordTypeOfWord(first.value);
    if (type < 0) return false;
    Posting::ProgCommand rec;
    rec.type = type;
    // The line number is kept with the record so that CheckDefinition can name it later.
    rec.offset = l.number;
    if (l.tokens.size() < 2) Fail(l.number, "A record needs its number");
    rec.command = static_cast<int32_t>(WholeValue(l, 1, INT32_MIN, INT32_MAX));
    size_t i = 2;
    // Optional parts follow the number in any order, separated by white space. `jump 1 -> L3`
    // waits for its label, `@5` sets the position directly and `= 2.5` sets the constant; written
    // without the space, =2.5 is one word and is refused.
    while (i < l.tokens.size()) {
      const Token& t = l.tokens[i];
      if (!t.text && t.value == "->" && i + 1 < l.tokens.size() && !l.tokens[i + 1].text) {
        pending.push_back({seg.commands.size(), l.tokens[i + 1].value, l.number});
        i += 2;
      } else if (!t.text && t.value.size() > 1 && t.value[0] == '@') {
        int64_t at = 0;
        if (!ParseWhole(t.value.substr(1), at) || at < INT32_MIN || at > INT32_MAX)
          Fail(l.number, "A record position was expected after @");
        // Stored as given, without a test against the number of records. The writer uses this form
        // for targets that no label can stand for.
        rec.jumpLocation = static_cast<int32_t>(at);
        ++i;
      } else if (!t.text && t.value == "=" && i + 1 < l.tokens.size()) {
        rec.constValue = RealValue(l, i + 1);
        i += 2;
      } else {
        Fail(l.number, "Unexpected '" + t.value + "' in a record");
      }
    }
    seg.commands.push_back(rec);
    return true;
  };
  p.ReadFields(handlers, head, records);
  // Runs after the block is complete, since the arguments may be spread between the records.
  checkArguments(head.number);
  for (const Pending& j : pending) {
    auto it = labels.find(j.label);
    if (it == labels.end()) Fail(j.line, "Label '" + j.label + "' is not defined in this segment");
    // Labels belong to one segment, so a jump cannot name one in another segment, and equal names
    // in different segments do not clash. The record is found by index, because the vector may
    // have moved while it grew.
    seg.commands[j.record].jumpLocation = it->second;
  }
}

void ReadTable(Parser& p, Posting::Table& table, const Line& head) {
  std::map<std::string, Handler> handlers;
  Handler item;
  item.list = true;
  item.read = [&table](Parser&, const Line& l) {
    NeedValues(l, 2);
    // Each line gives a whole number and a text, kept in file order; the writer calls the two
    // speed and code.
    table.table.push_back({static_cast<int32_t>(WholeValue(l, 1, INT32_MIN, INT32_MAX)), TextValue(l, 2)});
  };
  handlers["table"] = std::move(item);
  p.ReadFields(handlers, head);
}

// The top level: the definition's members, plus the named formats they share.
void ReadTop(Parser& p, Posting::PostProcessor& m) {
  // Top-level members may come in any order, except that a format has to be defined above the
  // first line that uses it.
  Collector c{&p, {}};
  c("CompiledOptions", m.CompiledOptions);
  c("outputModes", m.outputModes);
  c("modeMovementCommands", m.modeMovementCommands);
  c("rotaryAxisModes", m.rotaryAxisModes);
  c("millSpindles", m.millSpindles);
  c("latheSpindles", m.latheSpindles);
  c("toolChanges", m.toolChanges);
  c("formInfo", m.formInfo);
  c("drillingInfo", m.drillingInfo);
  c("turningCycles", m.turningCycles);
  c("crc", m.crc);
  c("workplaneInfo", m.workplaneInfo);
  c("defaultFeedRateTypes", m.defaultFeedRateTypes);
  c("defaultNumberFormat", m.defaultNumberFormat);
  c("literals", m.literals);
  c("specialInfo", m.specialInfo);
  c("wasPSTUPgrade", m.wasPSTUPgrade);
  auto& h = c.handlers;
  Handler format;
  format.list = true;
  format.read = [](Parser& q, const Line& l) {
    NeedValues(l, 1);
    const std::string& name = TextValue(l, 1);
    if (q.formats.count(name)) Fail(l.number, "Format \"" + name + "\" is defined twice");
    auto f = std::make_shared<Posting::Format>();
    q.ReadBlock(*f, l);
    // Entered after its block has been read without error, so the name cannot be found while the
    // format is still incomplete.
    q.formats[name] = f;
  };
  h["format"] = std::move(format);
  Handler labels;
  labels.list = true;
  labels.read = [&m](Parser& q, const Line& l) {
    NeedValues(l, 1);
    const std::string& name = TextValue(l, 1);
    if (m.formats.count(name)) Fail(l.number, "Label format \"" + name + "\" is given twice");
    // Filled locally and stored after the inch test, so a refused entry does not reach the map. A
    // missing metric format is accepted.
    Posting::LabelFormat lf;
    Collector lc{&q, {}};
    lc("inch", lf.inch);
    lc("metric", lf.metric);
    q.ReadFields(lc.handlers, l);
    // The look-up would hand out an empty format for inch output.
    if (!lf.inch) Fail(l.number, "Label format \"" + name + "\" has no inch format");
    m.formats[name] = lf;
  };
  h["formats"] = std::move(labels);
  Handler code;
  code.list = true;
  code.read = [&m](Parser& q, const Line& l) {
    NeedValues(l, 1);
    const int32_t id = static_cast<int32_t>(WholeValue(l, 1, INT32_MIN, INT32_MAX));
    if (m.code.count(id)) Fail(l.number, "Segment " + std::to_string(id) + " is given twice");
    // Map elements keep their address, so the reference stays valid while the segment is read.
    // Segments may come in any order of their numbers.
    Posting::ProgSub& seg = m.code[id];
    seg.id = id;
    ReadSegment(q, seg, l);
  };
  h["code"] = std::move(code);
  Handler tables;
  tables.list = true;
  tables.read = [&m](Parser& q, const Line& l) {
    NeedValues(l, 1);
    const int32_t index = static_cast<int32_t>(WholeValue(l, 1, INT32_MIN, INT32_MAX));
    if (m.tables.count(index)) Fail(l.number, "Table " + std::to_string(index) + " is given twice");
    Posting::Table& t = m.tables[index];
    t.index = index;
    ReadTable(q, t, l);
  };
  h["tables"] = std::move(tables);

  // The same loop as ReadFields, but the end of the text closes it, and an end here means one too
  // many in the file.
  while (!p.AtEnd()) {
    const Line& line = p.Next();
    const Token& first = line.tokens[0];
    if (first.text) Fail(line.number, "A field name was expected");
    if (first.value == "end") Fail(line.number, "end without a block");
    auto it = h.find(first.value);
    if (it == h.end()) Fail(line.number, "Unknown field '" + first.value + "'");
    if (it->second.seen && !it->second.list) Fail(line.number, "Field '" + first.value + "' is given twice");
    it->second.seen = true;
    it->second.read(p, line);
  }
}

// What the run relies on and the reader cannot check line by line.
void CheckDefinition(const Posting::PostProcessor& m, int32_t lastLine) {
  const int64_t literalCount = static_cast<int64_t>(m.literals.size());
  // Literal numbers count from 1: with three literals, 1 to 3 pass and 0 or 4 fails. The check
  // waits for the whole file because the literals may come after the code that uses them; the
  // record's stored line number goes into the message.
  for (const auto& [id, seg] : m.code)
    for (const auto& rec : seg.commands)
      if (rec.type == kRecLiteral && (rec.command < 1 || rec.command > literalCount))
        Fail(static_cast<int32_t>(rec.offset), "Literal " + std::to_string(rec.command) + " is not in the literal list");
  // A missing segment has no line of its own, so 0 is passed and the message comes without one.
  if (m.code.count(0) == 0) Fail(0, "Prog does not contain root code segment");
  // The program set-up reads the first mill spindle's highest speed.
  if (m.millSpindles.empty()) Fail(lastLine, "The definition has no mill spindle");
}

// ---------------------------------------------------------------- writer

std::string Quote(const std::string& s) {
  // Undoes what LineSource::Next decodes, so an escape added here needs its counterpart there. A
  // line feed in particular has to be escaped, because a quoted text cannot run over a line end.
  std::string out = "\"";
  for (char c : s) {
    // Tested as unsigned: where char is signed, a byte such as 0xE9 would be negative, count as
    // below 0x20 and be taken for a control character. Bytes from 0x80 up go out as they are.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"') out += "\\\"";
    else if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else if (u < 0x20 || u == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string Real(double v) {
  // The shortest text that reads back to the same value; "C" digits whatever the locale.
  char buf[40];
  // Tries one digit more each time until the text reads back equal. 254 gives 3e+02 and 2.5e+02
  // first, which are 300 and 250, and then 254 with three digits; 0.1 is done with one. 17
  // significant digits are enough for any finite IEEE double.
  for (int prec = 1; prec <= 17; ++prec) {
    std::snprintf(buf, sizeof buf, "%.*g", prec, v);
    for (char* c = buf; *c; ++c)
      if (*c == ',') *c = '.';
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

// Gives each distinct format one name: its own text when that is free, else "F<n>".
struct FormatNames {
  // Kept in the order the formats were first met, which is the order in which their blocks are
  // written.
  std::vector<std::pair<Posting::Format, std::string>> named;
  std::set<std::string> used;
  static bool Same(const Posting::Format& a, const Posting::Format& b) {
    // Compared by value, since the native definition holds a separate object for each use and
    // comparing pointers would write the same format many times over.
    return a.formatType == b.formatType && a.formatSign == b.formatSign && a.absolute == b.absolute &&
           a.negate == b.negate && a.zero == b.zero && a.useZeroStr == b.useZeroStr &&
           a.digitsBefore == b.digitsBefore && a.digitsAfter == b.digitsAfter && a.leadingSup == b.leadingSup &&
           a.trailingSup == b.trailingSup && a.leadingBlanks == b.leadingBlanks &&
           a.trailingBlanks == b.trailingBlanks && a.showDecPt == b.showDecPt && a.condDecPt == b.condDecPt &&
           a.roundVal == b.roundVal && a.multiplier == b.multiplier && a.text == b.text;
  }
  std::string NameOf(const Posting::Format& f) {
    for (const auto& [g, name] : named)
      if (Same(f, g)) return name;
    std::string name = f.text;
    // The format's own text is taken if it is not empty and still free. Otherwise F1, F2 and so on
    // are tried until one is free, which also steps past a format whose text happens to be F1.
    for (int n = 1; name.empty() || used.count(name); ++n) name = "F" + std::to_string(n);
    used.insert(name);
    named.emplace_back(f, name);
    return name;
  }
};

struct FormatGatherer {
  FormatNames* names;
  template <class T>
  void operator()(const char*, T& field) {
    // Formats are named as they are met, plain values are passed over, and lists and nested
    // objects are walked through their Describe overloads. The empty branch is needed because the
    // last one would look for a Describe of a plain type.
    if constexpr (std::is_same_v<T, Posting::FormatPtr>) {
      if (field) names->NameOf(*field);
    } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string> ||
                         std::is_same_v<T, std::vector<int16_t>> || std::is_same_v<T, std::vector<std::string>>) {
    } else if constexpr (IsVector<T>::value) {
      for (auto& e : field) Describe(*this, e);
    } else {
      Describe(*this, field);
    }
  }
  void operator()(const char*, FeedTypeRef) {}
  void operator()(const char*, ScaleRef) {}
};

struct Writer {
  std::string* out;
  FormatNames* names;
  // Counts nested blocks, two spaces each. The indent is for readers of the file; the parser skips
  // it.
  int depth = 0;
  void Put(const std::string& text) {
    out->append(static_cast<size_t>(depth) * 2, ' ');
    *out += text;
    *out += '\n';
  }
  template <class T>
  void operator()(const char* name, T& field) {
    const std::string n = name;
    // The branches mirror those of Collector type by type, and a change to the form of one has to
    // be made in the other. An empty list of texts or blocks writes no line at all, whereas an
    // empty list of numbers still writes its name.
    if constexpr (std::is_same_v<T, bool>) {
      Put(n + (field ? " 1" : " 0"));
    } else if constexpr (std::is_integral_v<T>) {
      Put(n + " " + std::to_string(field));
    } else if constexpr (std::is_same_v<T, double>) {
      Put(n + " " + Real(field));
    } else if constexpr (std::is_same_v<T, std::string>) {
      Put(n + " " + Quote(field));
    } else if constexpr (std::is_same_v<T, Posting::FormatPtr>) {
      // By this time the gatherer has met the format, so NameOf returns the name that already
      // stands in the file above.
      Put(n + " " + (field ? Quote(names->NameOf(*field)) : std::string("none")));
    } else if constexpr (std::is_same_v<T, std::vector<int16_t>>) {
      std::string line = n;
      for (int16_t v : field) line += " " + std::to_string(v);
      Put(line);
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
      for (const auto& s : field) Put(n + " " + Quote(s));
    } else if constexpr (IsVector<T>::value) {
      for (auto& e : field) Block(n, e);
    } else {
      Block(n, field);
    }
  }
  void operator()(const char* name, FeedTypeRef f) { Put(std::string(name) + " " + std::to_string(f.value)); }
  void operator()(const char* name, ScaleRef f) { Put(std::string(name) + " " + Real(f.value)); }
  template <class T>
  void Block(const std::string& head, T& object) {
    Put(head);
    ++depth;
    Describe(*this, object);
    --depth;
    Put("end");
  }
};

std::string RecordText(const Posting::ProgCommand& rec, const std::map<int32_t, std::string>& labels,
                       size_t count) {
  // A type outside the word list is written as other, and its own number is not kept.
  std::string line = (rec.type >= 0 && rec.type < kRecordWordCount) ? kRecordWords[rec.type] : "other";
  line += " " + std::to_string(rec.command);
  // A target of 0 is written for jump records, where it means the first record, and left out for
  // the rest. A position from 0 up to the number of records has a label from the caller; one
  // outside, such as -1, goes out as @-1.
  if (rec.type == kRecJump || rec.jumpLocation != 0) {
    auto it = labels.find(rec.jumpLocation);
    if (it != labels.end() && rec.jumpLocation >= 0 && static_cast<size_t>(rec.jumpLocation) <= count)
      line += " -> " + it->second;
    else
      line += " @" + std::to_string(rec.jumpLocation);
  }
  if (rec.constValue != 0.0) line += " = " + Real(rec.constValue);
  return line;
}

}  // namespace

namespace {

std::shared_ptr<Posting::PostProcessor> ReadPostText(const char* data, size_t size) {
  // A null pointer counts as an empty text whatever size came with it.
  if (!data) size = 0;
  if (size > kMaxPostFileBytes)
    Fail(0, "The post definition is larger than " + std::to_string(kMaxPostFileBytes >> 20) + " MB");
  Parser p(data ? data : "", size);
  // Blank lines and comments yield no line, so a file holding nothing else is reported as empty
  // too.
  if (p.AtEnd()) Fail(0, "The file is empty");
  const Line& first = p.Next();
  // The first line with content has to be the bare word KVPOST and a version, so another kind of
  // file is refused before its fields are looked at.
  if (first.tokens.size() != 2 || first.tokens[0].text || first.tokens[0].value != "KVPOST")
    Fail(first.number, "Not a post definition file (KVPOST expected)");
  const int64_t version = WholeValue(first, 1, 0, INT32_MAX);
  if (version != kFormatVersion)
    Fail(first.number, "Post definition format version " + std::to_string(version) + " is not supported");
  auto m = std::make_shared<Posting::PostProcessor>();
  ReadTop(p, *m);
  // Comes last because it needs the complete model: code, literals and spindles may stand anywhere
  // in the file.
  CheckDefinition(*m, p.LastLine());
  return m;
}

}  // namespace

std::shared_ptr<Posting::PostProcessor> ReadPostDefinition(const char* data, size_t size) {
  // The callers take the reader's refusal, not an allocation failure.
  try {
    return ReadPostText(data, size);
  } catch (const std::bad_alloc&) {
    // Turned into a PostFileError without a line, so callers have one exception type for this case
    // as well. Errors raised by the reader itself pass through unchanged.
    Fail(0, "Not enough memory to read the post definition");
  }
}

std::string WritePostModel(const Posting::PostProcessor& model) {
  // Format objects are shared with the caller's model through their pointers, so the visitors must
  // read them and not change them.
  Posting::PostProcessor m = model;  // the visitors take members by reference
  FormatNames names;
  FormatGatherer g{&names};
  // All formats have to be named before the first block goes out. A new member that holds formats
  // must be gathered here too; otherwise its format gets a name only while the member is written,
  // when the format blocks are already done. Label formats come first and so have the first claim
  // on their own texts as names.
  for (auto& [name, lf] : m.formats) {
    if (lf.inch) names.NameOf(*lf.inch);
    if (lf.metric) names.NameOf(*lf.metric);
  }
  g("", m.outputModes);
  g("", m.formInfo);
  g("", m.drillingInfo);
  g("", m.turningCycles);
  if (m.defaultNumberFormat) names.NameOf(*m.defaultNumberFormat);

  std::string out = "KVPOST 1\n";
  Writer w{&out, &names};
  // A format holds no further formats, so writing one does not add to the list this loop runs
  // over.
  for (auto& [f, name] : names.named) w.Block("format " + Quote(name), f);
  for (auto& [name, lf] : m.formats) {
    w.Put("formats " + Quote(name));
    w.depth = 1;
    w("inch", lf.inch);
    w("metric", lf.metric);
    w.depth = 0;
    w.Put("end");
  }
  w("CompiledOptions", m.CompiledOptions);
  w("outputModes", m.outputModes);
  w("modeMovementCommands", m.modeMovementCommands);
  w("rotaryAxisModes", m.rotaryAxisModes);
  w("millSpindles", m.millSpindles);
  w("latheSpindles", m.latheSpindles);
  w("toolChanges", m.toolChanges);
  w("formInfo", m.formInfo);
  w("drillingInfo", m.drillingInfo);
  w("turningCycles", m.turningCycles);
  w("crc", m.crc);
  w("workplaneInfo", m.workplaneInfo);
  w("defaultFeedRateTypes", m.defaultFeedRateTypes);
  w("defaultNumberFormat", m.defaultNumberFormat);
  w("specialInfo", m.specialInfo);
  w("wasPSTUPgrade", m.wasPSTUPgrade);
  w("literals", m.literals);
  for (auto& [index, table] : m.tables) {
    w.Put("tables " + std::to_string(index));
    for (const auto& item : table.table) w.Put("  table " + std::to_string(item.speed) + " " + Quote(item.code));
    w.Put("end");
  }
  for (auto& [id, seg] : m.code) {
    w.Put("code " + std::to_string(id));
    w.depth = 1;
    w("name", seg.name);
    w("returnType", seg.returnType);
    for (const auto& a : seg.arguments) w.Put("arguments " + Quote(a.name) + " " + std::to_string(a.argType));
    std::map<int32_t, std::string> labels;
    // Every target within the segment, the place after the last record included, gets one label
    // named after its position. Several jumps to one place share it, as emplace keeps the first
    // entry.
    for (const auto& rec : seg.commands)
      if ((rec.type == kRecJump || rec.jumpLocation != 0) && rec.jumpLocation >= 0 &&
          static_cast<size_t>(rec.jumpLocation) <= seg.commands.size())
        labels.emplace(rec.jumpLocation, "L" + std::to_string(rec.jumpLocation));
    // Goes one step past the last record so that a label at the end is written too. With three
    // records and a jump to 3, the jump line ends in -> L3 and the line L3: follows the third
    // record; read back, that label again resolves to 3.
    for (size_t i = 0; i <= seg.commands.size(); ++i) {
      auto it = labels.find(static_cast<int32_t>(i));
      if (it != labels.end()) out += it->second + ":\n";
      // The record's offset is not written; on reading it becomes the new line number.
      if (i < seg.commands.size()) w.Put(RecordText(seg.commands[i], labels, seg.commands.size()));
    }
    w.depth = 0;
    w.Put("end");
  }
  return out;
}

namespace {

// The way back from ConvertFormat, member by member, with an empty pointer staying empty. Each
// call makes a new object, and equal ones are joined again by value when the file is written.
Posting::FormatPtr ModelFormat(const FormatPtr& f) {
  if (!f) return nullptr;
  auto m = std::make_shared<Posting::Format>();
  m->formatType = f->formatType;
  m->formatSign = f->formatSign;
  m->absolute = f->absolute;
  m->negate = f->negate;
  m->zero = f->zero;
  m->useZeroStr = f->useZeroStr;
  m->digitsBefore = f->digitsBefore;
  m->digitsAfter = f->digitsAfter;
  m->leadingSup = f->leadingSup;
  m->trailingSup = f->trailingSup;
  m->leadingBlanks = f->leadingBlanks;
  m->trailingBlanks = f->trailingBlanks;
  m->showDecPt = f->showDecPt;
  m->condDecPt = f->condDecPt;
  m->roundVal = f->roundVal;
  m->multiplier = f->multiplier;
  m->text = f->text;
  return m;
}

Posting::LabelFormat ModelLabelFormat(const LabelFormat& l) { return {ModelFormat(l.inch), ModelFormat(l.metric)}; }

// Native 1 to 6 back to the model's 0 to 5.
int32_t ModelFeedRateType(int32_t native) { return native - 1; }

Posting::CycleLabel ModelCycleLabel(const CycleLabel& l) {
  return {l.label, l.code, ModelFormat(l.format), ModelFormat(l.mformat), l.units};
}

// Copies every label of a lathe cycle, member for member, through the shared field lists.
template <class To, class From>
void CopyCycle(To& to, const From& from) {
  // Gathers the addresses of the labels in the order Describe lists them, once for the native side
  // and once, in Targets, for the model side.
  struct Names {
    std::vector<const CycleLabel*> labels;
    void operator()(const char*, CycleLabel& l) { labels.push_back(&l); }
  } names;
  struct Targets {
    std::vector<Posting::CycleLabel*> labels;
    void operator()(const char*, Posting::CycleLabel& l) { labels.push_back(&l); }
  } targets;
  // Describe takes its object by non-const reference, hence the copy. The gathered pointers lead
  // into it, so it has to live until the loop below is done.
  From copy = from;
  Describe(names, copy);
  Describe(targets, to);
  // The index pairs the labels, which is right because both sides go through the same Describe
  // template. ModelCycleLabel then converts the formats within each label.
  for (size_t i = 0; i < names.labels.size() && i < targets.labels.size(); ++i)
    *targets.labels[i] = ModelCycleLabel(*names.labels[i]);
}

}  // namespace

// The counterpart of ConvertPostProcessor: feed-rate types go back to 0 to 5, formats are made
// anew and the remaining members are copied. A member added to the definition has to be entered
// here, in the conversion and in both the read and the write lists, or it is lost on the way.
std::shared_ptr<Posting::PostProcessor> ModelOfDefinition(const PostProcessor& d) {
  auto m = std::make_shared<Posting::PostProcessor>();
  m->CompiledOptions = d.CompiledOptions;
  for (const auto& mode : d.outputModes) {
    Posting::FlowAxisSetOutputInfo o;
    o.modeName = mode.modeName;
    o.setName = mode.setName;
    o.flowAxisSets = mode.flowAxisSets;
    o.flow = mode.flow;
    o.ReverseXYArcs = mode.ReverseXYArcs;
    o.ReverseZXArcs = mode.ReverseZXArcs;
    o.ReverseYZArcs = mode.ReverseYZArcs;
    o.overrideFeedRateType = mode.overrideFeedRateType;
    o.feedRateType = ModelFeedRateType(mode.feedRateType);
    for (const auto& a : mode.axes) {
      Posting::AxisOutputInfo x;
      x.name = a.name;
      x.label.rapid = a.label.rapid;
      x.label.feed = a.label.feed;
      x.label.rapidInc = a.label.rapidInc;
      x.label.feedInc = a.label.feedInc;
      x.label.useOptionalFormat = a.label.useOptionalFormat;
      x.label.inchFormat = ModelFormat(a.label.inchFormat);
      x.label.metricFormat = ModelFormat(a.label.metricFormat);
      x.linear = a.linear;
      x.offset = a.offset;
      x.scale = a.scale;
      x.rawAxisValue = a.rawAxisValue;
      x.axisEnabled = a.axisEnabled;
      x.origin = a.origin;
      x.reference = a.reference;
      x.component = a.component;
      x.unwrapedAxis = a.unwrapedAxis;
      o.axes.push_back(std::move(x));
    }
    m->outputModes.push_back(std::move(o));
  }
  m->modeMovementCommands = d.modeMovementCommands;
  m->rotaryAxisModes = d.rotaryAxisModes;
  m->millSpindles = d.millSpindles;
  m->latheSpindles = d.latheSpindles;
  m->toolChanges = d.toolChanges;
  for (const auto& [id, seg] : d.code) {
    Posting::ProgSub s;
    s.id = seg.id;
    s.name = seg.name;
    s.returnType = seg.returnType;
    s.arguments = seg.arguments;
    for (const auto& r : seg.commands)
      s.commands.push_back({r.command, r.offset, r.type, static_cast<int32_t>(r.jumpLocation), r.constValue});
    m->code.emplace(id, std::move(s));
  }
  m->tables = d.tables;
  static_cast<FormInfoFields&>(m->formInfo) = static_cast<const FormInfoFields&>(d.formInfo);
  // A contact equal to a default one is left out, so no empty ContactInfos block appears;
  // ConvertFormInfo then leaves the default in place when the model is converted.
  if (!(d.formInfo.contact == ContactInfo{})) m->formInfo.ContactInfos.push_back(d.formInfo.contact);
  m->formInfo.defaultFormat = ModelLabelFormat(d.formInfo.defaultFormat);
  const DrillingInfo& di = d.drillingInfo;
  Posting::DrillingInfo& mi = m->drillingInfo;
  mi.cancel = di.cancel;
  mi.canceledByRapid = di.canceledByRapid;
  mi.forceHVOnCycle = di.forceHVOnCycle;
  mi.planeLabel = di.planeLabel;
  mi.fromCP1 = di.fromCP1;
  mi.fromCP2 = di.fromCP2;
  mi.stepperStyleDrills = di.stepperStyleDrills;
  mi.depthType = di.depthType;
  mi.rLevelType = di.rLevelType;
  for (const auto& set : di.CycleSets) {
    // Empty pointers in the list of sets, and of cycles below, are passed over and leave no gap.
    // The indexes by type and by name are not copied, as CopyDrillCycleSet builds them again from
    // the list.
    if (!set) continue;
    Posting::DrillCycleSet ms;
    ms.name = set->name;
    for (const auto& def : set->CycleDefs) {
      if (!def) continue;
      Posting::DrillCycleDef md;
      md.cycleType = def->cycleType;
      // A definition without cycle data still gives an entry, with its type and a default cycle.
      if (const auto& c = def->cycleInfo) {
        md.cycleInfo.customName = c->customName;
        md.cycleInfo.SupportMilling = c->SupportMilling;
        md.cycleInfo.SupportTurning = c->SupportTurning;
        md.cycleInfo.command = c->command;
        md.cycleInfo.parameters = c->parameters;
        md.cycleInfo.cancelType = c->cancelType;
        md.cycleInfo.useFeedrateType = c->useFeedrateType;
        md.cycleInfo.feedRateType = ModelFeedRateType(c->feedRateType);
      }
      ms.CycleDefs.push_back(std::move(md));
    }
    mi.CycleSets.push_back(std::move(ms));
  }
  CopyCycle(m->turningCycles.contourRoughTurn, d.turningCycles.contourRoughTurn);
  CopyCycle(m->turningCycles.contourRoughFace, d.turningCycles.contourRoughFace);
  CopyCycle(m->turningCycles.patternShift, d.turningCycles.patternShift);
  CopyCycle(m->turningCycles.threading, d.turningCycles.threading);
  CopyCycle(m->turningCycles.finish, d.turningCycles.finish);
  m->crc = d.crc;
  m->workplaneInfo = d.workplaneInfo;
  m->defaultFeedRateTypes.active = d.defaultFeedRateTypes.active;
  m->defaultFeedRateTypes.turning = ModelFeedRateType(d.defaultFeedRateTypes.turning);
  m->defaultFeedRateTypes.milling = ModelFeedRateType(d.defaultFeedRateTypes.milling);
  for (const auto& [name, lf] : d.formats) m->formats.emplace(name, ModelLabelFormat(lf));
  m->defaultNumberFormat = ModelFormat(d.defaultNumberFormat);
  m->literals = d.literals;
  m->specialInfo = d.specialInfo;
  m->wasPSTUPgrade = d.wasPSTUPgrade;
  return m;
}

// The model made here is temporary and lives until the text is complete.
std::string WritePostDefinition(const PostProcessor& def) { return WritePostModel(*ModelOfDefinition(def)); }

}  // namespace Korvanex::PostEngine
