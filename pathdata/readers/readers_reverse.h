#pragma once
// Readers that change how another reader's elements are delivered, without copying the path:
// backwards (each element reversed), two random-access readers one after the other, and curved
// elements cut into straight pieces. Each wrapper reads through a private clone of its source,
// so moving it never moves the reader it was built from. Like every loop reader, stepping past
// the last element wraps to the first and raises the end flag.
#include <cstdint>
#include <memory>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"

// A clone of a random-access reader, owned by the pointer.
std::shared_ptr<CRandomReader> CloneRandomReader(CRandomReader& r);

class CReverseReader : public CRandomReader {
 public:
  // The source must be random-access; reversed off delivers its elements unchanged, in order.
  CReverseReader(CRandomReader& source, bool reversed);
  CReverseReader(const CReverseReader& other);
  CReverseReader& operator=(const CReverseReader&) = delete;

  void reset() override;
  bool at_end() override { return done; }
  void next() override;
  CFeature& current(CFeature& f) override;
  int32_t index() override { return source->index(); }  // the source's own numbering
  bool bbox(CBox3d& box) override { return source->bbox(box); }
  bool bbox_2d(CBox3d& box) override { return source->bbox_2d(box); }
  CLoopReader* clone() override { return new CReverseReader(*this); }
  bool seek(int32_t i) override { return source->seek(i); }
  int32_t first() override { return reversed ? source->last() : source->first(); }
  int32_t last() override { return reversed ? source->first() : source->last(); }
  void prev() override;  // never changes the end flag

 private:
  std::shared_ptr<CRandomReader> source;
  bool reversed;
  bool done = false;
};

class CCompositeReader : public CRandomReader {
 public:
  CCompositeReader(CRandomReader& head, CRandomReader& tail);
  CCompositeReader(const CCompositeReader& other);
  CCompositeReader& operator=(const CCompositeReader&) = delete;

  void reset() override;
  bool at_end() override { return state->done; }
  void next() override;
  CFeature& current(CFeature& f) override;
  int32_t index() override;
  bool bbox(CBox3d& box) override;
  bool bbox_2d(CBox3d& box) override;
  CLoopReader* clone() override { return new CCompositeReader(*this); }
  bool seek(int32_t i) override;  // head first, then tail; false leaves the position
  int32_t first() override { return state->head->first(); }
  int32_t last() override { return state->tail->last(); }
  void prev() override;

 private:
  struct State {
    std::shared_ptr<CRandomReader> head;
    std::shared_ptr<CRandomReader> tail;
    bool done = false;
    bool in_head = true;
  };
  bool boxes(CBox3d& box, bool planar);
  std::unique_ptr<State> state;
};
