#pragma once
// The About box: a modeless native dialog (template 126) with the logo, the version text and
// three tabbed pages (the notices 9043, the contacts 9044 with their links, the loaded plug-ins
// 9045), hosted in the toolbox window of window-table slot 48 (window id 31). One object for the
// life of the program; its window is made again after it was closed.
#include "toolkit/native/native_controls.h"

#include <string>

constexpr int16_t kAboutWindowNumber = 48;
constexpr int16_t kAboutWindowID = 31;
constexpr int32_t kAboutNoticesLimit = 8191;  // characters of the joined notices
constexpr int32_t kAboutNoticeLimit = 511;    // characters of one notice

class CAboutEdit : public COSKSimpleWnd {
 public:
  // The read-only text in the colours of an editable field.
  HBRUSH OnCtrlClr(HDC dc) override;
  // Every line feed and every carriage return becomes a carriage return and line feed pair;
  // then no text is selected.
  void SetText(const char* text);
};

class CAboutDlgPage1 : public CGeneralDialog {
 public:
  CAboutDlgPage1() : CGeneralDialog(9043) {}
  void OnInitDialog() override;
  HWND Create(HWND parent) override;
  // Null: the built-in notices.
  void SetNotices(const char* text);
  CAboutEdit& Edit() { return edit_; }

 private:
  CAboutEdit edit_;
};

class CAboutDlgPage2 : public CGeneralDialog {
 public:
  CAboutDlgPage2() : CGeneralDialog(9044) {}
  void OnInitDialog() override;
  COSKHyperlinkCtrl& Link(int i) { return links_[i]; }

 private:
  COSKHyperlinkCtrl links_[4];
};

class CAboutDlgPage3 : public CGeneralDialog {
 public:
  CAboutDlgPage3() : CGeneralDialog(9045) {}
  void OnInitDialog() override;
};

class CAboutDlg : public CGeneralDialog {
 public:
  CAboutDlg() : CGeneralDialog(126) {}
  void OnInitDialog() override;
  HWND Create(HWND parent) override;
  // Null: the program's version text (form 0).
  void SetVersionText(const char* text);
  CSTabCtrl& Tabs() { return tabs_; }
  CAboutDlgPage1& Page1() { return page1_; }
  CAboutDlgPage2& Page2() { return page2_; }
  CAboutDlgPage3& Page3() { return page3_; }
  CLogoPicture& Logo() { return logo_; }

 private:
  CSTabCtrl tabs_;
  CAboutDlgPage1 page1_;
  CAboutDlgPage2 page2_;
  CAboutDlgPage3 page3_;
  CLogoPicture logo_;
};

// Brings the box to the front when slot 48 holds it; otherwise makes it (once) and opens it with
// the main window as its parent.
void ShowAboutBox();
// The one About object, null before the first ShowAboutBox.
CAboutDlg* GetAboutDlg();

// The notices joined as the notices page shows them: the first followed by an empty line, every
// further one on a line of its own; at most kAboutNoticesLimit characters (a notice that does
// not fit is cut there, and the log says so); each notice at most kAboutNoticeLimit.
std::string JoinAboutNotices(const std::vector<std::string>& notices);
// The string numbers of the built-in notices, in their order.
std::vector<int32_t> AboutNoticeStrings();
