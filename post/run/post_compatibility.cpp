#include "post/run/post_compatibility.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <unistd.h>

#include "geometry/machine_def_seam.h"
#include "machine/workpieces/wp_table.h"
#include "platform/os.h"
#include "post/definition/post_loader.h"
#include "post/definition/posting_model.h"
#include "post/run/post_run_services.h"
#include "post/run/run_settings.h"
#include "services/folders.h"
#include "services/log.h"
#include "services/version.h"

namespace {

constexpr const char* kAcceptedFile = "Accepted.txt";

std::string FolderOfCode(int32_t code) {
  char buf[260];
  return qv_GetFolderPath(code, buf, sizeof buf) == 0 ? std::string(buf) : std::string();
}

// One separator between the parts.
std::string Join(std::string folder, const std::string& name) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + name;
}

std::string Trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

bool UserAccepted(const std::string& folder, const std::string& name) {
  std::ifstream in(Join(folder, kAcceptedFile));
  std::string line;
  while (std::getline(in, line))
    if (SameName(Trimmed(line), name)) return true;
  return false;
}

}  // namespace

int32_t BadPostChecker::GetPostAcceptability(const std::string& postFileName) const {
  std::ifstream in(BaseBlackList);
  std::string line;
  int32_t value = kPostAcceptable;
  while (std::getline(in, line)) {
    const std::string t = Trimmed(line);
    if (t.empty() || t[0] == '#') continue;
    const size_t gap = t.find_last_of(" \t");
    if (gap == std::string::npos) continue;
    char* end = nullptr;
    const std::string number = t.substr(gap + 1);
    const long v = std::strtol(number.c_str(), &end, 10);
    if (!end || *end != '\0' || number.empty()) continue;
    if (SameName(Trimmed(t.substr(0, gap)), postFileName)) {
      value = int32_t(v);
      break;
    }
  }
  if (value == kPostNeedsReview && !UserBlacklistDir.empty() && UserAccepted(UserBlacklistDir, postFileName))
    return kPostAcceptable;
  return value;
}

bool BadPostChecker::AcceptPost(const std::string& postFileName) const {
  if (UserBlacklistDir.empty() || postFileName.empty()) return false;
  if (UserAccepted(UserBlacklistDir, postFileName)) return true;
  // The old list stays whole until the new one is complete.
  const std::string path = Join(UserBlacklistDir, kAcceptedFile);
  const std::string temp = path + ".tmp" + std::to_string(getpid());
  {
    std::string old;
    {
      std::ifstream in(path, std::ios::binary);
      std::stringstream text;
      if (in) text << in.rdbuf();
      old = text.str();
    }
    if (!old.empty() && old.back() != '\n') old += '\n';
    std::ofstream out(temp, std::ios::trunc | std::ios::binary);
    if (!out) return false;
    out << old << postFileName << "\n";
    out.flush();
    if (!out) {
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

void GenericPSTWarningDlog::ShowDialog(const std::string& postFileName) {
  const std::string text = "The post processor \"" + postFileName +
                           "\" was converted from an older format and is known to need review before its "
                           "programs are used. Post with it anyway?\nMore information: " + MoreInfoAction;
  PostWasAccepted = OSKMessageBox(nullptr, text.c_str(), "Post Processor Compatibility", kMBYesNo) == kIDYES;
}

void IncompatiblePostDlog::ShowDialog(const std::string& postFileName) {
  const std::string text = "The post processor \"" + postFileName +
                           "\" was converted from an older format and is known to produce wrong programs. "
                           "Ignore this and post anyway?\nMore information: " + MoreInfoAction;
  IgnoreError = OSKMessageBox(nullptr, text.c_str(), "Incompatible Post Processor", kMBYesNo) == kIDYES;
}

void BadPostListUpdater::Update(const std::string& userListFolder, const std::string&) {
  std::error_code ec;
  if (!userListFolder.empty()) std::filesystem::create_directories(userListFolder, ec);
}
void BadPostListUpdater::Shutdown() {}

std::string GetBaseBlackList() { return Join(FolderOfCode(22), "KnownBadPosts.txt"); }
std::string GetPostCompatDoc() { return Join(FolderOfCode(22), "2015PostCompatibility.html"); }

std::string GetBadPostUserFolder() {
  std::string user = FolderOfCode(7);
  while (!user.empty() && user.back() == '/') user.pop_back();
  const size_t slash = user.rfind('/');
  const std::string parent = slash == std::string::npos ? std::string() : user.substr(0, slash + 1);
  const std::string folder = parent + "PostCompatibility/";
  // A folder that cannot be made raises filesystem_error to the run's error guard.
  std::filesystem::create_directories(folder);
  return folder;
}

void StartBadPostUpdate() { BadPostListUpdater::Update(GetBadPostUserFolder(), KvProductVersion()); }
void ShutdownBadPostUpdate() { BadPostListUpdater::Shutdown(); }

bool IsLegacyLatheZeroConfiguration() { return IsLatheWP(1) && GetWPRotZeroAngle(1, 1) != 0.0; }

bool IsBadLegacyPostConfiguration() {
  if (!IsLegacyLatheZeroConfiguration()) return false;
  OSKMessageBox(nullptr,
                "The first work piece of this lathe has a rotary zero angle other than 0. Post processors "
                "converted from the older format cannot place it; the program is not posted.",
                "Post Processor Compatibility", kMBOk);
  return true;
}

bool ConvertedPostCanBeUsed(const std::string& postFileName) {
  BadPostChecker checker;
  checker.BaseBlackList = GetBaseBlackList();
  checker.UserBlacklistDir = GetBadPostUserFolder();
  switch (checker.GetPostAcceptability(postFileName)) {
    case kPostAcceptable:
      return true;
    case kPostNeedsReview: {
      GenericPSTWarningDlog form;
      form.MoreInfoAction = GetPostCompatDoc();
      form.ShowDialog(postFileName);
      if (form.PostWasAccepted) checker.AcceptPost(postFileName);
      return true;
    }
    case kPostIncompatible: {
      IncompatiblePostDlog form;
      form.MoreInfoAction = GetPostCompatDoc();
      form.ShowDialog(postFileName);
      return form.IgnoreError;
    }
    default:
      return true;
  }
}

bool PostCanBeUsed() {
  if (IsBadLegacyPostConfiguration()) return false;
  const std::string folder = PostDirName();
  const std::string name = PostFileName();
  post_file_name = name;
  std::shared_ptr<Korvanex::Posting::PostProcessor> model;
  try {
    model = ReadManagedPost(Join(folder, name));
  } catch (...) {
    // The run's load reads the definition again and reports what is wrong with it.
    return true;
  }
  if (!model || !model->wasPSTUPgrade) return true;
  return ConvertedPostCanBeUsed(name);
}
