#pragma once
// A tiny immediate-mode layer for developer overlays: components add labels during the frame,
// the window backend draws them with Dear ImGui after the scene; the list starts afresh each frame. Headless the labels
// are only recorded (tests read them). Rectangles are screen pixels with the origin at the TOP left, as immediate-mode
// GUIs use.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Time.h"

namespace engine {

struct GuiLabel {
  glm::vec4 rect{0.0f};  // x, y, width, height
  int fontSize = 14;
  glm::vec4 color{1.0f};
  std::string text;
};

class ImmediateGui {
 public:
  static void Label(const glm::vec4& rect, int fontSize, const glm::vec4& color, const std::string& text) {
    // A new frame starts a new list, drawn or not (headless nothing draws it).
    if (frame_ != Time::frameCount) {
      frame_ = Time::frameCount;
      count_ = 0;
    }
    if (count_ < labels_.size()) {
      GuiLabel& l = labels_[count_];
      l.rect = rect;
      l.fontSize = fontSize;
      l.color = color;
      l.text.assign(text);  // reuses the string's buffer from earlier frames
    } else {
      labels_.push_back({rect, fontSize, color, text});
    }
    ++count_;
  }
  static size_t count() { return count_; }
  // The frame whose labels the list holds (-1: none yet).
  static int64_t frame() { return frame_; }
  static const GuiLabel& label(size_t i) { return labels_[i]; }
  static void Clear() { count_ = 0; }

 private:
  static inline std::vector<GuiLabel> labels_;
  static inline size_t count_ = 0;
  static inline int64_t frame_ = -1;
};

}  // namespace engine
