#pragma once
// Functions that plug-ins (or the program itself) register for the post language to call by
// name, in five maps: boolean functions, command functions, custom commands, number functions
// and string functions. A name is kept and looked up in upper case, 255 characters at most: a
// longer name is refused as a null one is, and a look-up of it finds nothing. Each map holds one
// function per name; a registration with overwrite off leaves an existing name alone (false).
#include <cstdint>
#include <string>

// Every form receives the text of the record that named it.
using PostBooleanFunction = bool (*)(const char* text);
using PostCommandFunction = int32_t (*)(const char* text);
using CustomPostCommand = int32_t (*)(const char* text);
using PostNumberCallBack = double (*)(const char* text);
// Fills buf (256 bytes, cleared before the call) with the text for the name.
using PostStringCallBack = void (*)(const char* text, char* buf);

inline constexpr size_t kPostFunctionNameMax = 255;

// Set: false for a null or too long name, a null function, or (overwrite off) a name already
// registered. Remove: true when an entry went. Find: null when the name has none.
bool AddPostBooleanFunction(const char* name, PostBooleanFunction fn, bool overwrite = true);
bool RemovePostBooleanFunction(const char* name);
PostBooleanFunction FindPostBooleanFunction(const char* name);

bool AddPostCommandFunction(const char* name, PostCommandFunction fn, bool overwrite = true);
bool RemovePostCommandFunction(const char* name);
PostCommandFunction FindPostCallBacks(const char* name);

bool AddCustomPostCommand(const char* name, CustomPostCommand fn, bool overwrite = true);
bool RemoveCustomPostCommand(const char* name);
CustomPostCommand FindCustomPostCommand(const char* name);

bool AddPostNumberCallBack(const char* name, PostNumberCallBack fn, bool overwrite = true);
bool RemovePostNumberCallBack(const char* name);
PostNumberCallBack FindPostNumberCallBack(const char* name);

bool AddPostStringCallBack(const char* name, PostStringCallBack fn, bool overwrite = true);
bool RemovePostStringCallBack(const char* name);
PostStringCallBack FindPostStringCallBack(const char* name);

// The look-ups by a name the caller holds as a string.
inline PostBooleanFunction FindPostBooleanFunction(const std::string& name) { return FindPostBooleanFunction(name.c_str()); }
inline PostCommandFunction FindPostCallBacks(const std::string& name) { return FindPostCallBacks(name.c_str()); }
inline CustomPostCommand FindCustomPostCommand(const std::string& name) { return FindCustomPostCommand(name.c_str()); }
inline PostNumberCallBack FindPostNumberCallBack(const std::string& name) { return FindPostNumberCallBack(name.c_str()); }
inline PostStringCallBack FindPostStringCallBack(const std::string& name) { return FindPostStringCallBack(name.c_str()); }

// Empties the five maps.
void ClearNamedPostFunctions();
