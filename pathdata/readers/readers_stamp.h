#pragma once
// Attribute stampers: a path transformation calls its stamper once for every element it writes,
// just before appending it, with the index of the source element it came from; an element that
// joins two source elements (a corner) gets both indices, any other -1 as the second. The
// transformation keeps its own clone of the caller's stamper.
#include <cstdint>

class CFeature;
class CLoopReader;
class PathBuffer;

class CAttStamper {
 public:
  virtual ~CAttStamper() = default;
  // Once with the source reader before the transformation starts reading.
  virtual void init(const CLoopReader& /*source*/) {}
  virtual void operator()(CFeature& f, int32_t source, int32_t second) = 0;
  virtual CAttStamper* clone() const = 0;  // the caller owns the copy

 protected:
  CAttStamper() = default;
  CAttStamper(const CAttStamper&) = default;
  CAttStamper& operator=(const CAttStamper&) = default;
};

// Writes nothing: the element keeps the attributes it was given.
class CNullStamper : public CAttStamper {
 public:
  CNullStamper() = default;
  void operator()(CFeature&, int32_t, int32_t) override {}
  CNullStamper* clone() const override { return new CNullStamper(*this); }
};

// The index half of the source reference becomes the (first) source index; the type half is kept.
class CIndexStamper : public CAttStamper {
 public:
  CIndexStamper() = default;
  void operator()(CFeature& f, int32_t source, int32_t second) override;
  CIndexStamper* clone() const override { return new CIndexStamper(*this); }
};

class CIndexIncStamper : public CAttStamper {
 public:
  explicit CIndexIncStamper(int32_t start) : next_index(start) {}
  CIndexIncStamper(const CIndexIncStamper&) = default;
  CIndexIncStamper& operator=(const CIndexIncStamper&) = default;

  // The source id (first word of the source reference) gets the next number; its type word and
  // the two arguments are left alone.
  void operator()(CFeature& f, int32_t a, int32_t b) override;
  CIndexIncStamper* clone() const override { return new CIndexIncStamper(*this); }
  int32_t next() const { return next_index; }

 private:
  int32_t next_index;
};

// A stamper with the two arguments it passes to every stamp.
struct IndexStampAction {
  IndexStampAction(const CIndexIncStamper& s, int32_t a, int32_t b) : stamper(s), stamp_a(a), stamp_b(b) {}
  void operator()(CFeature& f) { stamper(f, stamp_a, stamp_b); }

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
