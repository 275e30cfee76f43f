/*
 * Loads a font file, measures UTF-8 text in em units and bakes glyph atlases for drawing. A fixed
 * character set gives every supported code point a slot, and that slot indexes both the advances
 * and the glyphs of an atlas. Measuring works even when loading failed, with fixed advances and no
 * kerning, while atlases need a loaded font. AtlasFor bakes on demand at one of two resolutions
 * and registers the result as an image.
 */
#include "engine/ui/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/render/Image.h"

namespace engine {

// stb_truetype keeps a pointer into data instead of copying it, so the bytes must stay unchanged
// for as long as info is used.
struct Font::Impl {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  float emScale = 0.0f;  // font units -> em
};

namespace {
constexpr float kFallbackAdvance = 0.55f;  // em, the fixed width when the file is missing
constexpr float kSmallBake = 40.0f;        // pixels per em
constexpr float kLargeBake = 96.0f;
constexpr int kAtlasWidth = 1024;
constexpr int kPad = 2;
}  // namespace

// Needs i < s.size() and always moves i forward, so a loop over the text ends. The bytes E2 80 99
// give 0x2, then 0x80, then 0x2019, and i advances by 3.
uint32_t DecodeUtf8(std::string_view s, size_t& i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  int extra = 0;
  uint32_t cp = 0;
  if (c < 0x80) {
    ++i;
    return c;
  } else if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    if (i + static_cast<size_t>(k) >= s.size() || (b(i + static_cast<size_t>(k)) & 0xC0) != 0x80) {
      // Stops on the offending byte, not after it, so that byte is decoded by the next call: E2 41
      // yields 0xFFFD and then 'A'.
      i += static_cast<size_t>(k);
      return 0xFFFD;
    }
    cp = (cp << 6) | (b(i + static_cast<size_t>(k)) & 0x3F);
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

// The order defines the slots, so advances and glyphs must be filled in this same order. It has to
// contain '?', the fallback for everything else.
const std::vector<uint32_t>& Font::Charset() {
  static const std::vector<uint32_t> set = [] {
    std::vector<uint32_t> v;
    for (uint32_t c = 32; c < 127; ++c) v.push_back(c);
    for (uint32_t c : {0xA9u, 0xB0u, 0xD7u, 0x2019u, 0x2022u, 0x2026u}) v.push_back(c);
    return v;
  }();
  return set;
}

std::unique_ptr<Font> Font::Load(const std::string& path, const std::string& name) {
  std::unique_ptr<Font> f(new Font());
  f->name_ = name;
  f->path_ = path;
  std::fill(std::begin(f->slotOfAscii_), std::end(f->slotOfAscii_), -1);
  const auto& cs = Charset();
  for (size_t i = 0; i < cs.size(); ++i) {
    if (cs[i] < 128)
      f->slotOfAscii_[cs[i]] = static_cast<int>(i);
    else
      f->slotOfOther_[cs[i]] = static_cast<int>(i);
  }
  f->fallbackSlot_ = f->slotOfAscii_[static_cast<int>('?')];
  // Set before the file is opened, so a font returned from the failure paths below can still be
  // measured.
  f->advances_.assign(cs.size(), kFallbackAdvance);

  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::Error("UI: font file not found: " + path + " (text keeps fixed-width metrics and is not drawn)");
    return f;
  }
  auto impl = std::make_unique<Impl>();
  impl->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const int offset = stbtt_GetFontOffsetForIndex(impl->data.data(), 0);
  if (impl->data.empty() || offset < 0 || !stbtt_InitFont(&impl->info, impl->data.data(), offset)) {
    Log::Error("UI: font file is not a usable TrueType/OpenType font: " + path);
    return f;
  }
  impl->emScale = stbtt_ScaleForMappingEmToPixels(&impl->info, 1.0f);
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&impl->info, &asc, &desc, &gap);
  f->ascent_ = static_cast<float>(asc) * impl->emScale;
  f->descent_ = static_cast<float>(desc) * impl->emScale;
  f->lineGap_ = static_cast<float>(gap) * impl->emScale;
  for (size_t i = 0; i < cs.size(); ++i) {
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&impl->info, static_cast<int>(cs[i]), &adv, &lsb);
    f->advances_[i] = static_cast<float>(adv) * impl->emScale;
  }
  f->impl_ = std::move(impl);
  f->loaded_ = true;
  return f;
}

Font::~Font() = default;

// Returns -1 for code points outside the set, including ASCII control characters; callers then
// take the fallback slot.
int Font::Slot(uint32_t cp) const {
  if (cp < 128) return slotOfAscii_[cp];
  auto it = slotOfOther_.find(cp);
  return it == slotOfOther_.end() ? -1 : it->second;
}

float Font::Advance(uint32_t cp) const {
  const int s = Slot(cp);
  return advances_[static_cast<size_t>(s >= 0 ? s : fallbackSlot_)];
}

float Font::Kerning(uint32_t left, uint32_t right) const {
  if (!loaded_) return 0.0f;
  return static_cast<float>(
             stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(left), static_cast<int>(right))) *
         impl_->emScale;
}

// Kerning and advances add up in em and are scaled once at the end. Without a font file, "abc" at
// size 20 measures 3 * 0.55 * 20 = 33. A newline adds no width and does not start a new line.
float Font::MeasureLine(std::string_view utf8, float size) const {
  float w = 0.0f;
  uint32_t prev = 0;
  for (size_t i = 0; i < utf8.size();) {
    const uint32_t cp = DecodeUtf8(utf8, i);
    if (cp == '\n') continue;
    if (prev) w += Kerning(prev, cp);
    w += Advance(cp);
    prev = cp;
  }
  return w * size;
}

const Font::Atlas* Font::AtlasFor(float pixelsPerEm) {
  if (!loaded_) return nullptr;
  // The small atlas serves up to 40 * 1.25 = 50 pixels per em, so it is enlarged slightly before
  // the large one takes over.
  Atlas& a = pixelsPerEm > kSmallBake * 1.25f ? large_ : small_;
  // Baked again if the image registry was cleared meanwhile.
  if (a.image == 0 || !ImageRegistry::Get(a.image)) BakeAtlas(a, &a == &large_ ? kLargeBake : kSmallBake);
  return &a;
}

// The atlas must have been baked, since its glyph list is empty until then.
const Font::Glyph& Font::GlyphIn(const Atlas& atlas, uint32_t cp) const {
  const int s = Slot(cp);
  return atlas.glyphs[static_cast<size_t>(s >= 0 ? s : fallbackSlot_)];
}

// Works in two passes: the first places every glyph box, which settles the image height, and the
// second rasterises into the image at those places.
void Font::BakeAtlas(Atlas& atlas, float pixelsPerEm) {
  const auto& cs = Charset();
  stbtt_fontinfo& info = impl_->info;
  const float scale = stbtt_ScaleForMappingEmToPixels(&info, pixelsPerEm);
  struct Box {
    int x0, y0, x1, y1, ax, ay;
  };
  std::vector<Box> boxes(cs.size());
  // Shelf packing, left to right, rows top to bottom.
  int x = kPad, y = kPad, rowH = 0;
  for (size_t i = 0; i < cs.size(); ++i) {
    Box& b = boxes[i];
    stbtt_GetCodepointBitmapBox(&info, static_cast<int>(cs[i]), scale, scale, &b.x0, &b.y0, &b.x1, &b.y1);
    const int w = b.x1 - b.x0, h = b.y1 - b.y0;
    // Starts a new row when the glyph and its padding would cross the right edge; the row just
    // closed is as tall as its tallest glyph.
    if (x + w + kPad > kAtlasWidth) {
      x = kPad;
      y += rowH + kPad;
      rowH = 0;
    }
    b.ax = x;
    b.ay = y;
    x += w + kPad;
    rowH = std::max(rowH, h);
  }
  // Doubles from 64 until the last row fits: y = 70, rowH = 30 and a pad of 2 need 102, which
  // gives 128.
  int height = 64;
  while (height < y + rowH + kPad) height *= 2;
  std::vector<unsigned char> alpha(static_cast<size_t>(kAtlasWidth * height), 0);
  atlas.glyphs.assign(cs.size(), Glyph{});
  const float W = static_cast<float>(kAtlasWidth), H = static_cast<float>(height);
  for (size_t i = 0; i < cs.size(); ++i) {
    const Box& b = boxes[i];
    const int w = b.x1 - b.x0, h = b.y1 - b.y0;
    // Blank characters such as the space keep a default glyph; their width comes from advances_.
    if (w <= 0 || h <= 0) continue;
    stbtt_MakeCodepointBitmap(&info, alpha.data() + b.ay * kAtlasWidth + b.ax, w, h, kAtlasWidth, scale, scale,
                              static_cast<int>(cs[i]));
    // One texel of the empty margin on each side keeps filtered edges whole.
    Glyph& g = atlas.glyphs[i];
    g.visible = true;
    // Bitmap boxes have y pointing down and glyph boxes have it pointing up, so y0 and y1 swap
    // roles and change sign. At 40 pixels per em, y0 = -30 and y1 = 5 give min.y = -6 / 40 = -0.15
    // and max.y = 31 / 40 = 0.775.
    g.min = glm::vec2(static_cast<float>(b.x0 - 1), static_cast<float>(-b.y1 - 1)) / pixelsPerEm;
    g.max = glm::vec2(static_cast<float>(b.x1 + 1), static_cast<float>(-b.y0 + 1)) / pixelsPerEm;
    g.uvMin = glm::vec2(static_cast<float>(b.ax - 1) / W, static_cast<float>(b.ay - 1) / H);
    g.uvMax = glm::vec2(static_cast<float>(b.ax + w + 1) / W, static_cast<float>(b.ay + h + 1) / H);
  }
  Image img;
  img.width = kAtlasWidth;
  img.height = height;
  img.name = "font:" + name_ + ":" + std::to_string(static_cast<int>(pixelsPerEm));
  img.rgba.resize(static_cast<size_t>(kAtlasWidth * height * 4));
  for (size_t i = 0; i < alpha.size(); ++i) {
    // Colour is white even where alpha is 0, so filtering at glyph edges blends only alpha and
    // does not darken them.
    img.rgba[i * 4 + 0] = img.rgba[i * 4 + 1] = img.rgba[i * 4 + 2] = 255;
    img.rgba[i * 4 + 3] = alpha[i];
  }
  atlas.pixelsPerEm = pixelsPerEm;
  atlas.image = ImageRegistry::Add(std::move(img));
}

}  // namespace engine
