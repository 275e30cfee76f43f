// The tweens' callable: small targets inside it, large ones on the heap, both copied, moved and
// destroyed exactly once; empty targets make empty functions.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/InlineFunction.h"

namespace {

// Counts live copies through a shared counter, and carries a payload of N bytes.
template <size_t N>
struct Counted {
  std::shared_ptr<int> live;
  std::array<char, N> payload{};
  explicit Counted(std::shared_ptr<int> l) : live(std::move(l)) { ++*live; }
  Counted(const Counted& o) : live(o.live), payload(o.payload) { ++*live; }
  Counted(Counted&& o) noexcept : live(o.live), payload(o.payload) { ++*live; }
  ~Counted() { --*live; }
  int operator()(int x) const { return x + static_cast<int>(N); }
};

template <size_t N>
void CopiesMovesAndDestroysOnce() {
  SCOPED_TRACE(std::to_string(N) + " bytes of payload");
  auto live = std::make_shared<int>(0);
  {
    engine::InlineFunction<int(int)> f = Counted<N>(live);
    EXPECT_EQ(*live, 1);
    EXPECT_EQ(f(1), 1 + static_cast<int>(N));
    engine::InlineFunction<int(int)> copy = f;
    EXPECT_EQ(*live, 2);
    engine::InlineFunction<int(int)> moved = std::move(f);
    EXPECT_EQ(*live, 2) << "a move leaves one target, not two";
    EXPECT_FALSE(f);  // NOLINT: moved from on purpose
    EXPECT_EQ(moved(2), 2 + static_cast<int>(N));
    copy = moved;
    EXPECT_EQ(*live, 2) << "assignment drops the old target";
    copy = nullptr;
    EXPECT_EQ(*live, 1);
    EXPECT_FALSE(copy);
  }
  EXPECT_EQ(*live, 0);
}

}  // namespace

TEST(InlineFunction, SmallAndLargeTargetsAreCopiedMovedAndDestroyedOnce) {
  CopiesMovesAndDestroysOnce<8>();    // inside the function
  CopiesMovesAndDestroysOnce<200>();  // past its room: on the heap
}

TEST(InlineFunction, EmptyTargetsMakeEmptyFunctionsAndCallsPassArguments) {
  engine::InlineFunction<void()> none;
  EXPECT_FALSE(none);
  std::function<void()> emptyStd;
  engine::InlineFunction<void()> fromEmpty = emptyStd;
  EXPECT_FALSE(fromEmpty);
  EXPECT_THROW(fromEmpty(), std::bad_function_call);
  int (*nullFn)(int) = nullptr;
  engine::InlineFunction<int(int)> fromNull = nullFn;
  EXPECT_FALSE(fromNull);

  std::string seen;
  std::function<void(const std::string&)> wrapped = [&seen](const std::string& s) { seen += s; };
  engine::InlineFunction<void(const std::string&)> f = wrapped;
  f("a");
  f("b");
  EXPECT_EQ(seen, "ab");
  int counter = 0;
  engine::InlineFunction<int()> mutating = [counter]() mutable { return ++counter; };
  EXPECT_EQ(mutating(), 1);
  EXPECT_EQ(mutating(), 2) << "the target keeps its state between calls";
}
