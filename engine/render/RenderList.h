#pragma once
// The live, enabled instances of a render component type. Components join in OnEnable and
// leave in OnDisable (and in their destructor, in case a scene goes away without disabling),
// so the renderer walks short flat lists instead of the whole hierarchy every frame.
#include <algorithm>
#include <vector>

namespace engine {

template <class T>
class RenderList {
 public:
  static void Add(T* item) {
    auto& v = items();
    if (std::find(v.begin(), v.end(), item) == v.end()) v.push_back(item);
  }
  static void Remove(T* item) {
    auto& v = items();
    auto it = std::find(v.begin(), v.end(), item);
    if (it != v.end()) v.erase(it);  // keeps enable order (the draw order of equal keys)
  }
  static const std::vector<T*>& all() { return items(); }
  // Room for `more` items beyond those in the list now (spares made at a level's build that show
  // later in a fight).
  static void Reserve(size_t more) {
    auto& v = items();
    v.reserve(v.size() + more);
  }

 private:
  // Never destroyed: components held by statics (template libraries) may be destroyed after
  // every function-local static, and they still leave the list.
  static std::vector<T*>& items() {
    static auto* list = new std::vector<T*>();
    return *list;
  }
};

}  // namespace engine
