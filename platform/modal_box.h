#pragma once
// Message boxes and alerts on the screen: a modal box drawn over the composed screen (a layer
// that ComposeScreen draws above every window and menu, so the X window and a headless picture
// show the same pixels), and its modal loop over the event layer's input.
//
// The look (ours): a white box framed in black two pixels wide, a title bar of the active
// window's blue along its top with the caption in white, the text in black in the system font at
// size 12, wrapped at blanks to the box's inside (a word longer than a line is cut where it no
// longer fits), its line breaks kept; below it the buttons, kModalBoxButtonHeight high and at
// least kModalBoxButtonWidth wide (wider for a longer label), in their order along the right,
// the default one ringed in black; an extra button along the left. A button held under the mouse
// is drawn inverted. The box is kModalBoxWidth wide (less on a narrow screen), as high as its
// text needs, centred across the main device and a third of the way down below the menu bar.
//
// The loop: Return or Enter presses the default button, Escape the cancel button (none: nothing);
// a press on a button and a release on the same one presses it; the extra button runs its
// callback and the box stays. Clicks elsewhere, and other keys, do nothing: the windows under
// the box are left as they are. After every change the presenter puts the screen; when the box
// closes the layer goes and the presenter puts the screen once more. Without a display
// back-end's pump, once the queued mouse states and the queued keys and clicks are used up the
// box answers its default button, as a headless box does.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/quickdraw.h"

constexpr int16_t kModalBoxWidth = 400;
constexpr int16_t kModalBoxButtonWidth = 80;
constexpr int16_t kModalBoxButtonHeight = 22;
constexpr int16_t kModalBoxMargin = 16;
constexpr int16_t kModalBoxTitleHeight = 20;

struct ModalBoxButton {
  std::string label;
  int32_t answer = 0;
};

struct ModalBoxContent {
  std::string caption;
  std::string text;        // in the stored one-byte set; "\n" breaks a line
  std::vector<ModalBoxButton> buttons;
  int defaultButton = 0;   // index into buttons
  int cancelButton = -1;   // index, -1: none
  std::string extraLabel;  // empty: no extra button
  void (*extra)(void* context) = nullptr;
  void* extraContext = nullptr;
};

struct ModalBoxLayout {
  Rect frame{0, 0, 0, 0};      // global, the frame included
  Rect titleBar{0, 0, 0, 0};
  std::vector<std::string> lines;
  int16_t firstBaseline = 0;
  int16_t lineHeight = 0;
  int16_t textLeft = 0;
  std::vector<Rect> buttons;   // in the order of ModalBoxContent::buttons
  Rect extra{0, 0, 0, 0};      // empty without an extra button
};

// Where everything of the box lies on the main device. The drawing and the tests use it.
ModalBoxLayout LayOutModalBox(const ModalBoxContent& content);
// Draws the box into a port whose coordinates are global (the composed screen's); `held` is the
// index of the button drawn pressed, content.buttons.size() for the extra one, -1 for none.
void DrawModalBox(GrafPtr port, const ModalBoxContent& content, const ModalBoxLayout& layout, int held);

// The box over the screen, for ComposeScreen: nothing while no box is open.
void DrawModalBoxLayer(GrafPtr port);
bool IsModalBoxOpen();

// What shows the screen while a box is open; null (the default, and every headless run) means
// boxes cannot show and their callers answer as headless.
using ModalBoxPresenter = void (*)();
void SetModalBoxPresenter(ModalBoxPresenter presenter);
// The program's say whether a box may show now (a silent run or a playing script shows none);
// null: always while a presenter is installed.
using ModalBoxGate = bool (*)();
void SetModalBoxGate(ModalBoxGate gate);
bool CanShowModalBox();  // a presenter installed and the gate open

// The modal loop described above; the answer of the button pressed.
int32_t RunModalBox(const ModalBoxContent& content);
// The box on top while one is open (what the screen shows), else null.
const ModalBoxContent* TopModalBoxContent();

// The buttons' labels of the message boxes are the program's texts (its language file), in
// this order; the program hands over where they are read.
enum ModalBoxLabel : int16_t {
  kBoxLabelOK = 1,
  kBoxLabelCancel,
  kBoxLabelAbort,
  kBoxLabelRetry,
  kBoxLabelIgnore,
  kBoxLabelYes,
  kBoxLabelNo,
  kBoxLabelTryAgain,
  kBoxLabelContinue,
};
// Puts label `index` into `text` (the stored one-byte set) and answers true, or false when the
// program has no text for it.
using ModalBoxLabelSource = bool (*)(int16_t index, std::string* text);
void SetModalBoxLabelSource(ModalBoxLabelSource source);
// The label as the source has it; `english` when there is no source or it has no (or an empty)
// text, so that a box never shows a button without a label.
std::string ModalBoxLabelText(int16_t index, const char* english);
