/*
 * Reads a thread table from a text file and answers which pitch belongs to a diameter.
 * LoadThreadTable picks the inch or metric file and ParseThreadTable turns its bytes into rows by
 * way of Tokens. One table is held for the whole program, so loading one unit system drops the
 * other, and callers check the held units and rows before a lookup.
 */
#include "plugins/api/hole/thread_table.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "plugins/api/qv_plugin.h"
#include "services/log.h"

namespace {

constexpr int32_t kMostRows = 10000;

ThreadTable gTable;

// Walks the file's bytes as the table's tokens.
class Tokens {
 public:
  // Only a reference is kept, so the string must outlive the walker.
  explicit Tokens(const std::string& bytes) : s_(bytes) {}

  // The next token: a run of bytes up to a tab, CR, LF or space (or, for a label, up to a tab,
  // CR or LF). False at the end of the text.
  bool Next(std::string* out, bool label) {
    SkipSeparators();
    if (AtEnd()) return false;
    out->clear();
    while (!AtEnd()) {
      const unsigned char c = Peek();
      if (c == '\t' || c == '\r' || c == '\n' || (!label && c == ' ')) break;
      if (c < 32) {  // other control characters are no part of a token
        ++i_;
        continue;
      }
      out->push_back(char(c));
      ++i_;
      // A double-byte character: its second byte is taken whatever it is.
      if (c >= 0x81 && c <= 0x9f && i_ < s_.size() && !EndByte(uint8_t(s_[i_]))) out->push_back(s_[i_++]);
    }
    while (label && !out->empty() && out->back() == ' ') out->pop_back();
    return true;
  }

 private:
  // Either byte ends the text wherever a token or separator could start, even with more bytes
  // behind it.
  static bool EndByte(uint8_t c) { return c == 26 || c == 255; }
  bool AtEnd() const { return i_ >= s_.size() || EndByte(uint8_t(s_[i_])); }
  unsigned char Peek() const { return uint8_t(s_[i_]); }
  void SkipSeparators() {
    while (!AtEnd() && (Peek() < 32 || Peek() == ' ')) ++i_;
  }

  const std::string& s_;
  size_t i_ = 0;
};

// The whole token must be a number: "1.5" passes, "1.5mm" does not.
bool ReadNumber(const std::string& token, double* out) {
  if (token.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(token.c_str(), &end);
  if (end != token.c_str() + token.size() || errno == ERANGE || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

}  // namespace

// The first token is skipped and the second is the row count. A bad row ends the table, but the
// rows before it are kept.
ThreadTable ParseThreadTable(const std::string& bytes, bool inch) {
  ThreadTable table;
  table.inch = inch;
  Tokens tokens(bytes);
  std::string first, countText;
  double count = 0;
  if (!tokens.Next(&first, false) || !tokens.Next(&countText, false) || !ReadNumber(countText, &count) ||
      count < 0)
    return table;
  const double wanted = std::floor(count);
  if (wanted > kMostRows)
    KvLogDebug("thread table: %.0f rows announced, at most %d are read", wanted, kMostRows);
  const int32_t rows = int32_t(std::min<double>(wanted, kMostRows));
  for (int32_t r = 0; r < rows; ++r) {
    ThreadTableRow row;
    if (!tokens.Next(&row.label, true)) {
      KvLogDebug("thread table: %d rows announced, the file holds %d", rows, r);
      break;
    }
    bool whole = true;
    for (float& v : row.values) {
      std::string token;
      double d = 0;
      if (!tokens.Next(&token, false) || !ReadNumber(token, &d)) {
        whole = false;
        break;
      }
      v = float(d);
    }
    if (!whole) {
      KvLogDebug("thread table: row %d is cut off or not numeric; the table ends there", r + 1);
      break;
    }
    table.rows.push_back(std::move(row));
  }
  return table;
}

void LoadThreadTable(bool inch) {
  // Cleared first, so a missing folder or file leaves an empty table of the requested units.
  gTable = ThreadTable{};
  gTable.inch = inch;
  char folder[1024] = {};
  if (qv_GetFolderPath(7, folder, int32_t(sizeof folder)) != 0) return;
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  path += inch ? "e_ttbl.qtd" : "m_ttbl.qtd";
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  gTable = ParseThreadTable(bytes, inch);
}

// The reference shows the new content after the next load or reset.
const ThreadTable& HeldThreadTable() { return gTable; }
void ResetThreadTable() { gTable = ThreadTable{}; }

// Expects rows in ascending diameter. Between two sizes the smaller one counts, with the first row
// of equal diameters: for 6/1.0, 8/1.25, 8/1.0, 10/1.5 a diameter of 9 gives 1.25. Below the first
// row that row is used, beyond the last the last one.
double LookupThreadPitch(const ThreadTable& table, double diameter) {
  if (table.rows.empty()) return 0;
  double pitch = table.rows[0].values[1];
  bool passed = true;
  for (size_t i = 1; i < table.rows.size(); ++i) {
    const std::array<float, 5>& row = table.rows[i].values;
    if (std::fabs(diameter - row[0]) <= 1e-4) {
      pitch = row[1];
      passed = false;
      break;
    }
    if (diameter < row[0]) {
      passed = false;
      break;
    }
    if (row[0] != table.rows[i - 1].values[0]) pitch = row[1];
  }
  if (passed) pitch = table.rows.back().values[1];
  // Inch rows hold threads per inch, turned into millimetres here: 20 becomes 1.27.
  if (table.inch && pitch > 0) pitch = 25.4 / pitch;
  return pitch;
}
