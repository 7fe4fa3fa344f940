#include "post/output/post_output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>

#include "post/builtins/builtin_dispatch.h"
#include "post/definition/post_tables.h"
#include "post/engine/few_bytes.h"
#include "post/engine/first_use.h"
#include "post/engine/format_output.h"
#include "post/flow/debug_names.h"
#include "post/interp/destinations.h"
#include "post/run/post_exception.h"
#include "post/run/posting_run.h"
#include "post/run/program_setup.h"
#include "services/alerts.h"
#include "services/folders.h"

using namespace Korvanex::PostEngine;

namespace {

constexpr size_t kCopyBlock = 1024;
constexpr size_t kByCharacter = 24;
constexpr size_t kMarker8Zeros = 120;

// The two marker bytes a line may hold.
constexpr bool IsMarkerByte(char c) { return c == '\x08' || c == '\x0B'; }

// Whether any of the n bytes at s is a marker (8 or 11), eight bytes at a time: each word is
// xor-ed with the marker in every byte, and a zero byte of the result is told exactly by the
// borrow test. Short texts are read as two overlapping words of four, and the last word of a
// longer one overlaps the one before it: no byte outside the text is read.
uint64_t MarkerBytes(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  const uint64_t a = w ^ (kOnes * 0x08), b = w ^ (kOnes * 0x0B);
  return (((a - kOnes) & ~a) | ((b - kOnes) & ~b)) & kHighs;
}

// Copies n <= kByCharacter bytes from s to d (apart) and tells whether one is a marker: the
// words of the marker search are the ones stored, read as it reads them (eight bytes at a time,
// the last word overlapping the one before; two overlapping words of four below eight; the
// first, middle and last byte below four), so no byte outside either text is touched.
bool CopyShortTellingMarker(char* d, const char* s, size_t n) {
  static_assert(kByCharacter <= 24);
  if (n >= 8) {
    uint64_t a, b, c;
    std::memcpy(&a, s, 8);
    std::memcpy(&c, s + n - 8, 8);
    uint64_t found = MarkerBytes(a) | MarkerBytes(c);
    if (n > 16) {
      std::memcpy(&b, s + 8, 8);
      found |= MarkerBytes(b);
      std::memcpy(d + 8, &b, 8);
    }
    std::memcpy(d, &a, 8);
    std::memcpy(d + n - 8, &c, 8);
    return found != 0;
  }
  if (n >= 4) {
    uint32_t lo, hi;
    std::memcpy(&lo, s, 4);
    std::memcpy(&hi, s + n - 4, 4);
    std::memcpy(d, &lo, 4);
    std::memcpy(d + n - 4, &hi, 4);
    return MarkerBytes(lo | uint64_t(hi) << 32) != 0;
  }
  if (n == 0) return false;
  const char first = s[0], middle = s[n / 2], last = s[n - 1];
  d[0] = first;
  d[n / 2] = middle;
  d[n - 1] = last;
  return IsMarkerByte(first) || IsMarkerByte(middle) || IsMarkerByte(last);
}

}  // namespace

bool HoldsMarker(const char* s, size_t n) {
  if (n >= 8) {
    uint64_t w;
    for (size_t i = 0; i + 8 <= n; i += 8) {
      std::memcpy(&w, s + i, 8);
      if (MarkerBytes(w)) return true;
    }
    std::memcpy(&w, s + n - 8, 8);
    return MarkerBytes(w) != 0;
  }
  if (n >= 4) {
    uint32_t lo, hi;
    std::memcpy(&lo, s, 4);
    std::memcpy(&hi, s + n - 4, 4);
    return MarkerBytes(lo | uint64_t(hi) << 32) != 0;
  }
  for (size_t i = 0; i < n; ++i)
    if (IsMarkerByte(s[i])) return true;
  return false;
}

namespace {

// A delete that finds no file succeeds; any other failure is a post error.
void DeleteIfThere(const std::string& path, const std::string& name) {
  if (std::remove(path.c_str()) == 0 || errno == ENOENT) return;
  ThrowPostException("Unable to delete output file " + name);
}

std::string TempFolder() {
  char buf[1024] = {};
  if (qv_GetFolderPath(8, buf, sizeof buf) != 0) ThrowPostException("Unable to create output file in the temporary folder");
  std::string folder = buf;
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

void LogFailure(const std::string& name, const std::string& what) {
  const std::string text = "Output file " + name + ": " + what;
  OK_Alert(text.c_str());
}

}  // namespace

// ---- One file ----

PostOutputFile::PostOutputFile(std::string dir, std::string fileName) : directory(std::move(dir)), name(std::move(fileName)) {}

PostOutputFile::~PostOutputFile() {
  try {
    Finalise();
  } catch (const CPostException& e) {
    LogFailure(name, e.message);
  } catch (const std::exception& e) {
    LogFailure(name, e.what());
  } catch (...) {
    LogFailure(name, "unknown error");
  }
  if (file) std::fclose(file);
}

void PostOutputFile::Finalise() {
  Close();
  if (discard) {
    Remove();
    return;
  }
  if (!hasMarkers) return;
  // Markers become zeros: the new text goes to a temporary beside the file, which then
  // replaces it with one rename.
  const std::string path = Path();
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) ThrowPostException("Unable to read output file " + name);
  const std::string work = path + ".kvtmp";
  FILE* out = std::fopen(work.c_str(), "wb");
  if (!out) {
    std::fclose(in);
    ThrowPostException("Unable to write output file " + name);
  }
  static const char zeros[kMarker8Zeros] = {};
  bool ok = true;
  int c;
  while (ok && (c = std::fgetc(in)) != EOF) {
    if (c == 8) ok = std::fwrite(zeros, 1, kMarker8Zeros, out) == kMarker8Zeros;
    else if (c == 11) ok = std::fputc(0, out) != EOF;
    else ok = std::fputc(c, out) != EOF;
  }
  ok = ok && !std::ferror(in);
  std::fclose(in);
  ok = (std::fclose(out) == 0) && ok;
  if (!ok || std::rename(work.c_str(), path.c_str()) != 0) {
    std::remove(work.c_str());
    ThrowPostException("Unable to write output file " + name);
  }
  hasMarkers = false;
}

void PostOutputFile::Open() {
  if (isOpen) return;
  isOpen = true;
  file = std::fopen(Path().c_str(), "a+b");
  if (!file) ThrowPostException("Unable to create output file" + name);
  created = true;
}

void PostOutputFile::Close() {
  if (!isOpen) return;
  if (!PostFiles().lineBuffer.empty()) C_EOL(false);
  isOpen = false;
  if (file) {
    const bool failed = std::fclose(file) != 0;
    file = nullptr;
    if (failed) ThrowPostException("Unable to write output file " + name);
  }
}

namespace {

// Whether the stream's buffer has room for n more bytes.
bool HasRoom(const FILE* file, size_t n) { return static_cast<size_t>(file->_IO_write_end - file->_IO_write_ptr) >= n; }

// A short line into the stream's buffer, which has room for it, as the characters one by one
// would go (each stored at the write position, which moves on); whether it holds a marker.
bool PutShortInPlace(FILE* file, const std::string& text) {
  const bool marked = CopyShortTellingMarker(file->_IO_write_ptr, text.data(), text.size());
  file->_IO_write_ptr += text.size();
  return marked;
}

// What every write leaves on the file besides its bytes.
void NoteWritten(PostOutputFile& f, bool marked) {
  f.renumbered = false;
  if (marked) f.hasMarkers = true;
}

// The whole of a write (see below), out of line: the usual one, a short line with room for it in
// the stream's buffer of an open file, sets up no frame for this.
[[gnu::noinline]] void WriteThroughStream(PostOutputFile& f, const std::string& text) {
  if (!f.isOpen) f.Open();
  FILE* const file = f.file;
  if (!file) ThrowPostException("Unable to write output file " + f.name);
  // The run's own thread is the only one that writes its files: the stream's lock is not taken.
  // A short line (most are a word or two) goes straight into the stream's buffer, which costs
  // less than the block write's own work. A short line is looked at for markers always; a longer
  // one only while no marker was written.
  bool marked = false;
  if (text.size() <= kByCharacter) {
    const size_t n = text.size();
    // Where the stream's buffer has room for the whole line, it goes in in place; elsewhere each
    // character goes through the stream, which makes room.
    if (HasRoom(file, n)) {
      marked = PutShortInPlace(file, text);
    } else {
      marked = HoldsMarker(text.data(), n);
      for (const char c : text)
        if (putc_unlocked(static_cast<unsigned char>(c), file) == EOF)
          ThrowPostException("Unable to write output file " + f.name);
    }
  } else if (fwrite_unlocked(text.data(), 1, text.size(), file) != text.size()) {
    ThrowPostException("Unable to write output file " + f.name);
  } else if (!f.hasMarkers) {
    marked = HoldsMarker(text.data(), text.size());
  }
  NoteWritten(f, marked);
}

}  // namespace

void PostOutputFile::Write(const std::string& text) {
  // An open file with a stream, a short line and room for it: the steps the whole write takes
  // for it, in place.
  if (isOpen && file && text.size() <= kByCharacter && HasRoom(file, text.size())) {
    NoteWritten(*this, PutShortInPlace(file, text));
    return;
  }
  WriteThroughStream(*this, text);
}

void PostOutputFile::Append(PostOutputFile& source) {
  Open();
  source.Close();
  FILE* in = std::fopen(source.Path().c_str(), "rb");
  if (!in || !file) {
    if (in) std::fclose(in);
    ThrowPostException("Unable to copy output file " + source.name);
  }
  char block[kCopyBlock];
  bool ok = true;
  for (;;) {
    const size_t n = std::fread(block, 1, kCopyBlock, in);
    if (n > 0 && std::fwrite(block, 1, n, file) != n) ok = false;
    if (n < kCopyBlock || !ok) break;
  }
  ok = ok && !std::ferror(in);
  std::fclose(in);
  if (!ok) ThrowPostException("Unable to copy output file " + source.name);
  if (source.hasMarkers) hasMarkers = true;
  renumbered = false;
}

void PostOutputFile::CopyTo(const std::string& path) {
  Close();
  std::error_code ec;
  std::filesystem::copy_file(Path(), path, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) ThrowPostException("Unable to copy output file " + name);
  discard = true;
}

void PostOutputFile::Remove() {
  Close();
  if (!name.empty()) DeleteIfThere(Path(), name);
  created = false;
}

void PostOutputFile::Flush() {
  if (isOpen && file && std::fflush(file) != 0) ThrowPostException("Unable to write output file " + name);
}

// ---- The stack ----

void PostOutputFileStack::Init(const std::string& folder, const std::string& name) {
  directory = folder;
  mainName = name;
  kept_.clear();
  emitted_ = 0;
  lineBuffer.clear();
  capture = false;
  capturedLine.clear();
  outputLineCount = 0;
  blockNumbers.clear();
  subprogramFiles.clear();
  NextSubprogramKeys() = SubprogramFileKeys{};
}

void PostOutputFileStack::NewMain(const std::string& name) {
  if (current) current->Close();
  current.reset();
  const std::string dir = directory + "/";
  PostOutputFilePtr f = Find(dir + name, files);
  if (!f) {
    DeleteIfThere(dir + name, name);
    f = std::make_shared<PostOutputFile>(dir, name);
    files.push_back(f);
  }
  current = f;
  base = f;
  f->Open();
  currentName = f->name;
}

void PostOutputFileStack::NewSub() {
  const bool named = !capturedLine.empty();
  std::string dir, name;
  if (named) {
    dir = directory + "/";
    name = capturedLine;
  } else {
    dir = TempFolder();
    name = PostDebugNames::TempOutputName(static_cast<int32_t>(tempSubs.size() + 1));
  }
  if (current) current->Close();
  current.reset();
  auto& list = named ? namedSubs : tempSubs;
  PostOutputFilePtr f = Find(dir + name, list);
  if (!f) {
    // A temporary file left by an earlier run of the program would be appended to as well.
    DeleteIfThere(dir + name, name);
    f = std::make_shared<PostOutputFile>(dir, name);
    list.push_back(f);
    f->subKeys = NextSubprogramKeys();
    f->subKeys.openingIndex = static_cast<int32_t>(subprogramFiles.size());
    subprogramFiles.push_back(f);
  }
  current = f;
  f->discard = !named;
  f->subIndex = static_cast<int32_t>(tempSubs.size());
  subStack.push_back(f);
  blockNumbers[subStack.size()] = PostRun().startingSequenceNumber;
  f->Open();
}

void PostOutputFileStack::Pop() {
  if (subStack.empty()) return;
  if (current) current->Close();
  current.reset();
  subStack.pop_back();
  current = subStack.empty() ? base : subStack.back();
  if (current) current->Open();
}

void PostOutputFileStack::PopAll() {
  while (!subStack.empty()) Pop();
}

void PostOutputFileStack::MergeSubs() {
  PopAll();
  if (current) {
    const auto& def = PostFormPtr();
    const bool subsFirst = def && def->formInfo.sub.subsFirst;
    const size_t n = tempSubs.size();
    if (subsFirst) {
      for (size_t i = 1; i < n; ++i) current->Append(*tempSubs[i]);
      if (n > 0) current->Append(*tempSubs[0]);
    } else {
      for (size_t i = 0; i < n; ++i) current->Append(*tempSubs[i]);
    }
  }
  tempSubs.clear();
  namedSubs.clear();
  subprogramFiles.clear();
}

void PostOutputFileStack::Select(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= files.size()) return;
  current = files[static_cast<size_t>(index)];
  current->Open();
  currentName = current->name;
  base = current;
}

void PostOutputFileStack::SaveSubAsFile(const PostOutputFilePtr& file) {
  if (!file) return;
  file->CopyTo(directory + "/" + SiblingName("-" + std::to_string(file->subIndex)));
}

std::string PostOutputFileStack::SiblingName(const std::string& suffix) const {
  const size_t dot = mainName.find_last_of('.');
  if (dot == std::string::npos) return mainName + suffix;
  return mainName.substr(0, dot) + suffix + mainName.substr(dot);
}

PostOutputFilePtr PostOutputFileStack::Find(const std::string& path, const std::vector<PostOutputFilePtr>& list) {
  for (const auto& f : list)
    if (f && f->Path() == path) return f;
  return nullptr;
}

void PostOutputFileStack::CloseCurrent() {
  if (current) current->Close();
}

void PostOutputFileStack::OpenCurrent() {
  if (current) current->Open();
}

void PostOutputFileStack::CloseAll() {
  for (const auto& f : files) f->Close();
  PopAll();
  namedSubs.clear();
  tempSubs.clear();
  subprogramFiles.clear();
}

void PostOutputFileStack::Cleanup() {
  // The run's error guard has gone: a failure is reported, not raised.
  try {
    CloseAll();
  } catch (const CPostException& e) {
    OK_Alert(e.message.c_str());
  }
  subStack.clear();
  namedSubs.clear();
  tempSubs.clear();
  subprogramFiles.clear();
  current.reset();
  base.reset();
  files.clear();
  mainName.clear();
  currentName.clear();
}

void PostOutputFileStack::Emit(const std::string& line) {
  if (kept_.empty()) MakeRing();
  KeptLine& kept = kept_[emitted_ % kKeptLines];
  const size_t n = line.size();
  kept.size = n;
  if (n <= kShortLine) CopyFewBytes(kept.text, line.data(), n);
  else KeepLong(kept, line);
  ++emitted_;
}

void PostOutputFileStack::MakeRing() { kept_.resize(kKeptLines); }
void PostOutputFileStack::KeepLong(KeptLine& kept, const std::string& line) { kept.longText.assign(line); }

std::vector<std::string> PostOutputFileStack::Lines() const {
  const uint64_t count = std::min<uint64_t>(emitted_, kKeptLines);
  std::vector<std::string> out;
  out.reserve(count);
  for (uint64_t k = emitted_ - count; k < emitted_; ++k) {
    const KeptLine& kept = kept_[k % kKeptLines];
    if (kept.size <= kShortLine) out.emplace_back(kept.text, kept.size);
    else out.push_back(kept.longText);
  }
  return out;
}

SubprogramFileKeys& NextSubprogramKeys() {
  static SubprogramFileKeys keys;
  return keys;
}

PostOutputFileStack& PostFiles() { return MadeOnFirstUse<PostOutputFileStack>(); }

bool OpenNcTape() { return true; }
void CloseNcTape() { PostFiles().CloseCurrent(); }
bool NcTapeIsOpen() { return PostFiles().IsOpen(); }

void ClosePost(bool keepRunning) {
  PostFiles().CloseAll();
  if (!keepRunning) bPostDone = true;
}

// ---- Line writer ----

void Add(const char* text, bool verbatim) {
  if (!text) return;
  // A pending string destination captures the text; none of it reaches the NC output.
  if (IsStringDestinationPending()) {
    DeliverString(text);
    return;
  }
  std::string& line = PostFiles().lineBuffer;
  if (verbatim || !PostRun().controlFilter) {
    // Most texts are a letter, a number or the end of a block: by the character they go in
    // without the length count and the copy call of a run.
    const char* p = text;
    for (const char* const e = text + 8; p != e && *p; ++p) line.push_back(*p);
    if (*p) line += p;
    return;
  }
  for (const char* p = text; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    line.push_back(c == 9 || (c >= 32 && c <= 126) ? *p : ' ');
  }
}

void Add(const std::string& text, bool verbatim) { Add(text.c_str(), verbatim); }

void EmitLine() {
  auto& files = PostFiles();
  // The finished line is read where it stands: nothing below changes the line buffer.
  const std::string& line = files.lineBuffer;
  if (files.capture) {
    files.capturedLine = line;
  } else {
    if (!files.current) ThrowPostException("No output file is open");
    files.current->Write(line);
    AddPostDialogOutputLine(line);
    ++files.outputLineCount;
    iPostDebugOutputLineNum = files.outputLineCount;
    files.Emit(line);
  }
  // The line becomes the last one emitted by a swap, and what the buffer takes back is emptied:
  // the same text as a copy leaves. Both strings are given room on the heap first (once), so
  // the swap trades their storage and copies no byte.
  constexpr size_t kLineRoom = 32;
  if (szPostDebugOutputLine.capacity() < kLineRoom) szPostDebugOutputLine.reserve(kLineRoom);
  if (files.lineBuffer.capacity() < kLineRoom) files.lineBuffer.reserve(kLineRoom);
  szPostDebugOutputLine.swap(files.lineBuffer);
  files.lineBuffer.clear();
}

void EmitLine(const std::string& line) {
  PostFiles().lineBuffer = line;
  EmitLine();
}

void AddTextLines(const std::string& text, bool verbatim) {
  size_t start = 0;
  while (start < text.size()) {
    const size_t cr = text.find('\r', start);
    if (cr == std::string::npos) {
      Add(text.substr(start), verbatim);
      return;
    }
    // Longer pieces are passed whole as well: cutting them would change the program.
    if (cr > start) {
      Add(text.substr(start, cr - start), verbatim);
      C_EOL(true);
    }
    start = cr + 1;
  }
}

void AddCommand(const Command& command) { AddCommand(command, command.number); }

void AddCommand(const Command& command, int32_t number) {
  if (command.letter.empty()) return;
  Add(command.letter, true);
  if (command.useNumber) Add(FormatInt(number, *FormatByName(command.letter)).c_str(), true);
}

