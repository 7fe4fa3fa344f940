// The resource text compiler's modes: the command line, the output resource file and the loop
// over the "*.r" files of a folder. The reading of one text is in res_compiler_text.cpp.
#include "services/res_compiler.h"

#include "platform/files.h"
#include "platform/memory.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/res_access.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kCreateFailed = "There was a problem creating the resource file.";
constexpr const char* kTerminated = "Rezing of resources terminated";
constexpr const char* kNotFound = "The res file could not be found!";

void Alert(const std::string& text) { OK_Alert(text.c_str()); }

// Writes each record into the open output file and onto the disk at once, so that a later
// failure keeps everything added before it.
class RezFileSink : public RezSink {
 public:
  explicit RezFileSink(int16_t refNum) : ref_(refNum) {}

  void OnRezHeader() override { SpinCursor(5); }

  OSErr AddRezRecord(ResType type, int16_t id, const std::vector<uint8_t>& data,
                     bool replace) override {
    if (replace) {
      OSErr err = DeleteResFromFile(ref_, type, id, true);
      if (err != noErr && err != resNotFound) return err;
    }
    Handle h = NewHandle(Size(data.size()));
    if (!h) return memFullErr;
    if (!data.empty()) std::memcpy(*h, data.data(), data.size());
    UseResFile(ref_);
    addresource(h, type, id, "");
    OSErr err = ResError();
    if (err != noErr) {
      DisposeHandle(h);
      return err;
    }
    UpdateResFile(ref_);
    return ResError();
  }

 private:
  int16_t ref_;
};

bool ReadWholeFile(const std::string& path, std::string* text) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  text->clear();
  char buf[8192];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text->append(buf, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// Blank- or tab-separated words; double quotes keep a word whole and are removed.
std::vector<std::string> SplitCommandLine(const char* line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (const char* p = line; p && *p; ++p) {
    char c = *p;
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word.push_back(c);
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

bool EqualNoCase(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
    if (x != y) return false;
  }
  return true;
}

}  // namespace

OSErr RezCompileFolder(const char* folder, const char* outputPath, bool dbcs) {
  std::string dir = folder && *folder ? folder : "./";
  if (dir.back() != '/') dir += '/';
  std::string out = outputPath ? outputPath : "";
  // The resource layer resolves relative names against its current volume; give it a full path.
  std::error_code ec;
  std::string outFull = out.empty() ? std::string() : std::filesystem::absolute(out, ec).string();
  if (ec) outFull.clear();

  // A source folder that is not there would otherwise read as an empty one.
  if (!std::filesystem::is_directory(dir, ec)) {
    Alert(kNotFound);
    return fnfErr;
  }

  int16_t savedRes = CurResFile();
  int16_t ref = -1;
  if (!outFull.empty() && outFull.size() < kZmkPathMax && outFull.back() != '/') {
    ref = openresfile(outFull.c_str(), fsRdWrPerm);
    if (ref < 0) {
      createresfile(outFull.c_str());
      ref = openresfile(outFull.c_str(), fsRdWrPerm);
    }
  }
  if (ref < 0) {
    Alert(std::string(kCreateFailed) + kTerminated);
    return ResError() != noErr ? ResError() : OSErr(ioErr);
  }
  UseResFile(ref);

  // Every "*.r" file of the folder, in name order so that each run adds in the same order.
  std::vector<std::string> names;
  OSKFindData fd{};
  if (OSKFindHandle h = OSKFindFirstFile((dir + "*.r").c_str(), &fd)) {
    do {
      if (!fd.isDirectory) names.emplace_back(fd.name);
    } while (OSKFindNextFile(h, &fd));
    OSKFindClose(h);
  }
  std::sort(names.begin(), names.end());

  OSErr result = noErr;
  int32_t count = 0;
  for (const std::string& name : names) {
    std::string path = dir + name;
    if (std::filesystem::equivalent(path, outFull, ec)) continue;  // an output named "*.r"
    std::string text;
    if (!ReadWholeFile(path, &text)) {
      Alert(kNotFound);
      result = fnfErr;
      break;
    }
    RezFileSink sink(ref);
    RezTextOutcome o = RezCompileText(text, name, dbcs, sink, dir);
    count += o.count;
    if (o.err != noErr) {
      for (const std::string& a : o.alerts) Alert(a);
      result = o.err;
      break;
    }
  }
  // Written before the outcome is told, so that success is never shown for a failed write.
  UpdateResFile(ref);
  if (result == noErr && ResError() != noErr) {
    result = ResError();
    Alert(std::string(kCreateFailed) + kTerminated);
  }
  if (result == noErr)
    Alert("Compilation of " + std::to_string(count) + " resources into " + out + " is complete.");
  CloseResFile(ref);
  if (savedRes > 0 && savedRes != ref) UseResFile(savedRes);
  return result;
}

OSErr RezCompileFile(const char* folder, const char* fileName) {
  std::string dir = folder ? folder : "";
  return RezCompileFolder(dir.c_str(), (dir + (fileName ? fileName : "")).c_str(), false);
}

OSErr RezCompileFileJ(const char* folder, const char* fileName) {
  std::string dir = folder ? folder : "";
  return RezCompileFolder(dir.c_str(), (dir + (fileName ? fileName : "")).c_str(), true);
}

RezRun RunRezFromCommandLine() {
  std::vector<std::string> words = SplitCommandLine(OSKGetCommandLine());
  if (words.empty()) return RezRun::kNotRequested;
  bool dbcs;
  if (EqualNoCase(words[0], "-r"))
    dbcs = false;
  else if (EqualNoCase(words[0], "-rj"))
    dbcs = true;
  else
    return RezRun::kNotRequested;

  // "<folder>/<file>": the folder runs up to and including the last '/'.
  std::string arg = words.size() > 1 ? words[1] : std::string();
  size_t slash = arg.rfind('/');
  std::string folder = slash == std::string::npos ? std::string("./") : arg.substr(0, slash + 1);
  std::string output = words.size() > 2 ? words[2] : folder + arg.substr(slash + 1);
  OSErr err = RezCompileFolder(folder.c_str(), output.c_str(), dbcs);
  return err == noErr ? RezRun::kSucceeded : RezRun::kFailed;
}
