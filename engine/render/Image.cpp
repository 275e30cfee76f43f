/*
 * Keeps the program's images in one shared list and hands out ids that are positions in it,
 * counted from 1.
 */
#include "engine/render/Image.h"

#include <deque>

namespace engine {
namespace {
std::deque<Image>& Images() {
  static std::deque<Image> images;  // deque: pointers stay valid as images are added
  return images;
}
}  // namespace

uint32_t ImageRegistry::Add(Image image) {
  Images().push_back(std::move(image));
  // The size after the push is the id: the first image gets 1, leaving 0 for none.
  return static_cast<uint32_t>(Images().size());
}

Image* ImageRegistry::Get(uint32_t id) {
  if (id == 0 || id > Images().size()) return nullptr;
  return &Images()[id - 1];
}

uint32_t ImageRegistry::Find(const std::string& name) {
  auto& v = Images();
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i].name == name) return static_cast<uint32_t>(i + 1);
  return 0;
}

void ImageRegistry::Clear() {
  // Pointers from Get dangle after this, and ids start again at 1.
  Images().clear();
}
size_t ImageRegistry::count() {
  return Images().size();
}

bool ImageRegistry::PaintOnePending() {
  for (Image& img : Images())
    if (img.painter) {
      img.Pixels();
      return true;
    }
  return false;
}

}  // namespace engine
