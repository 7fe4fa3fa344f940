#include "pathdata/loops/kept_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Each check runs on a thread of its own, which starts with nothing kept.
template <class F>
void OnFreshThread(F&& f) {
  std::thread t(std::forward<F>(f));
  t.join();
}

constexpr size_t kKB = size_t(1) << 10;

// A list of the given bytes of doubles, its first and last written.
KeptVector<double> Doubles(size_t bytes) {
  KeptVector<double> v(bytes / sizeof(double));
  if (!v.empty()) v.front() = v.back() = 1.5;
  return v;
}

TEST(KeptMemory, ALargeBlockGoesToTheNextListItHoldsWithoutMuchWaste) {
  const struct {
    size_t first, second;
    bool same;  // the second list gets the first one's block
  } cases[] = {
      {800 * kKB, 720 * kKB, true},     // holds it
      {800 * kKB, 800 * kKB, true},
      {800 * kKB, 900 * kKB, false},    // too small
      {4096 * kKB, 1024 * kKB, true},   // a quarter used
      {4096 * kKB, 1000 * kKB, false},  // would waste more than three quarters
      {800 * kKB, 200 * kKB, false},    // a small list comes from the heap
      {200 * kKB, 200 * kKB, false},    // and a small block is not kept
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
    OnFreshThread([&] {
      const void* at = nullptr;
      {
        KeptVector<double> a = Doubles(c.first);
        at = a.data();
      }
      EXPECT_EQ(KeptBytesOnThread(), c.first >= kKeptLeast ? c.first : 0);
      KeptVector<double> b = Doubles(c.second);
      EXPECT_EQ(b.data() == at, c.same);
      // The block taken is off the thread's count; one that was not is still on it.
      EXPECT_EQ(KeptBytesOnThread(), c.same || c.first < kKeptLeast ? 0 : c.first);
      // The reused room reads as a list of its own: a new list is value-initialised.
      KeptVector<int64_t> z(kKeptLeast / sizeof(int64_t), 0);
      for (int64_t x : z) ASSERT_EQ(x, 0);
    });
  }
}

TEST(KeptMemory, AThreadKeepsNoMoreThanItsAllowance) {
  OnFreshThread([] {
    // Nine lists of 8 MB given back at once: the thread keeps what fits in its allowance.
    {
      std::vector<KeptVector<double>> lists;
      for (int i = 0; i < 9; ++i) lists.push_back(Doubles(8192 * kKB));
    }
    EXPECT_EQ(KeptBytesOnThread(), kKeptMost);
    // A list larger than the whole allowance is never kept, nor does it push out the others.
    const size_t before = KeptBytesOnThread();
    { KeptVector<char> huge(kKeptMost + 1, 'x'); }
    EXPECT_EQ(KeptBytesOnThread(), before);
  });
  OnFreshThread([] {
    // Scratch lists count against the same allowance: with the blocks near it, a long scratch
    // list is freed when it is given back.
    {
      std::vector<KeptVector<double>> lists;
      for (int i = 0; i < 7; ++i) lists.push_back(Doubles(8192 * kKB));
    }
    const size_t blocks = KeptBytesOnThread();
    ASSERT_EQ(blocks, 7 * 8192 * kKB);
    {
      ScratchVector<double> s;
      s->resize(2048 * kKB / sizeof(double));
    }
    EXPECT_EQ(KeptBytesOnThread(), blocks + 2048 * kKB);
    {
      ScratchVector<char> s;
      s->resize(kKeptMost - blocks);
    }
    EXPECT_EQ(KeptBytesOnThread(), blocks + 2048 * kKB);
    ScratchVector<char> again;
    EXPECT_EQ(again->capacity(), 0u);
  });
}

TEST(KeptMemory, AScratchListIsLentEmptyWithTheRoomItWasGivenBackWith) {
  OnFreshThread([] {
    const size_t n = 2 * kKeptLeast / sizeof(int);
    const int* at = nullptr;
    size_t room = 0;
    {
      ScratchVector<int> s;
      EXPECT_TRUE(s->empty());
      for (size_t i = 0; i < n; ++i) s->push_back(int(i));
      at = s->data();
      room = s->capacity();
    }
    EXPECT_EQ(KeptBytesOnThread(), room * sizeof(int));
    {
      ScratchVector<int> first;
      // Lent while the first is out: another list, of no room.
      ScratchVector<int> second;
      EXPECT_TRUE(first->empty());
      EXPECT_GE(first->capacity(), n);
      EXPECT_EQ(first->data(), at);
      EXPECT_EQ(second->capacity(), 0u);
      EXPECT_EQ(KeptBytesOnThread(), 0u);
      second->assign(3, 7);  // too small to be kept
    }
    ScratchVector<int> again;
    EXPECT_EQ(again->data(), at);
    ScratchVector<int> other;
    EXPECT_EQ(other->capacity(), 0u);
  });
}

TEST(KeptMemory, ABlockFreedOnAnotherThreadIsKeptThere) {
  KeptVector<double> moved;
  const void* at = nullptr;
  OnFreshThread([&] {
    moved = Doubles(1024 * kKB);
    at = moved.data();
  });
  OnFreshThread([&] {
    { KeptVector<double> gone = std::move(moved); }
    EXPECT_EQ(KeptBytesOnThread(), 1024 * kKB);
    KeptVector<double> next = Doubles(1024 * kKB);
    EXPECT_EQ(next.data(), at);
  });
  // Blocks still kept when their thread ends are freed with it: the leak check of the
  // sanitizer build fails this test otherwise.
  OnFreshThread([] { KeptVector<double> left = Doubles(2048 * kKB); });
}

}  // namespace
