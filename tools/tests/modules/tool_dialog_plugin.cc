// A tool-dialog plug-in of the tests ("cutterui.so"): it records every message the program
// sends through "getinfo", keeps the field values it was shown, answers the questions a dialog
// answers (open or not, the values it shows) and, when opened, runs one scripted edit through the
// request callback it was given with message 4096. The tests read and drive it through the
// tdp_ functions.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace {

using RequestProc = int64_t (*)(int32_t request, int32_t a, void* data);

struct Message {
  int32_t message;
  int64_t argument;
};

RequestProc gCallback = nullptr;
std::vector<Message> gMessages;
std::map<int32_t, double> gShown;
std::map<int32_t, double> gReadBack;
bool gOpen = false;
double gEditDiameter = 0;  // 0: no scripted edit

int64_t Request(int32_t request, int32_t a, void* data) {
  return gCallback ? gCallback(request, a, data) : -99;
}

double ReadField(int32_t field) {
  double v = 0;
  Request(4099, field, &v);
  return v;
}

// The scripted edit: the dialog reads the three tapered dimensions, the user types a diameter
// and leaves the field, and the dialog reads back the field the program computes now.
void RunEdit() {
  Request(4101, 1, nullptr);
  for (int32_t f : {85, 46, 48}) gReadBack[f] = gShown[f] = ReadField(f);
  if (gEditDiameter <= 0) return;
  double d = gEditDiameter;
  Request(4100, 85, &d);
  gShown[85] = d;
  Request(4111, 85, nullptr);
  gReadBack[48] = ReadField(48);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int64_t getinfo(int32_t message, int64_t argument, void* pointer) {
  gMessages.push_back({message, argument});
  switch (message) {
    case 4096:
      gCallback = reinterpret_cast<RequestProc>(argument);
      return 1;
    case 4099:
      if (pointer && gShown.count(int32_t(argument))) *static_cast<double*>(pointer) = gShown[int32_t(argument)];
      return 0;
    case 4100:
      if (pointer) gShown[int32_t(argument)] = *static_cast<double*>(pointer);
      return 0;
    case 4101:
      if (argument == 1) {
        gOpen = true;
        RunEdit();
      } else if (argument == 0) {
        gOpen = false;
      }
      return 0;
    case 4102:
      return gOpen ? 1 : 0;
    default:
      return 0;
  }
}

__attribute__((visibility("default"))) int32_t tdp_count() { return int32_t(gMessages.size()); }
__attribute__((visibility("default"))) int32_t tdp_message(int32_t i, int64_t* argument) {
  if (i < 0 || i >= int32_t(gMessages.size())) return -1;
  if (argument) *argument = gMessages[size_t(i)].argument;
  return gMessages[size_t(i)].message;
}
__attribute__((visibility("default"))) int64_t tdp_request(int32_t request, int32_t a, void* data) {
  return Request(request, a, data);
}
__attribute__((visibility("default"))) double tdp_shown(int32_t field) {
  return gShown.count(field) ? gShown[field] : -1;
}
__attribute__((visibility("default"))) double tdp_read_back(int32_t field) {
  return gReadBack.count(field) ? gReadBack[field] : -1;
}
__attribute__((visibility("default"))) void tdp_set_edit(double diameter) { gEditDiameter = diameter; }
__attribute__((visibility("default"))) void tdp_close() {
  gOpen = false;
  Request(4101, 0, nullptr);
}
__attribute__((visibility("default"))) void tdp_reset() {
  gCallback = nullptr;
  gMessages.clear();
  gShown.clear();
  gReadBack.clear();
  gOpen = false;
  gEditDiameter = 0;
}
}
