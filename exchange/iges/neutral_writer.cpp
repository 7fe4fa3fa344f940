/*
 * Builds the whole height file in one call: IgesLines formats the records, and PutLine sorts the
 * finished lines into the output and two spools. The globals go out first, then the line entities;
 * after that the directory spool is appended ahead of the parameter spool, and the Terminate line
 * comes last. Failures gather in one flag that leads to a single clean-up.
 */
#include "exchange/iges/neutral_writer.h"

#include <cstring>

#include "exchange/iges/iges_writer.h"
#include "geometry/plane_geom.h"
#include "services/log.h"

namespace {

// The search is case-sensitive: "a.igs" and "a.igs.bak" both give "a", while "A.IGS" stays whole
// and spools to "A.IGS.dir".
std::string BaseOf(const std::string& fileName) {
  const size_t at = fileName.find(".igs");
  return at == std::string::npos ? fileName : fileName.substr(0, at);
}

constexpr size_t kSpoolLineMax = 254;

}  // namespace

ExchangeWriter::ExchangeWriter(std::string fileName) : fileName_(std::move(fileName)), lines_(*this) {}

ExchangeWriter::~ExchangeWriter() { CloseAll(); }

std::string ExchangeWriter::DirSpoolName(const std::string& fileName) { return BaseOf(fileName) + ".dir"; }
std::string ExchangeWriter::DatSpoolName(const std::string& fileName) { return BaseOf(fileName) + ".dat"; }

void ExchangeWriter::CloseAll() {
  for (std::FILE** f : {&main_, &dir_, &dat_}) {
    if (*f) std::fclose(*f);
    *f = nullptr;
  }
}

// Sections other than Directory and Parameter go straight to the output. A file that is not open
// counts as a failed write.
bool ExchangeWriter::PutLine(IgesSection section, const std::string& line) {
  std::FILE* f = section == kIgesDirectory ? dir_ : section == kIgesParameter ? dat_ : main_;
  return f && std::fputs(line.c_str(), f) >= 0 && std::fputc('\n', f) != EOF;
}

void ExchangeWriter::SetGlobals() {
  // lines_ outlives a call, so its state is cleared before each file.
  lines_.Reset();
  lines_.SetDelimiters(",", ";");
  lines_.WriteStartSection();
  lines_.SetSection(kIgesGlobal);
  const bool inch = PartUnitsInches();
  lines_.PutString(",");
  lines_.PutString(";");
  lines_.PutString("");  // product identification
  lines_.PutString("");  // file name
  lines_.PutString("Lumenar");
  lines_.PutString("Exchange 1.0");
  for (int v : {32, 8, 24, 8, 53}) lines_.PutInt(v);
  lines_.PutString("");  // receiver
  lines_.PutReal(1.0);
  lines_.PutInt(inch ? 1 : 2);
  lines_.PutString(inch ? "IN" : "MM");
  lines_.PutInt(1);
  lines_.PutReal(0.0139);
  lines_.PutString("");  // date and time
  lines_.PutReal(0.0001);
  lines_.PutReal(100.0);
  lines_.PutString("");  // author
  lines_.PutString("");  // organisation
  lines_.PutInt(4);
  lines_.PutInt(0);
  lines_.EndRecord();
}

// Closing first flushes the written lines, so that reopening for reading sees them all. The spool
// is taken by reference: the member ends up null and CloseAll cannot close it a second time.
bool ExchangeWriter::CopySpool(std::FILE*& spool, const std::string& path) {
  std::fclose(spool);
  spool = std::fopen(path.c_str(), "r");
  if (!spool) return false;
  char line[kSpoolLineMax + 2];
  bool ok = true;
  while (ok && std::fgets(line, sizeof line, spool)) {
    size_t n = std::strlen(line);
    const bool whole = n > 0 && line[n - 1] == '\n';
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
    // The spools hold the 80-column lines written above: a longer one is not ours.
    if (!whole && !std::feof(spool)) ok = false;
    else if (n > 0) ok = std::fputs(line, main_) >= 0 && std::fputc('\n', main_) != EOF;
  }
  // fgets gives null both at the end and on a read error; only ferror tells a cut spool from a
  // finished one.
  if (std::ferror(spool)) ok = false;
  std::fclose(spool);
  spool = nullptr;
  std::remove(path.c_str());
  return ok;
}

bool ExchangeWriter::WriteHeights(const std::vector<double>& heights) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string dirName = DirSpoolName(fileName_), datName = DatSpoolName(fileName_);
  if (heights.size() < 2) {
    KvLogInfo("\"%s\": %zu heights make no height chain; nothing was written", fileName_.c_str(), heights.size());
    return false;
  }
  // The names of the files this call creates, in case it has to take them back.
  std::vector<std::string> created;
  // A name is recorded only once its file is open, so clean-up leaves alone whatever could not be
  // opened.
  auto open = [&](std::FILE*& f, const std::string& name) {
    f = std::fopen(name.c_str(), "w");
    if (f) created.push_back(name);
    return f != nullptr;
  };
  bool ok = open(main_, fileName_);
  ok = open(dir_, dirName) && ok;
  ok = open(dat_, datName) && ok;
  if (ok) {
    SetGlobals();
    // Each height after the first closes one segment: 0, 5, 12 give L0 from 0 to 5 and L1 from 5
    // to 12.
    for (size_t k = 1; k < heights.size(); ++k) {
      lines_.BeginEntity(110);
      lines_.PutPoint(0, 0, heights[k - 1]);
      lines_.PutPoint(0, 0, heights[k]);
      lines_.PutInt(0);
      lines_.PutInt(0);
      lines_.EndRecord();
      IgesDirFields d;
      d.type = 110;
      lines_.WriteDirEntry(d, "L" + std::to_string(k - 1));
    }
    ok = !lines_.failed();
    ok = CopySpool(dir_, dirName) && ok;
    // The call stands before "&& ok" so that this spool is closed and removed even when the
    // directory copy failed.
    ok = CopySpool(dat_, datName) && ok;
    if (ok) {
      lines_.WriteTerminateSection();
      ok = !lines_.failed();
    }
    if (ok) {
      // Buffered output may fail only at the close, so its result decides too. The pointer is
      // cleared either way, because a stream must not be closed twice.
      ok = std::fclose(main_) == 0;
      main_ = nullptr;
    }
  }
  if (!ok) {
    CloseAll();
    for (const std::string& name : created) std::remove(name.c_str());
    KvLogInfo("\"%s\": the height file could not be written whole; nothing was kept", fileName_.c_str());
  }
  return ok;
}
