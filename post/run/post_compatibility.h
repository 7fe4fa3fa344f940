#pragma once
// The check before an interactive posting run whether its post definition may be used: a
// definition converted from the older format is looked up in the lists of known bad posts (the
// one shipped with the program and the user's own acceptances), and a lathe whose first work
// piece has a rotary zero angle other than 0 is refused, since the older posts cannot place it.
//
// The shipped list, "KnownBadPosts.txt" in the program's resource folder, is text: one post
// per line, the post's file name (no folder; compared without regard to ASCII case), then
// blanks or tabs, then its acceptance value (0 acceptable, 1 to be reviewed, 2 incompatible).
// Blank lines and lines starting with '#' are skipped; a line without a value is skipped.
// The user's acceptances are "Accepted.txt" in the "PostCompatibility" folder beside the user
// folder: one accepted file name per line. An accepted post of value 1 answers 0; an accepted
// post never changes value 2.
#include <cstdint>
#include <string>
#include <vector>

enum PostAcceptability : int32_t { kPostAcceptable = 0, kPostNeedsReview = 1, kPostIncompatible = 2 };

class BadPostChecker {
 public:
  std::string BaseBlackList;     // path of the shipped list
  std::string UserBlacklistDir;  // the user's folder, created by the caller
  // The value of a post file name; names not listed are acceptable.
  int32_t GetPostAcceptability(const std::string& postFileName) const;
  // Records the user's acceptance; false when it could not be written.
  bool AcceptPost(const std::string& postFileName) const;
};

// The warning forms; headless they take the answers queued for the message boxes.
struct GenericPSTWarningDlog {
  std::string MoreInfoAction;  // the compatibility document
  bool PostWasAccepted = false;
  void ShowDialog(const std::string& postFileName);
};
struct IncompatiblePostDlog {
  std::string MoreInfoAction;
  bool IgnoreError = false;
  void ShowDialog(const std::string& postFileName);
};

// The user's list folder is made when missing; the update fetches nothing (no network) and only
// makes sure the folder is there.
struct BadPostListUpdater {
  static void Update(const std::string& userListFolder, const std::string& versionText);
  static void Shutdown();
};

bool PostCanBeUsed();
bool IsBadLegacyPostConfiguration();  // shows the warning when true
bool IsLegacyLatheZeroConfiguration();
// The steps of a converted definition: the lists, the forms and their answers.
bool ConvertedPostCanBeUsed(const std::string& postFileName);
std::string GetBaseBlackList();
std::string GetPostCompatDoc();
std::string GetBadPostUserFolder();  // ends in "/"; created when missing
void StartBadPostUpdate();
void ShutdownBadPostUpdate();
