#pragma once
// Attribute stampers write identifying attributes into elements as they are written. The index
// stamper numbers elements consecutively in their source id.
#include <cstdint>

class CFeature;
class PathBuffer;

class CAttStamper {
 public:
  virtual ~CAttStamper() = default;
  virtual void begin() {}
  virtual void stamp(CFeature& f, int32_t a, int32_t b) = 0;
  virtual CAttStamper* clone() const = 0;  // the caller owns the copy

 protected:
  CAttStamper() = default;
  CAttStamper(const CAttStamper&) = default;
  CAttStamper& operator=(const CAttStamper&) = default;
};

class CIndexIncStamper : public CAttStamper {
 public:
  explicit CIndexIncStamper(int32_t start) : next_index(start) {}
  CIndexIncStamper(const CIndexIncStamper&) = default;
  CIndexIncStamper& operator=(const CIndexIncStamper&) = default;

  // The source id (first word of the source reference) gets the next number; its type word and
  // the two arguments are left alone.
  void stamp(CFeature& f, int32_t a, int32_t b) override;
  CIndexIncStamper* clone() const override { return new CIndexIncStamper(*this); }
  int32_t next() const { return next_index; }

 private:
  int32_t next_index;
};

// A stamper with the two arguments it passes to every stamp.
struct IndexStampAction {
  IndexStampAction(const CIndexIncStamper& s, int32_t a, int32_t b) : stamper(s), stamp_a(a), stamp_b(b) {}
  void operator()(CFeature& f) { stamper.stamp(f, stamp_a, stamp_b); }

  CIndexIncStamper stamper;
  int32_t stamp_a;
  int32_t stamp_b;
};

// Stamps an element, then writes it to the caller's buffer (the pointer is read at each use).
struct StampWriteAction {
  StampWriteAction(const IndexStampAction& a, PathBuffer** b) : action(a), buffer(b) {}
  void operator()(CFeature& f);

  IndexStampAction action;
  PathBuffer** buffer;
};
