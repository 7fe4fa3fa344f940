#include "services/text_files.h"

#include "platform/resources.h"

TextFileRefs gTextFileRefs;

TextFileScope::TextFileScope(int16_t refNum) : saved_(CurResFile()) {
  if (refNum < 0) {
    state_ = -1;
  } else if (refNum != saved_) {
    UseResFile(refNum);
    if (CurResFile() == saved_) state_ = -2;
  }
}

TextFileScope::~TextFileScope() { UseResFile(saved_); }
