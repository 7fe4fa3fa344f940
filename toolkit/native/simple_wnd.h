#pragma once
// The native window wrapper: COSKSimpleWnd binds a native window handle to an object, replaces
// the window's procedure by one router that finds the object by handle in the one process-wide
// window hash and calls its handlers, and runs dialog templates modally or modelessly.
// Notifications, scroll messages and colour requests are reflected to the object of the control
// that sent them when that control is registered; a subclass handles a message by answering
// non-zero from WindowProc and leaves every other one to the window's previous procedure.
#include "platform/oswin/oswin.h"
#include "platform/oswin/oswin_gdi.h"

#include <cstddef>
#include <cstdint>

// A chained hash table over a value type V and a key type K, with a hash function installed by
// the derived classes (without one it stores and finds nothing). It grows by the growth factor
// before an addition while the entries exceed the bucket count times the load limit.
template <typename V, typename K>
class CBaseHash {
 public:
  using HashFunction = uint64_t (*)(const K& key);
  struct CBaseHashEntry {
    uint64_t hash;
    K key;
    V value;
    CBaseHashEntry* next;
  };

  CBaseHash() : table_(new_table(256)) {}
  virtual ~CBaseHash() {
    CBaseHash::Clear();
    delete[] table_;
  }
  CBaseHash(const CBaseHash&) = delete;
  CBaseHash& operator=(const CBaseHash&) = delete;

  virtual void Clear() {
    for (int32_t b = 0; b < bucketCount_; ++b) {
      CBaseHashEntry* e = table_[b];
      while (e) {
        CBaseHashEntry* next = e->next;
        delete e;
        e = next;
      }
      table_[b] = nullptr;
    }
    count_ = 0;
  }

  // Null for a new entry (or no hash function); the stored value for a key that was present,
  // whose value is replaced.
  V* AddValue(const K& key, const V& value) {
    if (!hash_) return nullptr;
    if (CBaseHashEntry* e = Find(key)) {
      e->value = value;
      return &e->value;
    }
    while (int64_t(count_) > int64_t(bucketCount_) * loadLimit_) ReHash();
    const uint64_t h = hash_(key);
    CBaseHashEntry*& head = table_[h % uint64_t(bucketCount_)];
    head = new CBaseHashEntry{h, key, value, head};
    ++count_;
    return nullptr;
  }

  V& BracketOp(const K& key) {
    if (!hash_) return null_;
    if (CBaseHashEntry* e = Find(key)) return e->value;
    AddValue(key, V{});
    CBaseHashEntry* e = Find(key);
    return e ? e->value : null_;
  }
  V& operator[](const K& key) { return BracketOp(key); }

  V* GetValue(const K& key) {
    CBaseHashEntry* e = Find(key);
    return e ? &e->value : nullptr;
  }
  bool ContainsKey(const K& key) { return Find(key) != nullptr; }
  bool Contains(const V& value) {
    for (int32_t b = 0; b < bucketCount_; ++b)
      for (CBaseHashEntry* e = table_[b]; e; e = e->next)
        if (e->value == value) return true;
    return false;
  }
  V* DeleteValue(const K& key) {
    if (!hash_) return nullptr;
    const uint64_t h = hash_(key);
    CBaseHashEntry** link = &table_[h % uint64_t(bucketCount_)];
    while (*link) {
      CBaseHashEntry* e = *link;
      if (e->hash == h && e->key == key) {
        *link = e->next;
        delete e;
        --count_;
        break;
      }
      link = &e->next;
    }
    return nullptr;
  }
  bool Empty() const { return count_ == 0; }
  int32_t Size() const { return count_; }
  int32_t TableSize() const { return bucketCount_; }
  CBaseHashEntry** GetHead() { return table_; }
  void SetHashFunction(HashFunction f) { hash_ = f; }
  static CBaseHashEntry** new_table(int32_t n) { return new CBaseHashEntry*[size_t(n)](); }
  void ReHash() {
    const int32_t n = bucketCount_ * growthFactor_;
    CBaseHashEntry** fresh = new_table(n);
    for (int32_t b = 0; b < bucketCount_; ++b) {
      CBaseHashEntry* e = table_[b];
      while (e) {
        CBaseHashEntry* next = e->next;
        CBaseHashEntry*& head = fresh[e->hash % uint64_t(n)];
        e->next = head;
        head = e;
        e = next;
      }
    }
    delete[] table_;
    table_ = fresh;
    bucketCount_ = n;
  }
  void PrintValues(int32_t) {}

 private:
  CBaseHashEntry* Find(const K& key) {
    if (!hash_) return nullptr;
    const uint64_t h = hash_(key);
    for (CBaseHashEntry* e = table_[h % uint64_t(bucketCount_)]; e; e = e->next)
      if (e->hash == h && e->key == key) return e;
    return nullptr;
  }

  int32_t initialBucketCount_ = 256;
  int32_t initialLoadLimit_ = 4;
  int32_t initialGrowthFactor_ = 2;
  int32_t bucketCount_ = 256;
  int32_t unusedBucketCount_ = 256;
  int32_t growthFactor_ = 2;
  int32_t loadLimit_ = 4;
  V null_{};
  int32_t count_ = 0;
  CBaseHashEntry** table_;
  HashFunction hash_ = nullptr;
};

// Handles hash to their pointer value.
template <typename V>
class CSimpleHWNDHash : public CBaseHash<V, HWND> {
 public:
  CSimpleHWNDHash() { this->SetHashFunction(&HashKey); }
  static uint64_t HashKey(const HWND& key) { return uint64_t(reinterpret_cast<uintptr_t>(key)); }
};

class COSKSimpleWnd;

class COSKSimpleWindowHash : public CSimpleHWNDHash<COSKSimpleWnd*> {
 public:
  COSKSimpleWindowHash() { SetHashFunction(&CSimpleHWNDHash<COSKSimpleWnd*>::HashKey); }
};

class COSKSimpleWnd {
 public:
  COSKSimpleWnd() = default;
  explicit COSKSimpleWnd(int32_t templateId) : templateId_(templateId) {}
  COSKSimpleWnd(const COSKSimpleWnd&) = delete;
  COSKSimpleWnd& operator=(const COSKSimpleWnd&) = delete;
  virtual ~COSKSimpleWnd();

  virtual int32_t PreTranslateMessage(MSG* msg);
  virtual HBRUSH OnCtrlClr(HDC dc);
  virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  virtual LRESULT SubClassWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnNotifyReflect(NMHDR* nmhdr, bool& handled);
  virtual LRESULT OnScroll(bool vertical, WPARAM wParam, bool& handled);
  virtual LRESULT OnNotify(NMHDR* nmhdr, bool& handled);
  virtual void OnInitDialog();
  virtual void OnSubClassWindow();

  // Subclasses the window and registers this object for it; unregistered ancestors of a child
  // window are wrapped by objects of their own that go with their windows.
  void Attach(HWND hwnd);
  // Puts the previous procedure back and unregisters; the handle stays set.
  void Detach();
  // Parent null: the desktop window; instance null: the executable's module.
  INT_PTR DoModal(HWND parent = nullptr, HINSTANCE instance = nullptr);
  HWND MapDialog(HWND parent = nullptr, HINSTANCE instance = nullptr, int32_t showCommand = SW_SHOW);

  static INT_PTR DlogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  static LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  static COSKSimpleWnd* WindowFromHandle(HWND hwnd);
  // The one table of the process: every caller gets the same instance.
  static COSKSimpleWindowHash& GetWindowHash();

  HWND GetSafeHwnd() const { return hwnd_; }
  HWND GetWindowHandle() const { return hwnd_; }
  void Invalidate(bool erase);
  void MoveWindow(const RECT& r, bool repaint);
  static void LSetRect(RECT* r, int32_t left, int32_t top, int32_t right, int32_t bottom);
  static void ClientToScreenRect(HWND hwnd, RECT* r);
  static void ScreenToClientRect(HWND hwnd, RECT* r);
  void Draw3dRect(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight);
  bool IsDisowned() const { return disowned_ != 0; }
  void SetDisowned(bool on) { disowned_ = on ? 1 : 0; }
  bool PropagateKeys() const { return propagateKeys_ != 0; }
  void SetKeyPropagation(bool on) { propagateKeys_ = on ? 1 : 0; }
  int32_t GetTemplateID() const { return templateId_; }

 protected:
  int32_t templateId_ = 0;
  HWND hwnd_ = nullptr;
  WNDPROC prevProc_ = nullptr;
  uint8_t disowned_ = 0;
  uint8_t propagateKeys_ = 1;
};
