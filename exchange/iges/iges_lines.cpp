/*
 * Builds each output line in one buffer and hands it to the sink with its tail when it fills or a
 * record ends. For an entity the calls run BeginEntity, the Put methods, EndRecord, then
 * WriteDirEntry, once each and in that order: the Directory pointer printed on Parameter lines and
 * the one WriteDirEntry returns come from separate counters, which agree only while EndRecord and
 * WriteDirEntry stay paired.
 */
#include "exchange/iges/iges_lines.h"

#include <cstdio>

#include "exchange/iges/iges_writer.h"

namespace {
constexpr char kSectionLetters[] = "SGDPT";
}

void IgesLines::Reset() {
  section_ = kIgesStart;
  buffer_.clear();
  for (int32_t& c : counter_) c = 0;
  firstParam_ = 0;
  de_ = 1;
  failed_ = false;
}

void IgesLines::SetDelimiters(const std::string& param, const std::string& record) {
  paramDelim_ = param;
  recordDelim_ = record;
}

void IgesLines::FlushLine() {
  std::string line = buffer_;
  line.resize(Width(), ' ');
  char tail[32];
  if (section_ == kIgesParameter) {
    std::snprintf(tail, sizeof tail, "%8d", de_);
    line += tail;
  }
  // A refused line still takes its number, and failed_ stays set until Reset, so a caller can
  // write on and ask once at the end.
  ++counter_[section_];
  std::snprintf(tail, sizeof tail, "%c%7d", kSectionLetters[section_], counter_[section_]);
  line += tail;
  buffer_.clear();
  if (!sink_.PutLine(section_, line)) failed_ = true;
}

void IgesLines::AppendToken(const std::string& t) {
  const size_t room = Width() - 1;  // a delimiter may still take the last data column
  if (!buffer_.empty() && buffer_.size() + t.size() > room) FlushLine();
  size_t at = 0;
  for (; t.size() - at > room; at += room) {
    buffer_ = t.substr(at, room);
    FlushLine();
  }
  buffer_ += t.substr(at);
}

// A delimiter needs no room test, but a run of them (empty texts) must not overrun the line.
void IgesLines::PutDelim() {
  if (buffer_.size() >= Width()) FlushLine();
  buffer_ += paramDelim_;
}

void IgesLines::PutInt(long v) {
  AppendToken(std::to_string(v));
  PutDelim();
}

void IgesLines::PutReal(double v) {
  AppendToken(IgesRealText(v));
  PutDelim();
}

void IgesLines::PutPoint(double x, double y, double z) {
  PutReal(x);
  PutReal(y);
  PutReal(z);
}

void IgesLines::PutString(const std::string& text) {
  const std::string h = IgesHollerith(text);
  if (!h.empty()) AppendToken(h);
  PutDelim();
}

void IgesLines::EndRecord() {
  // The Put methods leave a parameter delimiter behind, which gives way to the record one: "5,7,"
  // becomes "5,7;".
  if (!buffer_.empty() && buffer_.size() >= paramDelim_.size() &&
      buffer_.compare(buffer_.size() - paramDelim_.size(), std::string::npos, paramDelim_) == 0) {
    buffer_.resize(buffer_.size() - paramDelim_.size());
  }
  buffer_ += recordDelim_;
  FlushLine();
  if (section_ == kIgesParameter) de_ += 2;
}

void IgesLines::BeginEntity(int type) {
  section_ = kIgesParameter;
  firstParam_ = counter_[kIgesParameter] + 1;
  PutInt(type);
}

int32_t IgesLines::WriteDirEntry(const IgesDirFields& d, const std::string& label) {
  section_ = kIgesDirectory;
  char line[128];
  std::snprintf(line, sizeof line, "%8d%8d%8d%8d%8d%8d%8d%8d%.8s", d.type, firstParam_, 0, 1, d.level, 0,
                d.matrix, 0, d.status);
  buffer_ = line;
  FlushLine();
  std::snprintf(line, sizeof line, "%8d%8d%8d%8d%8d%8d%8d%s%8d", d.type, 1, d.colour,
                counter_[kIgesParameter] - firstParam_ + 1, d.form, 0, 0, IgesFitLabel(label).c_str(), 0);
  buffer_ = line;
  FlushLine();
  // Two lines were just added, so the first entry returns 2 - 1 = 1 and the second 4 - 1 = 3.
  return counter_[kIgesDirectory] - 1;
}

void IgesLines::WriteStartSection() {
  section_ = kIgesStart;
  buffer_.clear();
  FlushLine();
}

void IgesLines::WriteTerminateSection() {
  section_ = kIgesTerminate;
  char line[128];
  std::snprintf(line, sizeof line, "S%7dG%7dD%7dP%7d", counter_[kIgesStart], counter_[kIgesGlobal],
                counter_[kIgesDirectory], counter_[kIgesParameter]);
  buffer_ = line;
  FlushLine();
}
