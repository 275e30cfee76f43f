/*
 * Turns a string into positioned glyphs, working in the buffers of one TextLayoutResult. Decode
 * removes the tags and yields coloured code points, BreakLines cuts those into index ranges with
 * widths, and Run gives each non-space character a pen position. Lines point into chars by index,
 * so chars must stay as decoded until the glyphs are placed. When best fit shrinks the text, only
 * the line breaking is repeated, since decoding does not depend on the size.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>

#include "engine/ui/Font.h"

namespace engine {
namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#RRGGBB" or "#RRGGBBAA"
bool ParseColor(std::string_view v, glm::vec4& out) {
  // Accepts a quoted value such as "#FF0000"; the length test keeps size() - 2 from wrapping below
  // zero.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
  if (v.empty() || v[0] != '#' || (v.size() != 7 && v.size() != 9)) return false;
  float ch[4] = {1, 1, 1, 1};
  // Two hex digits make one channel: "80" gives 8 * 16 + 0 = 128, or about 0.502. With seven
  // characters only three channels are read and alpha stays 1.
  for (size_t i = 0; i < (v.size() - 1) / 2; ++i) {
    const int hi = Hex(v[1 + i * 2]), lo = Hex(v[2 + i * 2]);
    if (hi < 0 || lo < 0) return false;
    ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = glm::vec4(ch[0], ch[1], ch[2], ch[3]);
  return true;
}

// Decides what Decode removes: an unknown tag such as "<3>" stays in the text as ordinary
// characters. The size tags are recognised, so they vanish, but they change nothing.
bool IsKnownTag(std::string_view tag) {
  for (std::string_view t : {"b", "/b", "i", "/i", "/color", "/size"})
    if (tag == t) return true;
  return tag.rfind("color=", 0) == 0 || tag.rfind("size=", 0) == 0;
}

}  // namespace

void TextLayout::Decode(std::string_view text, bool richText, std::vector<TextLayoutResult::Char>& out) {
  out.clear();
  glm::vec4 stack[8];
  int depth = 0;
  // The header has no increment: a pass either jumps behind a tag or relies on DecodeUtf8 to
  // advance i.
  for (size_t i = 0; i < text.size();) {
    if (richText && text[i] == '<') {
      const size_t close = text.find('>', i);
      if (close != std::string_view::npos) {
        const std::string_view tag = text.substr(i + 1, close - i - 1);
        if (IsKnownTag(tag)) {
          glm::vec4 c;
          if (tag.rfind("color=", 0) == 0 && ParseColor(tag.substr(6), c)) {
            if (depth < 8) stack[depth++] = c;
          } else if (tag == "/color" && depth > 0) {
            // The depth test above keeps a stray closing tag from moving the stack index below
            // zero.
            --depth;
          }
          i = close + 1;
          continue;
        }
      }
    }
    const uint32_t cp = DecodeUtf8(text, i);
    // Dropped so that "\r\n" counts as a single line break.
    if (cp == '\r') continue;
    out.push_back({cp, depth > 0 ? stack[depth - 1] : glm::vec4(1.0f), depth > 0});
  }
}

namespace {

// Breaks chars into lines at this size; returns the widest line.
float BreakLines(const Font& font, const std::vector<TextLayoutResult::Char>& chars, float size, float maxWidth,
                 std::vector<TextLayoutResult::Line>& lines) {
  lines.clear();
  float widest = 0.0f;
  size_t begin = 0;
  // The <= is deliberate: empty text still yields one empty line, and "a\n" yields two. The loop
  // ends when next is chars.size() + 1.
  while (begin <= chars.size()) {
    float w = 0.0f;
    size_t i = begin;
    size_t lastSpace = SIZE_MAX;
    float widthAtSpace = 0.0f;
    uint32_t prev = 0;
    size_t end = chars.size(), next = chars.size() + 1;
    for (; i < chars.size(); ++i) {
      const uint32_t cp = chars[i].cp;
      if (cp == '\n') {
        end = i;
        next = i + 1;
        break;
      }
      float adv = font.Advance(cp) * size;
      if (prev) adv += font.Kerning(prev, cp) * size;
      if (cp == ' ') {
        lastSpace = i;
        // Width before the space, so a break here leaves the space out. With a limit of 10 and
        // advances of 3, "ab cde" overflows at c (9 + 3), and the line becomes "ab" with width 6.
        widthAtSpace = w;
      } else if (maxWidth > 0.0f && w + adv > maxWidth && i > begin) {
        // Without a usable space the word is split before character i. As i > begin holds here,
        // each line takes at least one character, which keeps the loop moving even in a very
        // narrow box.
        if (lastSpace != SIZE_MAX && lastSpace > begin) {
          end = lastSpace;
          next = lastSpace + 1;
          w = widthAtSpace;
        } else {
          end = i;
          next = i;
        }
        break;
      }
      w += adv;
      prev = cp;
    }
    if (i == chars.size()) {
      end = chars.size();
      next = chars.size() + 1;
    }
    // Trailing spaces take no room.
    size_t e = end;
    float tw = w;
    while (e > begin && chars[e - 1].cp == ' ') {
      tw -= font.Advance(' ') * size;
      --e;
    }
    // w also contains kerning, which the trimming does not take back, hence the clamp at zero.
    lines.push_back({begin, e, std::max(tw, 0.0f)});
    widest = std::max(widest, std::max(tw, 0.0f));
    begin = next;
  }
  return widest;
}

}  // namespace

void TextLayout::Run(const Font& font, std::string_view text, const TextSettings& s, glm::vec2 box,
                     TextLayoutResult& out) {
  Decode(text, s.richText, out.chars);
  const float maxWidth = (s.wrap && box.x > 0.0f) ? box.x : 0.0f;
  float size = s.fontSize;
  float widest = 0.0f, height = 0.0f;
  for (;;) {
    widest = BreakLines(font, out.chars, size, maxWidth, out.lines);
    height = static_cast<float>(out.lines.size()) * font.lineHeight() * size * s.lineSpacing;
    // A box side of zero or less sets no limit; the 0.01 absorbs float rounding.
    const bool fits = (box.y <= 0.0f || height <= box.y + 0.01f) && (box.x <= 0.0f || widest <= box.x + 0.01f);
    // Stops before a step would pass the minimum: from 20 with a minimum of 12.5, the last size
    // tried is 13, whether it fits or not.
    if (!s.bestFit || fits || size - 1.0f < s.minFontSize) break;
    size -= 1.0f;
  }
  out.fontSize = size;
  out.lineCount = static_cast<int>(out.lines.size());
  out.size = glm::vec2(widest, height);
  out.glyphs.clear();

  const int a = static_cast<int>(s.align);
  // Depends on TextAlign listing three rows of three: LowerCenter is 7, so col is 1 and row is 2.
  const int col = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
  const float lineH = font.lineHeight() * size * s.lineSpacing;
  // y points up, so top is the upper edge of the text block. For a box 100 high and text 40 high
  // it is 100, 70 or 40.
  float top = box.y;
  if (row == 1) top = box.y * 0.5f + height * 0.5f;
  if (row == 2) top = height;
  float baseline = top - font.ascent() * size - (font.lineGap() * size * 0.5f);
  for (const auto& line : out.lines) {
    float x = 0.0f;
    if (col == 1) x = (box.x - line.width) * 0.5f;
    if (col == 2) x = box.x - line.width;
    uint32_t prev = 0;
    for (size_t i = line.begin; i < line.end; ++i) {
      const auto& ch = out.chars[i];
      // Same kerning and advances as in BreakLines; if they differed, line.width would no longer
      // match and centred or right-aligned lines would shift.
      if (prev) x += font.Kerning(prev, ch.cp) * size;
      if (ch.cp != ' ') out.glyphs.push_back({ch.cp, glm::vec2(x, baseline), ch.color, ch.hasColor});
      x += font.Advance(ch.cp) * size;
      prev = ch.cp;
    }
    baseline -= lineH;
  }
}

// The zero box height means no height limit, and bestFit stays off, so the size is measured at
// exactly fontSize.
glm::vec2 TextLayout::Measure(const Font& font, std::string_view text, float fontSize, float maxWidth, bool richText) {
  TextLayoutResult r;
  TextSettings s;
  s.fontSize = fontSize;
  s.richText = richText;
  s.wrap = maxWidth > 0.0f;
  s.align = TextAlign::UpperLeft;
  Run(font, text, s, glm::vec2(maxWidth, 0.0f), r);
  return r.size;
}

}  // namespace engine
