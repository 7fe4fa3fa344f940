#pragma once
// The conversions from the definition model (post/definition/posting_model.h) into the native
// tables (post/definition/post_tables.h): formats are made anew (an absent one stays an empty
// pointer), feed-rate types are renumbered, drilling cycles are indexed by type and by name,
// and the compiled program is copied with the scan that marks a post using boolean 424.
// A feed-rate type the model does not know raises the post error "Feed rate type is unknown".
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "post/definition/post_tables.h"
#include "post/definition/posting_model.h"

namespace Korvanex::PostEngine {

inline constexpr int32_t kBUOpBoolean = 424;  // the boolean built-in that skips utility ops

// Texts are narrow strings in both forms; the copy keeps them byte for byte.
std::string ConvertText(const std::string& modelText);

FormatPtr ConvertFormat(const Posting::FormatPtr& model);
LabelFormat ConvertLabelFormatDef(const Posting::LabelFormat& model);
// Model 0 to 5 become native 1 to 6.
int32_t MapFeedRateType(Posting::FeedRateType model);

AxisLabelInfo ConvertAxisLabelInfo(const Posting::AxisLabelInfo& model);
AxisOutputInfo ConvertAxisOutputInfo(const Posting::AxisOutputInfo& model);
FlowAxisSetOutputInfo ConvertOutputMode(const Posting::FlowAxisSetOutputInfo& model);
std::map<std::string, LabelFormat> ConvertFormats(const std::map<std::string, Posting::LabelFormat>& model);
FormInfo ConvertFormInfo(const Posting::FormInfo& model);
DefaultFeedRateTypes ConvertDefaultFeedRateTypes(const Posting::DefaultFeedRateTypes& model);

// One record; a boolean record 424 sets isBUOpPost (which the caller clears first).
ProgCommand CopyProgCommand(const Posting::ProgCommand& model, bool& isBUOpPost);
ProgSub CopyProgSub(const Posting::ProgSub& model, bool& isBUOpPost);
// Empties `code` and fills it from the model's segments; returns whether any segment holds a
// boolean record 424.
bool CopyCode(const std::map<int32_t, Posting::ProgSub>& model, std::map<int32_t, ProgSub>& code);

std::shared_ptr<DrillCycleSet> CopyDrillCycleSet(const Posting::DrillCycleSet& model);
DrillingInfo CopyDrillingInfo(const Posting::DrillingInfo& model);
CycleLabel ConvertCycleLabel(const Posting::CycleLabel& model);
TurningCycles ConvertTurningCycles(const Posting::TurningCycles& model);

// Fills a fresh definition from the model, member group by member group in the loader's order
// (modes, formats, mode commands, form, default feed types, program and tables, drilling and
// the rest). A post error part-way leaves what was copied so far in `out`.
void ConvertPostProcessor(const Posting::PostProcessor& model, PostProcessor& out);

}  // namespace Korvanex::PostEngine
