#include <gtest/gtest.h>

#include "UITestKit.h"
#include "engine/core/Log.h"
#include "engine/ui/Font.h"
#include "engine/ui/Fonts.h"
#include "engine/ui/TextLayout.h"

using namespace engine;
using uitest::UIFixture;

// Measuring depends only on the font and the inputs: the same twice, growing with size and
// length, and wrapping into more lines when narrower.
TEST(UIText, MeasuringIsDeterministicAndWraps) {
  for (FontStyle style : {FontStyle::Body, FontStyle::Display}) {
    Font& font = Fonts::Get(style);
    EXPECT_TRUE(font.loaded()) << Fonts::PathOf(style);
    const glm::vec2 a = TextLayout::Measure(font, "LEVEL 12", 60.0f);
    EXPECT_EQ(a, TextLayout::Measure(font, "LEVEL 12", 60.0f));
    EXPECT_NEAR(TextLayout::Measure(font, "LEVEL 12", 120.0f).x, a.x * 2.0f, 0.01f);
    EXPECT_GT(TextLayout::Measure(font, "LEVEL 123", 60.0f).x, a.x);
    EXPECT_NEAR(a.y, font.lineHeight() * 60.0f, 0.01f);

    const std::string sentence = "Upgrade it with permanent ability";
    const glm::vec2 one = TextLayout::Measure(font, sentence, 50.0f);
    const glm::vec2 wrapped = TextLayout::Measure(font, sentence, 50.0f, one.x * 0.6f);
    EXPECT_LE(wrapped.x, one.x * 0.6f + 0.01f);
    EXPECT_NEAR(wrapped.y, one.y * 2.0f, 0.01f);
    EXPECT_NEAR(TextLayout::Measure(font, "a\nb\nc", 50.0f).y, one.y * 3.0f, 0.01f);
  }
}

// Colour tags take no room and colour their run; other tags are dropped.
TEST(UIText, RichTextColourRuns) {
  Font& font = Fonts::Get(FontStyle::Body);
  EXPECT_EQ(TextLayout::Measure(font, "<color=#FFEC1A>Legendary</color> Arrow!", 40.0f),
            TextLayout::Measure(font, "Legendary Arrow!", 40.0f));
  EXPECT_EQ(TextLayout::Measure(font, "<b>Go</b>", 40.0f), TextLayout::Measure(font, "Go", 40.0f));
  TextLayoutResult r;
  TextSettings s;
  TextLayout::Run(font, "<color=#FF6EFF>ab</color>c", s, glm::vec2(500, 100), r);
  ASSERT_EQ(r.glyphs.size(), 3u);
  EXPECT_TRUE(r.glyphs[0].hasColor);
  EXPECT_NEAR(r.glyphs[0].color.g, 0x6E / 255.0f, 1e-4f);
  EXPECT_FALSE(r.glyphs[2].hasColor);
  // An unknown tag is text.
  TextLayout::Run(font, "<x>", s, glm::vec2(500, 100), r);
  EXPECT_EQ(r.glyphs.size(), 3u);
}

// Alignment places lines in the box; best fit shrinks until the text fits.
TEST(UIText, AlignmentAndBestFit) {
  Font& font = Fonts::Get(FontStyle::Display);
  TextSettings s;
  s.fontSize = 50.0f;
  TextLayoutResult r;
  const glm::vec2 box(600, 200);
  const float w = TextLayout::Measure(font, "NEXT", 50.0f).x;
  struct Case {
    TextAlign align;
    float x;
  } cases[] = {
      {TextAlign::MiddleLeft, 0.0f}, {TextAlign::MiddleCenter, (600 - w) / 2}, {TextAlign::MiddleRight, 600 - w}};
  for (const Case& c : cases) {
    s.align = c.align;
    TextLayout::Run(font, "NEXT", s, box, r);
    ASSERT_FALSE(r.glyphs.empty());
    EXPECT_NEAR(r.glyphs[0].pen.x, c.x, 0.01f);
  }
  s.align = TextAlign::UpperLeft;
  TextLayout::Run(font, "NEXT", s, box, r);
  EXPECT_NEAR(r.glyphs[0].pen.y, 200 - font.ascent() * 50 - font.lineGap() * 25, 0.01f);

  s.bestFit = true;
  s.wrap = false;
  s.minFontSize = 10.0f;
  TextLayout::Run(font, "A VERY LONG BUTTON CAPTION", s, glm::vec2(300, 200), r);
  EXPECT_LT(r.fontSize, 50.0f);
  EXPECT_LE(r.size.x, 300.01f);
}

// A missing font file: one error line naming the path; text still lays out and nothing is drawn.
TEST(UIText, MissingFontLogsOnceAndFallsBack) {
  LogCapture log;
  Fonts::SetPath(FontStyle::Body, "/nonexistent/Missing.ttf");
  {
    UIFixture f;
    SceneObject* o = f.Panel("label", f.root(), {600, 100});
    UIText* t = o->AddComponent<UIText>();
    t->text = "LEVEL 4";
    f.Tick(3);
    const glm::vec2 size = t->PreferredSize();
    EXPECT_GT(size.x, 0.0f);
    EXPECT_EQ(size, t->PreferredSize());
    EXPECT_TRUE(f.ui().drawList().indices.empty());
  }
  int errors = 0;
  for (const auto& l : log.lines())
    if (l.level == LogLevel::Error && l.message.find("/nonexistent/Missing.ttf") != std::string::npos) ++errors;
  EXPECT_EQ(errors, 1);
  Fonts::Reset();
}

// A label draws one glyph quad per visible character with the font atlas, coverage in alpha.
TEST(UIText, LabelDrawsGlyphQuads) {
  UIFixture f(720, 1280);
  SceneObject* o = f.Panel("label", f.root(), {600, 100});
  UIText* t = o->AddComponent<UIText>();
  t->text = "LEVEL 4";
  t->color = glm::vec4(1, 1, 0, 1);
  f.Tick();
  const UIDrawList& dl = f.ui().drawList();
  ASSERT_EQ(dl.commands.size(), 1u);
  EXPECT_TRUE(dl.commands[0].alphaOnlyImage);
  EXPECT_EQ(dl.indices.size(), 6u * 6u);  // six visible characters
  t->outline = true;
  f.Tick();
  EXPECT_EQ(f.ui().drawList().indices.size(), 9u * 6u * 6u);
}
