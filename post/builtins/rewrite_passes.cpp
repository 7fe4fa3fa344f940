#include "post/builtins/rewrite_passes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/line_end.h"
#include "post/builtins/number_results.h"
#include "post/definition/post_tables.h"
#include "post/engine/format_output.h"
#include "post/output/post_output.h"
#include "post/run/post_exception.h"
#include "post/run/program_setup.h"
#include "services/folders.h"
#include "services/log.h"

using namespace Korvanex::PostEngine;

namespace {

// The passes compare line ends as tokens of at most this many bytes.
constexpr size_t kTokenLimit = 4;
// Beside the file being rewritten, so that the final rename stays on one file system.
constexpr const char* kBesideSuffix = ".kvnew";

FILE* OpenForReading(const char* path) { return std::fopen(path, "rb"); }

RewriteFileOps& FileOps() {
  static RewriteFileOps ops{&OpenForReading, &std::rename};
  return ops;
}

void RefuseLongEndOfRecord() {
  if (PostRun().endOfBlock.size() > kTokenLimit) ThrowPostException("End of record text too long for the rewrite pass");
}

std::string WorkingFolder(const std::string& name) {
  char buf[1024] = {};
  if (qv_GetFolderPath(8, buf, sizeof buf) != 0) ThrowPostException("Unable to create output file" + name);
  std::string folder = buf;
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

void RemoveQuietly(const std::string& path) {
  if (!path.empty()) std::remove(path.c_str());
}

// The whole file: a pass reads everything before it replaces anything.
std::string ReadWhole(const std::string& path, const std::string& name) {
  FILE* in = FileOps().openForReading(path.c_str());
  if (!in) ThrowPostException("Unable to read output file " + name);
  std::string data;
  char block[4096];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, in)) > 0) data.append(block, n);
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) ThrowPostException("Unable to read output file " + name);
  return data;
}

// Puts the rewritten text in place of the file with one rename; on failure the file keeps its
// old text and the new one is removed.
void ReplaceByRename(const std::string& from, const std::string& to, const std::string& name) {
  if (FileOps().rename(from.c_str(), to.c_str()) != 0) {
    RemoveQuietly(from);
    ThrowPostException("Unable to write output file " + name);
  }
}

// One byte into the NC line, raw or filtered as Add filters.
void AddByte(char c, bool raw) {
  if (c == '\0') {
    PostFiles().lineBuffer.push_back(c);
    return;
  }
  const char text[2] = {c, '\0'};
  Add(text, raw);
}

// While a pass writes, the file's text goes back as it stands: its lines already carry the line
// prefix and the letter case the line writer gave them when they were first written, so a
// rewrite must neither put the prefix in front of them again nor change the case of what the
// post kept (a comment written while the letter case was kept). Only the texts the pass puts in
// take the case the line writer gives new text. Nor are the file's lines new output that the
// post's suppression or diversion of lines is meant for: dropped or held, they would be missing
// from the file that replaces the NC program. A sequence number the post drew for its next line
// belongs to that line, not to the first line of the rewrite.
class TextAsWritten {
 public:
  TextAsWritten()
      : prefix_(LineEnd().linePrefix),
        keepCase_(LineEnd().keepLetterCase),
        divert_(LineEnd().divertLine),
        suppress_(LineEnd().suppressLines),
        sequenceText_(LineEnd().sequenceText) {
    LineEnd().linePrefix.clear();
    LineEnd().sequenceText.clear();
    LineEnd().keepLetterCase = true;
    LineEnd().divertLine = false;
    LineEnd().suppressLines = false;
    active_ = this;
  }
  ~TextAsWritten() {
    LineEnd().linePrefix = prefix_;
    LineEnd().keepLetterCase = keepCase_;
    LineEnd().divertLine = divert_;
    LineEnd().suppressLines = suppress_;
    LineEnd().sequenceText = sequenceText_;
    active_ = nullptr;
  }
  TextAsWritten(const TextAsWritten&) = delete;
  TextAsWritten& operator=(const TextAsWritten&) = delete;

  // A text the pass puts into the line, cased as the line writer cases new text.
  static void AddNew(std::string text, bool raw) {
    if (active_ && !active_->keepCase_)
      for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    Add(text, raw);
  }

 private:
  std::string prefix_;
  bool keepCase_;
  bool divert_;
  bool suppress_;
  std::string sequenceText_;
  static inline TextAsWritten* active_ = nullptr;
};

// The output stack's files for the length of one pass: the file being rewritten, the temporary
// files the pass makes current. Whatever way the pass ends, the temporary files are closed and
// deleted and the file the pass started from is current again.
class PassFiles {
 public:
  PassFiles() : start_(PostFiles().current) {
    if (!start_) ThrowPostException("No output file is open");
  }
  ~PassFiles() {
    auto& files = PostFiles();
    if (std::uncaught_exceptions() > 0) {
      // A half-built line of the rewrite must not reach any file.
      files.lineBuffer.clear();
      LineEnd().sequenceText.clear();
    }
    for (const auto& t : temps_) {
      try {
        t->Close();
      } catch (...) {
      }
      RemoveQuietly(t->Path());
      // Already deleted: its release has nothing left to do.
      t->discard = false;
      t->hasMarkers = false;
    }
    files.current = start_;
  }
  PassFiles(const PassFiles&) = delete;
  PassFiles& operator=(const PassFiles&) = delete;

  const PostOutputFilePtr& Start() const { return start_; }

  // A new, empty output file made current; a file of that path left on disk goes first.
  PostOutputFilePtr MakeCurrent(const std::string& folder, const std::string& name) {
    auto t = std::make_shared<PostOutputFile>(folder, name);
    t->discard = true;
    RemoveQuietly(t->Path());
    temps_.push_back(t);
    PostFiles().current = t;
    t->Open();
    return t;
  }
  // A file of the working folder.
  PostOutputFilePtr MakeWorkingFile(const char* name) { return MakeCurrent(WorkingFolder(name), name); }
  // The file beside `file` that takes its place at the end.
  PostOutputFilePtr MakeBeside(const PostOutputFile& file) {
    return MakeCurrent(file.directory, file.name + kBesideSuffix);
  }

 private:
  PostOutputFilePtr start_;
  std::vector<PostOutputFilePtr> temps_;
};

// The sequence counter's step as the line writer takes it: back to the start past the maximum.
uint64_t NextCounter(uint64_t n) {
  const PostRunValues& run = PostRun();
  const auto limit = static_cast<uint32_t>(run.sequenceCeiling - static_cast<int32_t>(run.sequenceIncrement));
  return static_cast<uint32_t>(n) > limit ? run.startingSequenceNumber : n + run.sequenceIncrement;
}

// ---- Resequencing and renumbering ----

// Token-wise walk: a byte equal to the first byte of the end-of-record text takes the rest of
// that text's length with it; every other token is one byte.
template <typename OnToken>
void ForEachToken(const std::string& data, OnToken onToken) {
  const std::string& eor = PostRun().endOfBlock;
  size_t pos = 0;
  while (pos < data.size()) {
    size_t len = 1;
    if (!eor.empty() && data[pos] == eor[0]) len = std::min(eor.size(), data.size() - pos);
    onToken(std::string_view(data).substr(pos, len), std::string_view(data).substr(pos, len) == eor);
    pos += len;
  }
}

void AddDecimal(long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld", value);
  Add(text, true);
}

// ---- Sequence tags ----

using TagMap = std::map<uint32_t, int32_t>;

struct RetagPass {
  std::string data;      // the file being read
  size_t pos = 0;        // bytes consumed
  std::array<TagMap, 3> maps;
  std::set<std::pair<int, uint32_t>> reportedUndefined;
};

enum class TagNumber { None, OutOfRange, Value };

// Digits with 32-bit wrap-around; the first byte that is not a digit stays unread.
TagNumber ReadTagNumber(RetagPass& p, uint32_t& value) {
  value = 0;
  bool any = false;
  while (p.pos < p.data.size() && p.data[p.pos] >= '0' && p.data[p.pos] <= '9') {
    value = value * 10u + static_cast<uint32_t>(p.data[p.pos] - '0');
    ++p.pos;
    any = true;
  }
  if (!any) return TagNumber::None;
  return static_cast<int32_t>(value) < 0 ? TagNumber::OutOfRange : TagNumber::Value;
}

std::string SequenceValueText(int32_t value, bool reference) {
  const std::string& prefix = LineEnd().sequencePrefix;
  if (!prefix.empty() && prefix[0] == '?') {
    const FormatPtr f = GetBuiltinIntegerFormat(85);
    if (f) return FormatInt(value, *f).str();
  }
  if (reference) return FormatIntByName(value, prefix).str();
  const auto& def = PostFormPtr();
  return FormatIntByName(value, def ? def->formInfo.sequenceLabel : std::string()).str();
}

int KindOfDefinition(unsigned char c) {
  switch (c) {
    case '>': return 0;
    case '<': return 1;
    case 0xC8: return 2;
    default: return -1;
  }
}

int KindOfReference(unsigned char c) {
  switch (c) {
    case 0xB3: return 0;
    case 0xB2: return 1;
    case 0xC7: return 2;
    default: return -1;
  }
}

void HandlePass1Byte(RetagPass& p, unsigned char c) {
  const PostRunValues& run = PostRun();
  uint64_t& counter = PostRun().sequenceNumber;
  if (c == '?') {
    TextAsWritten::AddNew(SequenceValueText(static_cast<int32_t>(counter), false), false);
    counter = NextCounter(counter);
    return;
  }
  if (c == 0xA6) {
    uint16_t v = 0;
    bool any = false;
    while (p.pos < p.data.size() && p.data[p.pos] >= '0' && p.data[p.pos] <= '9') {
      v = static_cast<uint16_t>(v * 10u + static_cast<uint16_t>(p.data[p.pos] - '0'));
      ++p.pos;
      any = true;
    }
    counter = (!any || (v & 0x8000u)) ? 0 : v;
    return;
  }
  const int kind = KindOfDefinition(c);
  if (kind >= 0) {
    uint32_t tag = 0;
    if (ReadTagNumber(p, tag) == TagNumber::Value) {
      const auto n = static_cast<int32_t>(counter);
      p.maps[static_cast<size_t>(kind)][tag] = kind == 1 ? n - static_cast<int32_t>(run.sequenceIncrement) : n;
      return;
    }
  }
  AddByte(static_cast<char>(c), true);
}

void HandlePass2Byte(RetagPass& p, unsigned char c) {
  const int kind = KindOfReference(c);
  if (kind >= 0) {
    uint32_t tag = 0;
    const TagNumber t = ReadTagNumber(p, tag);
    if (t == TagNumber::Value) {
      TagMap& map = p.maps[static_cast<size_t>(kind)];
      auto it = map.find(tag);
      if (it == map.end()) {
        it = map.emplace(tag, 0).first;
        // A jump to line 0 is most likely a fault of the post: say so once per tag.
        if (p.reportedUndefined.insert({kind, tag}).second)
          KvLogInfo("Sequence tag %u (kind %d) is referenced but never defined; written as 0", tag, kind);
      }
      TextAsWritten::AddNew(SequenceValueText(it->second, true), false);
      return;
    }
    if (t == TagNumber::OutOfRange)
      TextAsWritten::AddNew("***** (PstError 1001 : Sequence Tag Out Of Range) *****", false);
  }
  AddByte(static_cast<char>(c), true);
}

// One pass over p.data, writing through the current output file.
void RunRetagPass(RetagPass& p, bool first) {
  const std::string& eor = PostRun().endOfBlock;
  const size_t len = eor.size();
  PostFiles().lineBuffer.clear();
  PostRun().sequenceNumber = PostRun().startingSequenceNumber;
  p.pos = 0;
  size_t uncheckedUntil = 0;  // bytes read ahead for a line end that was none
  while (p.pos < p.data.size()) {
    const size_t at = p.pos;
    const auto c = static_cast<unsigned char>(p.data[p.pos++]);
    if (at >= uncheckedUntil && len > 0 && c == static_cast<unsigned char>(eor[0]) && (first || len > 1)) {
      const size_t more = std::min(len - 1, p.data.size() - p.pos);
      if (!first && more == 0) {
        C_EOL(true);
        continue;
      }
      if (std::string_view(p.data).substr(at, 1 + more) == eor) {
        p.pos += more;
        C_EOL(true);
        continue;
      }
      uncheckedUntil = at + 1 + more;
    }
    if (first)
      HandlePass1Byte(p, c);
    else
      HandlePass2Byte(p, c);
  }
}

}  // namespace

RewriteFileOps SetRewriteFileOps(RewriteFileOps ops) {
  const RewriteFileOps old = FileOps();
  FileOps().openForReading = ops.openForReading ? ops.openForReading : &OpenForReading;
  FileOps().rename = ops.rename ? ops.rename : &std::rename;
  return old;
}

void C_ResequenceFile() {
  RefuseLongEndOfRecord();
  PassFiles pass;
  const PostOutputFilePtr file = pass.Start();
  file->Close();
  const TextAsWritten asWritten;
  const std::string data = ReadWhole(file->Path(), file->name);
  const PostOutputFilePtr temp = pass.MakeWorkingFile("reseq.tmp");
  PostFiles().lineBuffer.clear();
  uint64_t n = PostRun().startingSequenceNumber;
  ForEachToken(data, [&](std::string_view token, bool lineEnd) {
    if (lineEnd) {
      C_EOL(true);
      return;
    }
    for (const char c : token) {
      if (c == '?') {
        TextAsWritten::AddNew(FormatIntByName(static_cast<int32_t>(n), "N").str(), true);
        n = NextCounter(n);
      } else {
        AddByte(c, true);
      }
    }
  });
  temp->Close();
  // The copy goes beside the NC file first, so that the NC file is replaced in one step.
  const std::string text = ReadWhole(temp->Path(), temp->name);
  const PostOutputFilePtr beside = pass.MakeBeside(*file);
  beside->Write(text);
  beside->Close();
  PostFiles().current = file;
  ReplaceByRename(beside->Path(), file->Path(), file->name);
  if (beside->hasMarkers) file->hasMarkers = true;
}

void C_RenumberFile() {
  RefuseLongEndOfRecord();
  PassFiles pass;
  const PostOutputFilePtr file = pass.Start();
  file->Close();
  const TextAsWritten asWritten;
  const std::string data = ReadWhole(file->Path(), file->name);
  PostFiles().lineBuffer.clear();
  const PostOutputFilePtr temp = pass.MakeWorkingFile("renum.tmp");
  // First sweep: the text goes to the temporary file unchanged while the markers are counted.
  std::map<int32_t, int32_t> markers;
  {
    bool comment = false;
    int32_t letters = 0;
    int32_t index = 0;
    for (const char ch : data) {
      const auto c = static_cast<unsigned char>(ch);
      if (comment) {
        if (c == ')') comment = false;
      } else if (c == '(') {
        comment = true;
      } else if (c < 128 && std::isupper(c)) {
        ++letters;
      } else if (c == kRenumberMarker) {
        markers[index++] = letters + 1;
      }
    }
    temp->Write(data);
    temp->Close();
  }
  const std::string copy = ReadWhole(temp->Path(), temp->name);
  // Second sweep: the new text of the file, written beside it.
  const PostOutputFilePtr beside = pass.MakeBeside(*file);
  PostFiles().lineBuffer.clear();
  bool comment = false, slash = false, slashN = false;
  long letters = 0, labelCount = 0;
  int32_t i = 0;
  ForEachToken(copy, [&](std::string_view token, bool lineEnd) {
    for (const char ch : token) {
      const auto c = static_cast<unsigned char>(ch);
      if (comment) {
        AddByte(ch, false);
        if (c == ')') comment = false;
        continue;
      }
      if (c == '(') {
        comment = true;
        AddByte(ch, false);
        continue;
      }
      if (c < 128 && std::isupper(c)) ++letters;
      if (slash) {
        if (c == 'N') {
          slashN = true;
          labelCount = letters;
        }
        slash = false;
        AddByte(ch, true);
        continue;
      }
      if (slashN) {
        if (c != '0') {
          const auto it = markers.find(i);
          AddDecimal(it == markers.end() ? 0 : it->second);
          ++i;
        }
        slashN = false;
        if (lineEnd) {
          C_EOL(true);
          return;
        }
        AddByte(ch, true);
        continue;
      }
      if (lineEnd) {
        C_EOL(true);
        return;
      }
      if (c != kRenumberMarker) AddByte(ch, true);
      if (c == '/') slash = true;
      else if (c == 'N') AddDecimal(labelCount);
    }
  });
  beside->Close();
  PostFiles().current = file;
  ReplaceByRename(beside->Path(), file->Path(), file->name);
  if (beside->hasMarkers) file->hasMarkers = true;
}

void C_WriteRenumberMarker() {
  const char text[2] = {static_cast<char>(kRenumberMarker), '\0'};
  Add(text, true);
}

void C_RetagSequenceNumbers() {
  RefuseLongEndOfRecord();
  auto& stack = PostFiles();
  const PostOutputFilePtr remembered = stack.current;
  // The pending line belongs to the current file: it is ended there before any file is closed.
  if (remembered) remembered->Close();
  RetagPass p;
  // A copy: the list does not change during the pass, but a failure must not leave it half-walked.
  const std::vector<PostOutputFilePtr> list = stack.files;
  for (const PostOutputFilePtr& file : list) {
    if (!file || file->renumbered || !file->created) continue;
    stack.current = file;
    PassFiles pass;
    file->Close();
    const TextAsWritten asWritten;
    p.data = ReadWhole(file->Path(), file->name);
    const PostOutputFilePtr temp = pass.MakeWorkingFile("retag.tmp");
    RunRetagPass(p, true);
    temp->Close();
    p.data = ReadWhole(temp->Path(), temp->name);
    const PostOutputFilePtr beside = pass.MakeBeside(*file);
    RunRetagPass(p, false);
    beside->Close();
    stack.current = file;
    ReplaceByRename(beside->Path(), file->Path(), file->name);
    if (beside->hasMarkers) file->hasMarkers = true;
    file->renumbered = true;
  }
  stack.current = remembered;
  if (remembered) remembered->Open();
}

void RegisterRewritePassBuiltins() {
  SetCommandBuiltin(73, &C_ResequenceFile);
  SetCommandBuiltin(78, &C_RenumberFile);
  SetCommandBuiltin(98, &C_WriteRenumberMarker);
  SetCommandBuiltin(301, &C_RetagSequenceNumbers);
}
