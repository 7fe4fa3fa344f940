#pragma once
// The stamps every copy to the application clipboard writes before its data, and their tests
// before a paste: the program's version text under "MARSK_APP_VERS" (256 bytes, zero-filled)
// and this running instance's token under "MARSK_APP_INSTANCE" (256 bytes). A paste takes data
// of another version not at all, and data of another instance without what only this instance
// can resolve (attribute sets).
#include <cstddef>

inline constexpr const char* kAppVersionStampFormat = "MARSK_APP_VERS";
inline constexpr const char* kAppInstanceStampFormat = "MARSK_APP_INSTANCE";
inline constexpr size_t kClipboardStampSize = 256;

// Makes this instance's token (process id and start time) once; start-up calls it, and the
// first stamp makes it when start-up has not.
void MakeClipboardInstanceToken();
// The token, zero-terminated in a 256-byte block.
const char* ClipboardInstanceToken();
// Replaces the token (tests stand in for another running instance with it).
void SetClipboardInstanceTokenForTest(const char* token);

// The clipboard must be open for these.
void PutClipboardVersion();  // the version stamp alone (copies that carry no instance data)
void PutClipboardStamp();    // the version stamp and the instance token
// The stamp's text equals the version text (GetVersionText, form 0), compared as zero-terminated
// texts within the 256 bytes; false when there is no stamp.
bool IsClipboardFromThisVersion();
bool IsClipboardFromThisInstance();
