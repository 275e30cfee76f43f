#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <vector>

#include "engine/render/Image.h"

namespace engine {
namespace {

struct Target {
  uint32_t image = 0;
  std::string name;
  glm::vec4 clear{0.0f};
};

// Never destroyed: cameras held by template libraries may ask after every static is gone.
std::vector<Target>& Targets() {
  static auto* targets = new std::vector<Target>();
  return *targets;
}

Target* Find(uint32_t image) {
  if (image == 0) return nullptr;
  // The registry may have been cleared and the id given to another picture since.
  const Image* img = ImageRegistry::Get(image);
  for (Target& t : Targets())
    if (t.image == image) return img && img->name == t.name ? &t : nullptr;
  return nullptr;
}

}  // namespace

uint32_t RenderTexture::Create(const std::string& name, int width, int height) {
  width = std::clamp(width, 1, 4096);
  height = std::clamp(height, 1, 4096);
  const std::string key = "rendertexture:" + name;
  if (uint32_t id = ImageRegistry::Find(key); id && Find(id)) {
    Image* img = ImageRegistry::Get(id);
    if (img->width != width || img->height != height) {
      img->width = width;
      img->height = height;
      ++img->version;
    }
    return id;
  }
  Image img;
  img.width = width;
  img.height = height;
  img.name = key;  // no pixels: the renderer fills it on the GPU
  const uint32_t id = ImageRegistry::Add(std::move(img));
  std::vector<Target>& targets = Targets();
  targets.erase(std::remove_if(targets.begin(), targets.end(), [&](const Target& t) { return t.image == id; }),
                targets.end());
  targets.push_back({id, key, glm::vec4(0.0f)});
  return id;
}

bool RenderTexture::Is(uint32_t image) {
  return Find(image) != nullptr;
}

glm::ivec2 RenderTexture::Size(uint32_t image) {
  if (!Find(image)) return {0, 0};
  const Image* img = ImageRegistry::Get(image);
  return {img->width, img->height};
}

void RenderTexture::SetClearColor(uint32_t image, const glm::vec4& rgba) {
  if (Target* t = Find(image)) t->clear = rgba;
}

glm::vec4 RenderTexture::ClearColor(uint32_t image) {
  const Target* t = Find(image);
  return t ? t->clear : glm::vec4(0.0f);
}

}  // namespace engine
