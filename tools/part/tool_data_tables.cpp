/*
 * Reads the shipped size tables and uses them to look up, apply and snap tool sizes. ReadEdition
 * loads a file's text, ParseToolTable turns it into rows, and the Load functions convert these
 * into typed entries held in file-level vectors, one per edition. Code that needs entries goes
 * through the Edition accessors, which load on first use, so no call order is required. References
 * and pointers into the entries hold only until ClearToolDataTables or SetToolTableFolder empties
 * the vectors.
 */
#include "tools/part/tool_data_tables.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "services/folders.h"
#include "services/log.h"
#include "tools/classes/tool_store.h"
#include "tools/kinds/hole_tools.h"
#include "tools/part/tool_events.h"
#include "tools/part/hole_tool_sizes.h"

namespace {

constexpr size_t kMaxName = 255;
constexpr long kMaxEntries = 32767;  // the count is a 16-bit field
// Table values pass through single precision, so 0.1 comes back as about 0.1000000015; sizes are
// therefore compared with this tolerance, not for equality.
constexpr double kSame = 0.00005;

// In these pairs the index is the edition number: 0 inch, 1 metric.
const char* const kCenterDrillFiles[2] = {"cdt_e.qtd", "cdt_m.qtd"};
const char* const kDrillFiles[2] = {"dt_e.qtd", "dt_m.qtd"};
const char* const kEndMillFiles[2] = {"emt_e.qtd", "emt_m.qtd"};

std::string gFolder;
// A flag says that loading was attempted, not that it succeeded, so a missing file is not looked
// for again until the tables are cleared.
bool gCenterDrillsLoaded = false, gDrillsLoaded = false, gEndMillsLoaded = false;
std::vector<CenterDrillEntry> gCenterDrills[2];
std::vector<DrillEntry> gDrills[2];
std::vector<EndMillEntry> gEndMills[2];

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// A cursor over its own copy of the text. Number stops at any blank, while Name runs to the line's
// end, so the two must be called in the file's order: "1 1", then "#7 long", then "0.201 3" reads
// as two numbers, a name with its space, and two numbers.
class Tokens {
 public:
  explicit Tokens(const std::string& text) : text_(text) {
    // Character 26 or 255 ends the file.
    for (size_t i = 0; i < text_.size(); ++i)
      if (text_[i] == char(26) || static_cast<unsigned char>(text_[i]) == 255) {
        text_.resize(i);
        break;
      }
  }
  bool Number(double* out) {
    SkipBlanks();
    const size_t start = pos_;
    while (pos_ < text_.size() && !Blank(text_[pos_])) ++pos_;
    if (pos_ == start) return false;
    const std::string token = text_.substr(start, pos_ - start);
    char* end = nullptr;
    const float value = std::strtof(token.c_str(), &end);
    // The whole token must be a number: "12x" is refused, and so are "nan" and a value too large
    // for a float. *out then keeps its value, but the cursor has already passed the token.
    if (end != token.c_str() + token.size() || !std::isfinite(value)) return false;
    *out = double(value);  // the tables hold single-precision values
    return true;
  }
  // The rest of the line from the next character that is not blank; false at the end.
  bool Name(std::string* out) {
    SkipBlanks();
    if (pos_ >= text_.size()) return false;
    const size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
    // Trimming the end also removes the carriage return of a CR LF line, which is still there
    // because the file is read in binary.
    std::string name = text_.substr(start, pos_ - start);
    while (!name.empty() && Blank(name.back())) name.pop_back();
    if (name.size() > kMaxName) name.resize(kMaxName);
    *out = name;
    return true;
  }

 private:
  void SkipBlanks() {
    while (pos_ < text_.size() && Blank(text_[pos_])) ++pos_;
  }
  std::string text_;
  size_t pos_ = 0;
};

using Rows = std::vector<std::pair<std::string, std::vector<double>>>;

std::string Folder() {
  if (!gFolder.empty()) return gFolder.back() == '/' ? gFolder : gFolder + '/';
  char buf[1024];
  // When the lookup fails the folder stays empty, and the bare file name is then opened relative
  // to the working directory.
  std::string f = qv_GetFolderPath(22, buf, int32_t(sizeof buf)) == 0 ? std::string(buf) : std::string();
  if (!f.empty() && f.back() != '/') f += '/';
  return f;
}

// One edition's rows; empty for a missing or broken file (a broken one is logged).
Rows ReadEdition(const char* name, int numbers) {
  const std::string path = Folder() + name;
  // Binary mode passes the bytes on unaltered, leaving line ends and the end character to Tokens.
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Rows rows;
  std::string why;
  if (!ParseToolTable(text, numbers, &rows, &why)) {
    KvLogInfo("tool table %s: %s; the table is left empty", path.c_str(), why.c_str());
    return {};
  }
  return rows;
}

void Round(double step, int rule, double* v, int boundRule = 6, double bound = -1) {
  *v = RoundToStep(step, rule, *v, boundRule, bound);
}

// Relies on the entries rising in diameter. Rules 1 and 2 scan from the end and rules 3 and 4 from
// the start, so if 0.25 and 0.5 both fit, the first pair gives 0.5 and the second 0.25. Any other
// rule, including the default 6, finds nothing. The result points into the edition.
template <class Entry>
const Entry* Search(const std::vector<Entry>& edition, int rule, bool (*fits)(const Entry&, const SizeRequest&),
                    const SizeRequest& r) {
  if (rule == 1 || rule == 2) {
    for (size_t i = edition.size(); i-- > 0;)
      if (fits(edition[i], r)) return &edition[i];
  } else if (rule == 3 || rule == 4) {
    for (const Entry& e : edition)
      if (fits(e, r)) return &e;
  }
  return nullptr;
}

template <class Entry>
bool DiameterFits(const Entry& e, const SizeRequest& r) {
  return TableMatches(e.diameter, r.dRule, r.d, r.dBoundRule, r.dBound);
}

// A diameter found in the table is taken as it stands; only without a match is it rounded to the
// step. Lengths have no table here and are always rounded.
template <class Entry>
void SnapFromTable(SizeRequest* r, const std::vector<Entry>& edition, double step) {
  if (const Entry* e = Search(edition, r->dRule, DiameterFits<Entry>, *r))
    r->d = e->diameter;
  else
    Round(step, r->dRule, &r->d, r->dBoundRule, r->dBound);
  for (int i = 0; i < 4; ++i) Round(step, r->lRule[i], &r->l[i]);
}

// Unset sizes hold -1, so a given size of 0 still counts as given.
bool AllGiven(const SizeRequest& r) { return r.d > -1 && r.d2 > -1 && r.l[3] > -1 && r.depthValue > -1; }

// An entry must match drill diameter, body diameter and pilot length together, and the last such
// entry in the table wins. The request is not written until then, so each entry is compared with
// the sizes originally asked for.
void SnapCenterDrill(SizeRequest* r, const SizeRequestWizard& w, double step, int edition) {
  const std::vector<CenterDrillEntry>& table = CenterDrillEdition(edition);
  for (size_t i = table.size(); i-- > 0;) {
    const CenterDrillEntry& e = table[i];
    if (!TableMatches(e.drillDiameter, r->dRule, r->d, r->dBoundRule, r->dBound) ||
        !TableMatches(e.bodyDiameter, r->d2Rule, r->d2, r->d2BoundRule, r->d2Bound) ||
        !TableMatches(e.pilotLength, r->lRule[3], r->l[3], 6, -1))
      continue;
    // The hole's depth plus the pilot must stay strictly below the available depth. With 1.0
    // available and a depth of 0.75, a pilot of 0.2 passes, while one of 0.25 is skipped.
    if (AllGiven(*r) && w.depthFor && !(w.availableDepth > w.depthFor(r->depthValue, e.drillDiameter) + e.pilotLength))
      continue;
    r->d = e.drillDiameter;
    r->d2 = e.bodyDiameter;
    r->l[3] = e.pilotLength;
    return;
  }
  Round(step, r->dRule, &r->d, r->dBoundRule, r->dBound);
  Round(step, r->d2Rule, &r->d2, r->d2BoundRule, r->d2Bound);
  // Uses the diameter just rounded above, so this must follow that step. The pilot gets whatever
  // depth is left, 0.25 in a case of 1.0 available and 0.75 used, and is then rounded itself.
  if (AllGiven(*r) && w.depthFor) r->l[3] = w.availableDepth - w.depthFor(r->depthValue, r->d);
  Round(step, r->lRule[3], &r->l[3]);
}

}  // namespace

bool ParseToolTable(const std::string& text, int numbers, Rows* rows, std::string* why) {
  rows->clear();
  Tokens t(text);
  double ignored = 0, count = 0;
  if (!t.Number(&ignored) || !t.Number(&count)) {
    *why = "its first two numbers do not read";
    return false;
  }
  // Checked before the cast and the reserve below, so -1, 2.5 or an oversized count never becomes
  // an allocation.
  if (count < 0 || count > kMaxEntries || count != std::floor(count)) {
    *why = "its entry count is not one of 0 to 32767";
    return false;
  }
  const long n = long(count);
  // Rows collect here and move to the caller only after the last one reads, so a failure halfway
  // leaves *rows empty. Text after the last counted entry is ignored.
  Rows out;
  out.reserve(size_t(n));
  for (long i = 0; i < n; ++i) {
    std::pair<std::string, std::vector<double>> row;
    if (!t.Name(&row.first)) {
      *why = "it holds " + std::to_string(i) + " of the " + std::to_string(n) + " entries it says";
      return false;
    }
    row.second.resize(size_t(numbers));
    for (double& v : row.second)
      if (!t.Number(&v)) {
        *why = "a number of entry " + std::to_string(i + 1) + " does not read";
        return false;
      }
    out.push_back(std::move(row));
  }
  *rows = std::move(out);
  return true;
}

void LoadCenterDrillTable() {
  if (gCenterDrillsLoaded) return;
  gCenterDrillsLoaded = true;
  for (int e = 0; e < 2; ++e) {
    gCenterDrills[e].clear();
    // The four numbers follow the member order of CenterDrillEntry: body diameter, drill diameter,
    // pilot length, overall length.
    for (const auto& [name, v] : ReadEdition(kCenterDrillFiles[e], 4))
      gCenterDrills[e].push_back(CenterDrillEntry{name, v[0], v[1], v[2], v[3]});
  }
}

void LoadDrillTable() {
  if (gDrillsLoaded) return;
  gDrillsLoaded = true;
  for (int e = 0; e < 2; ++e) {
    gDrills[e].clear();
    for (const auto& [name, v] : ReadEdition(kDrillFiles[e], 2))
      gDrills[e].push_back(DrillEntry{name, v[0], int16_t(std::fabs(v[1]) <= 32767 ? v[1] : 0)});
  }
}

void LoadEndMillTable() {
  if (gEndMillsLoaded) return;
  gEndMillsLoaded = true;
  for (int e = 0; e < 2; ++e) {
    gEndMills[e].clear();
    for (const auto& [name, v] : ReadEdition(kEndMillFiles[e], 1)) gEndMills[e].push_back(EndMillEntry{name, v[0]});
  }
}

const std::vector<CenterDrillEntry>& CenterDrillEdition(int edition) {
  LoadCenterDrillTable();
  // Any edition other than the metric one gets the inch table, so the index cannot leave the
  // array.
  return gCenterDrills[edition == kMetricEdition ? 1 : 0];
}
const std::vector<DrillEntry>& DrillEdition(int edition) {
  LoadDrillTable();
  return gDrills[edition == kMetricEdition ? 1 : 0];
}
const std::vector<EndMillEntry>& EndMillEdition(int edition) {
  LoadEndMillTable();
  return gEndMills[edition == kMetricEdition ? 1 : 0];
}

void SetToolTableFolder(const std::string& folder) {
  gFolder = folder;
  // Without this the entries of the previous folder would go on being served, since the loaded
  // flags would still be set.
  ClearToolDataTables();
}

void ClearToolDataTables() {
  gCenterDrillsLoaded = gDrillsLoaded = gEndMillsLoaded = false;
  for (int e = 0; e < 2; ++e) {
    gCenterDrills[e].clear();
    // Clearing alone keeps the capacity; this asks for the memory to be given back as well.
    gCenterDrills[e].shrink_to_fit();
    gDrills[e].clear();
    gDrills[e].shrink_to_fit();
    gEndMills[e].clear();
    gEndMills[e].shrink_to_fit();
  }
}

// The first match wins when entries repeat. An answer of 1 can mean either the first entry or no
// match, so callers cannot use it to test whether the sizes are standard.
int32_t FindCenterDrillEntry(const CenterDrillSizes& tool, int edition) {
  const std::vector<CenterDrillEntry>& table = CenterDrillEdition(edition);
  auto same = [](double a, double b) { return std::fabs(a - b) <= kSame; };
  for (size_t i = 0; i < table.size(); ++i) {
    const CenterDrillEntry& e = table[i];
    if (same(e.bodyDiameter, tool.bodyDiameter) && same(e.drillDiameter, tool.drillDiameter) &&
        same(e.pilotLength, tool.pilotLength) && same(e.overallLength, tool.overallLength))
      return int32_t(i + 1);
  }
  return 1;
}

bool ApplyCenterDrillEntry(int32_t index, int edition, CenterDrillSizes* tool) {
  const std::vector<CenterDrillEntry>& table = CenterDrillEdition(edition);
  // The index comes from the tool dialog: one outside the table changes nothing.
  if (!tool || index < 1 || size_t(index) > table.size()) return false;
  const CenterDrillEntry& e = table[size_t(index - 1)];
  *tool = CenterDrillSizes{e.bodyDiameter, e.drillDiameter, e.pilotLength, e.overallLength};
  return true;
}

std::vector<std::u16string> CenterDrillNames(bool metric) {
  std::vector<std::u16string> names;
  for (const CenterDrillEntry& e : CenterDrillEdition(metric ? kMetricEdition : kInchEdition)) {
    // The cast to unsigned char matters where char is signed: byte 0xE9 would otherwise widen to
    // 0xFFE9 instead of 0x00E9.
    std::u16string wide;
    // Single-byte text: each byte is its own code point.
    for (const char c : e.name) wide.push_back(char16_t(static_cast<unsigned char>(c)));
    names.push_back(std::move(wide));
  }
  return names;
}

void SnapRequestSizes(SizeRequest* r, const SizeRequestWizard& wizard, bool metric) {
  if (!r) return;
  const int edition = metric ? kMetricEdition : kInchEdition;
  // The metric step is the same for all kinds; only the inch step passed in differs, from 1/64 to
  // 1/8.
  auto step = [metric](double inch) { return metric ? 0.1 : inch; };
  switch (r->millKind) {
    case 0:
    case 1:
      SnapFromTable(r, EndMillEdition(edition), step(0.125));
      break;
    case 6:
      SnapFromTable(r, DrillEdition(edition), step(0.015625));
      break;
    case 7:
      SnapCenterDrill(r, wizard, step(0.015625), edition);
      break;
    // Has no table: the diameter and all four lengths go to the step, whereas the kinds below have
    // only their diameter rounded.
    case 13:
      Round(step(0.0625), r->dRule, &r->d, r->dBoundRule, r->dBound);
      for (int i = 0; i < 4; ++i) Round(step(0.0625), r->lRule[i], &r->l[i]);
      break;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 16:
    case 17:
      Round(step(0.0625), r->dRule, &r->d, r->dBoundRule, r->dBound);
      break;
    // Kinds not listed leave the request untouched.
    default:
      break;
  }
}

namespace {
QVTools::QV_CenterDrill* CenterDrillTool(int32_t n) {
  // The cast gives null for a tool of another kind as well as for no tool, so callers need just
  // one test.
  return dynamic_cast<QVTools::QV_CenterDrill*>(QVTools::GetTool(n < 1 ? DialogToolNumber() : n));
}
int EditionOf(const QVTools::QV_MarskTool* tool) {
  return !tool || tool->GetUnits() == QVTools::kToolInch ? kInchEdition : kMetricEdition;
}
}  // namespace

int32_t FindCenterDrillEntry(int32_t n) {
  const QVTools::QV_CenterDrill* tool = CenterDrillTool(n);
  if (!tool) return 1;
  // The tool keeps radii and the table diameters, hence the doubling here and the halving when an
  // entry is applied: a body of 0.25 is set as a radius of 0.125 and compares as 0.25 again.
  const CenterDrillSizes own{2 * tool->GetShankRad(false), 2 * tool->GetRad(false), tool->GetPilotLen(false),
                             tool->GetLen(false)};
  return FindCenterDrillEntry(own, EditionOf(tool));
}

bool ApplyCenterDrillEntry(int32_t index, int32_t n) {
  QVTools::QV_CenterDrill* tool = CenterDrillTool(n);
  CenterDrillSizes sizes;
  // The sizes are fetched in full before the first setter runs, so a refused index leaves the tool
  // as it was.
  if (!tool || !ApplyCenterDrillEntry(index, EditionOf(tool), &sizes)) return false;
  tool->SetShankRad(sizes.bodyDiameter / 2);
  tool->SetPilotLen(sizes.pilotLength);
  tool->SetLen(sizes.overallLength);
  tool->SetRad(sizes.drillDiameter / 2);
  tool->SetTipAngle(118);
  tool->SetDraftAngle(30);
  return true;
}

void ListCenterDrillNames(std::vector<std::u16string>* list) {
  if (!list) return;
  *list = CenterDrillNames(EditionOf(QVTools::GetTool(DialogToolNumber())) == kMetricEdition);
}
