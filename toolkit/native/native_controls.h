#pragma once
// Controls with behaviour of their own, each made by attaching a COSKSimpleWnd to a control of
// a dialog template: a hyperlink label, a bitmap static that stretches, centres and leaves one
// colour transparent, the logo drawn from a PNG resource, a tab control that shows and hides the
// windows of its pages, and the modeless child dialog whose content window fills it.
#include "toolkit/native/simple_wnd.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class COSKHyperlinkCtrl : public COSKSimpleWnd {
 public:
  COSKHyperlinkCtrl();
  ~COSKHyperlinkCtrl() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnSubClassWindow() override;
  void SetURL(const char* url) { url_ = url ? url : ""; }
  const std::string& GetURL() const { return url_; }
  const std::string& GetLabel() const { return label_; }
  // True when the extent is measured and the client point lies on the text.
  bool IsInText(POINT pt) const;

 private:
  void MakeFont();
  void MeasureExtent();

  std::string label_;
  std::string url_;
  HFONT font_ = nullptr;
  int32_t extentWidth_ = 0;
  int32_t extentHeight_ = 0;
  uint8_t fontCreated_ = 0;
  uint8_t tracking_ = 0;
  uint8_t extentMeasured_ = 0;
  HCURSOR handCursor_ = nullptr;
  HCURSOR arrowCursor_ = nullptr;
};

class COSKBitmapStaticCtrl : public COSKSimpleWnd {
 public:
  COSKBitmapStaticCtrl(uint8_t transparent, uint8_t fit, uint8_t centre);
  ~COSKBitmapStaticCtrl() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // The control owns the bitmap from here on (a previous one is deleted).
  void SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const { return bitmap_; }
  // Where a W x H picture goes in a CW x CH client area under the control's fit and centre
  // flags (integer arithmetic); false for a picture with an empty side, which is not drawn.
  bool DestinationRect(int32_t w, int32_t h, int32_t cw, int32_t ch, RECT* out) const;

 protected:
  HBITMAP bitmap_ = nullptr;
  uint8_t transparent_;
  uint8_t fit_;
  uint8_t centre_;
  COLORREF transparentColour_ = RGB(242, 8, 132);
};

// A copy of a PNG resource's bytes and the picture decoded from them.
class CGdiplusResBitmap {
 public:
  virtual ~CGdiplusResBitmap() { Empty(); }
  // The resource of that type ("PNG": 'PNG ') and integer id from the module's resource file.
  bool Load(LPCSTR name, LPCSTR type, HMODULE module);
  bool Load(int32_t id, LPCSTR type, HMODULE module) { return Load(MAKEINTRESOURCEA(id), type, module); }
  void Empty();
  bool IsLoaded() const { return loaded_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // The picture as a 32-bit bitmap (the caller deletes it); null when none is loaded.
  HBITMAP MakeBitmap() const;

 private:
  std::vector<uint8_t> block_;
  std::vector<uint8_t> rgb_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  bool loaded_ = false;
};

class CLogoPicture : public COSKBitmapStaticCtrl {
 public:
  static constexpr int32_t kLogoResource = 9056;
  static constexpr int32_t kOtherProductLogoResource = 9057;
  CLogoPicture();
  ~CLogoPicture() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void LoadLogo();
  bool IsLogoLoaded() const { return picture_.IsLoaded(); }
  // The product question (qv_GetAppProductID's answer) of the program; none answers 0.
  static void SetProductQuery(int32_t (*query)());

 private:
  uintptr_t gdiplusToken_ = 0;
  struct {
    uint32_t version = 1;
    void* debugCallback = nullptr;
    int32_t suppressBackgroundThread = 0;
    int32_t suppressExternalCodecs = 0;
  } gdiplusInput_;
  CGdiplusResBitmap picture_;
  uint8_t loaded_ = 0;
};

class CSTabCtrl : public COSKSimpleWnd {
 public:
  CSTabCtrl() = default;
  ~CSTabCtrl() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnNotifyReflect(NMHDR* nmhdr, bool& handled) override;
  virtual int32_t SetCurSel(int32_t tab);
  virtual bool AddTabWindow(HWND window, int32_t tab);
  bool InsertItem(int32_t index, const char* text);
  int32_t GetCurrentTab() const { return current_; }

 private:
  void SwitchPages();

  int32_t current_ = -1;
  std::map<int32_t, std::unique_ptr<std::list<HWND>>> pages_;
};

class CGeneralDialog : public COSKSimpleWnd {
 public:
  explicit CGeneralDialog(int32_t templateId) : COSKSimpleWnd(templateId) {}
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // Makes the dialog modelessly from its template when it has no window (parent null: the
  // desktop window), then shows it.
  virtual HWND Create(HWND parent);
  void SetContentWindow(HWND content) { content_ = content; }
  HWND GetContentWindow() const { return content_; }

 protected:
  HWND content_ = nullptr;
};
