/*
 * Stamps the private clipboard with two fixed 256-byte blocks, the program's version text and a
 * token for this running process, and tests them when a paste asks. The Put functions write the
 * stamps; the Is functions read one back and compare it, as text, with this program's own value.
 * The token sits in one static buffer, is made on first need and then stays, so copy and test see
 * the same text.
 */
#include "services/clipboard_stamp.h"

#include "platform/clipboard.h"
#include "services/version.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

static_assert(kClipboardStampSize == kVersionTextSize);

namespace {

char gToken[kClipboardStampSize] = {};

void VersionBlock(char (&out)[kClipboardStampSize]) {
  std::memset(out, 0, sizeof out);
  GetVersionText(out, 0, sizeof out);
}

// Reads a 256-byte stamp; a shorter block is taken as far as it goes, the rest zero.
bool ReadStamp(const char* format, char (&out)[kClipboardStampSize + 1]) {
  std::memset(out, 0, sizeof out);
  if (!IsClipboardFormatAvailable(RegisterClipboardFormat(format))) return false;
  GetPrivateClipboard(out, format, kClipboardStampSize);
  return true;  // out[256] stays 0: an unterminated stamp still compares as a text
}

}  // namespace

void MakeClipboardInstanceToken() {
  if (gToken[0]) return;
  // The clock reading sets apart two processes that were given the same id at different times.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::snprintf(gToken, sizeof gToken, "pid %ld started %lld.%09ld", long(getpid()),
                static_cast<long long>(now.tv_sec), long(now.tv_nsec));
}

const char* ClipboardInstanceToken() {
  MakeClipboardInstanceToken();
  return gToken;
}

// The whole buffer is cleared because PutClipboardStamp copies all 256 bytes, not just the text.
// Null leaves the token empty, so the next ClipboardInstanceToken call makes a real one.
void SetClipboardInstanceTokenForTest(const char* token) {
  std::memset(gToken, 0, sizeof gToken);
  if (token) std::snprintf(gToken, sizeof gToken, "%s", token);
}

void PutClipboardVersion() {
  char version[kClipboardStampSize];
  VersionBlock(version);
  PutPrivateClipboard(version, kAppVersionStampFormat, sizeof version);
}

void PutClipboardStamp() {
  PutClipboardVersion();
  char token[kClipboardStampSize] = {};
  std::memcpy(token, ClipboardInstanceToken(), sizeof token);
  PutPrivateClipboard(token, kAppInstanceStampFormat, sizeof token);
}

bool IsClipboardFromThisVersion() {
  char stamp[kClipboardStampSize + 1];
  if (!ReadStamp(kAppVersionStampFormat, stamp)) return false;
  char version[kClipboardStampSize];
  VersionBlock(version);
  return std::strcmp(stamp, version) == 0;
}

bool IsClipboardFromThisInstance() {
  char stamp[kClipboardStampSize + 1];
  if (!ReadStamp(kAppInstanceStampFormat, stamp)) return false;
  return std::strcmp(stamp, ClipboardInstanceToken()) == 0;
}
