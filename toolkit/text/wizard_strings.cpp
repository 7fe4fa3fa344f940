/*
 * Reads indexed wizard texts, joins and splits words, and lowers text in place. The numbered
 * getters all go through GetWizardListString, which switches the current resource file for the
 * lookup and then switches it back. Wizard and joined texts are built in a local string, then
 * copied into a static result, so callers free nothing.
 */
#include "toolkit/text/wizard_strings.h"

#include "platform/resources.h"
#include "services/res_access.h"

#include <boost/tokenizer.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

// A result that grows to any length. Its storage is replaced only when a text no longer fits, and
// the replaced storage is kept, so a pointer handed out earlier never dangles.
class ResultText {
 public:
  const char* Set(std::string_view text) {
    if (text.size() + 1 > capacity_) Grow(text.size() + 1);
    std::memcpy(current_.get(), text.data(), text.size());
    current_[text.size()] = '\0';
    return current_.get();
  }

 private:
  void Grow(size_t need) {
    // At least doubling keeps the retired blocks few: the first block has 256 bytes, and a
    // 300-character text then needs 301 and gets 512.
    const size_t capacity = std::max({need, capacity_ * 2, size_t(256)});
    if (current_) retired_.push_back(std::move(current_));
    current_ = std::make_unique<char[]>(capacity);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> current_;
  size_t capacity_ = 0;
  std::vector<std::unique_ptr<char[]>> retired_;
};

ResultText gWizardResult;
ResultText gJoinResult;

}  // namespace

const char* GetWizardListString(int16_t listID, int16_t index, const char* suffix) {
  std::string text;
  const int16_t wizard = refnums.wizardRefNum;
  if (wizard > 0) {
    const int16_t saved = CurResFile();
    UseResFile(wizard);
    // A wizard file closed behind our back must not let another file answer.
    if (ResError() == noErr && CurResFile() == wizard) {
      // A counted string has at most 255 bytes, which leaves one for the terminator.
      char found[256];
      getindstring(found, listID, index);
      text = found;
    }
    // Restored even when the wizard file could not be made current.
    UseResFile(saved);
  }
  if (suffix) text += suffix;
  return gWizardResult.Set(text);
}

const char* GetWizardString0(int16_t index, const char* suffix) { return GetWizardListString(0, index, suffix); }
const char* GetWizardString1(int16_t index, const char* suffix) { return GetWizardListString(1, index, suffix); }
const char* GetWizardString2(int16_t index, const char* suffix) { return GetWizardListString(2, index, suffix); }

const char* JoinWithSpaces(const char* first, const char* second, const char* third) {
  std::string text;
  if (first) {
    text += first;
    text += ' ';
  }
  if (second) text += second;
  // Added even when second or third is null, so three nulls give one space.
  text += ' ';
  if (third) text += third;
  return gJoinResult.Set(text);
}

std::vector<std::string>& SplitString(const char* text, const char* separators, std::vector<std::string>& words) {
  if (!text || !separators) return words;
  // The tokenizer holds iterators into this string, so it must outlive the loop.
  const std::string source(text);
  const boost::char_separator<char> cut(separators, "", boost::drop_empty_tokens);
  const boost::tokenizer<boost::char_separator<char>> tokens(source, cut);
  for (const std::string& word : tokens) words.push_back(word);
  return words;
}

char* ToLowerString(char* text) {
  if (!text) return text;
  // A plain char above 127 may be negative, which tolower does not accept, hence the cast.
  for (char* p = text; *p; ++p) *p = char(std::tolower(static_cast<unsigned char>(*p)));
  return text;
}
