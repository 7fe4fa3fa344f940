#include "post/flow/repeat_state.h"

RepeatStateRecord& GetRepeatState() {
  static RepeatStateRecord record;
  return record;
}
