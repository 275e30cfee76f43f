/*
 * Hides the target's type behind two function pointers: invoke_ calls it, and manage_ copies,
 * moves or destroys it. The converting constructor chooses the pair according to where the target
 * lives, either in buffer_ itself or on the heap with buffer_ holding its address, and the other
 * members never need to ask which. The two pointers are set and cleared together, and null means
 * empty.
 */
#pragma once
// A callable like std::function that keeps its target inside itself up to Capacity bytes: the
// tweens' getters, setters and callbacks capture a weak reference or two (a Ref is 32 bytes, past
// std::function's 16 bytes of room), and starting a tween must not allocate. A larger target
// still works; it lives on the heap.
//
//   engine::InlineFunction<void()> done = [ref] { if (ref) ref->Finish(); };
//   if (done) done();
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Signature, size_t Capacity = 64>
class InlineFunction;

template <class R, class... Args, size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
 public:
  InlineFunction() noexcept = default;
  InlineFunction(std::nullptr_t) noexcept {}  // NOLINT: as std::function

  // Its own type is excluded so that copying a non-const InlineFunction reaches the copy
  // constructor instead of wrapping one function inside another.
  template <class F, class D = std::decay_t<F>,
            class = std::enable_if_t<!std::is_same_v<D, InlineFunction> && std::is_invocable_r_v<R, D&, Args...>>>
  InlineFunction(F&& f) {  // NOLINT: converts like std::function
    // Without this test a null function pointer or an empty std::function would be stored as a
    // target, and operator bool would report true for something that cannot be called.
    if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D> || IsStdFunction<D>::value) {
      if (!f) return;  // an empty target makes an empty function, as std::function does
    }
    if constexpr (kInline<D>) {
      ::new (static_cast<void*>(buffer_)) D(std::forward<F>(f));
      invoke_ = [](void* b, Args&&... a) -> R { return (*static_cast<D*>(b))(std::forward<Args>(a)...); };
      manage_ = &ManageInline<D>;
    } else {
      *reinterpret_cast<D**>(buffer_) = new D(std::forward<F>(f));
      invoke_ = [](void* b, Args&&... a) -> R { return (**static_cast<D**>(b))(std::forward<Args>(a)...); };
      manage_ = &ManageHeap<D>;
    }
  }

  InlineFunction(const InlineFunction& other) { CopyFrom(other); }
  InlineFunction(InlineFunction&& other) noexcept { MoveFrom(other); }
  InlineFunction& operator=(const InlineFunction& other) {
    if (this != &other) {
      // The old target must go first, since both would occupy the same buffer. If the copy then
      // throws, this function is left empty.
      Reset();
      CopyFrom(other);
    }
    return *this;
  }
  InlineFunction& operator=(InlineFunction&& other) noexcept {
    if (this != &other) {
      Reset();
      MoveFrom(other);
    }
    return *this;
  }
  InlineFunction& operator=(std::nullptr_t) noexcept {
    Reset();
    return *this;
  }
  ~InlineFunction() { Reset(); }

  explicit operator bool() const noexcept { return invoke_ != nullptr; }

  // Const like std::function's call, yet the target is called as non-const, so a mutable lambda
  // keeps its changes between calls.
  R operator()(Args... args) const {
    if (!invoke_) throw std::bad_function_call();
    return invoke_(const_cast<unsigned char*>(buffer_), std::forward<Args>(args)...);
  }

 private:
  enum class Op { Copy, Move, Destroy };
  using Invoke = R (*)(void*, Args&&...);
  using Manage = void (*)(Op, void* self, void* other);

  template <class T>
  struct IsStdFunction : std::false_type {};
  template <class S>
  struct IsStdFunction<std::function<S>> : std::true_type {};

  // With the default 64 bytes, two captured 32-byte Refs just fit and one more capture moves the
  // target to the heap. A target whose move may throw goes there as well, because moving this
  // class is noexcept and a heap target moves by its pointer alone.
  template <class D>
  static constexpr bool kInline = sizeof(D) <= Capacity &&
                                  alignof(D) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<D>;

  // All three cases are compiled for each stored type, so a target must be copyable even if the
  // function holding it is never copied.
  template <class D>
  static void ManageInline(Op op, void* self, void* other) {
    switch (op) {
      case Op::Copy:
        ::new (self) D(*static_cast<const D*>(other));
        break;
      case Op::Move:
        ::new (self) D(std::move(*static_cast<D*>(other)));
        // The source's target ends here, because MoveFrom then clears the source's manage_ and its
        // destructor will do nothing.
        static_cast<D*>(other)->~D();
        break;
      case Op::Destroy:
        static_cast<D*>(self)->~D();
        break;
    }
  }
  template <class D>
  static void ManageHeap(Op op, void* self, void* other) {
    switch (op) {
      case Op::Copy:
        *static_cast<D**>(self) = new D(**static_cast<D* const*>(other));
        break;
      case Op::Move:
        *static_cast<D**>(self) = *static_cast<D**>(other);
        // Only the address changes hands. The source still holds it, and MoveFrom clearing its
        // manage_ is what prevents a second delete.
        break;
      case Op::Destroy:
        delete *static_cast<D**>(self);
        break;
    }
  }

  void Reset() noexcept {
    if (manage_) manage_(Op::Destroy, buffer_, nullptr);
    invoke_ = nullptr;
    manage_ = nullptr;
  }
  void CopyFrom(const InlineFunction& other) {
    if (!other.invoke_) return;
    // The copy may throw, so the pointers are set after it; until then this function counts as
    // empty and its destructor leaves the buffer alone.
    other.manage_(Op::Copy, buffer_, const_cast<unsigned char*>(other.buffer_));
    invoke_ = other.invoke_;
    manage_ = other.manage_;
  }
  void MoveFrom(InlineFunction& other) noexcept {
    if (!other.invoke_) return;
    other.manage_(Op::Move, buffer_, other.buffer_);
    invoke_ = other.invoke_;
    manage_ = other.manage_;
    other.invoke_ = nullptr;
    other.manage_ = nullptr;
  }

  // Aligned for any ordinary type and left uninitialized; its contents mean something only while
  // manage_ is set.
  alignas(std::max_align_t) unsigned char buffer_[Capacity];
  Invoke invoke_ = nullptr;
  Manage manage_ = nullptr;
};

}  // namespace engine
