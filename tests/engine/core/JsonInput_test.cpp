// The JSON entry point: hostile texts are refused with the place and the field, never thrown;
// numbers go into fields only when they fit.
#include "engine/core/JsonInput.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"

namespace {

// Opens depth arrays and closes them again: Nested(2) is "[[]]". The column of the first bracket
// that goes too deep is therefore the limit plus one.
std::string Nested(int depth) {
  return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

}  // namespace

TEST(JsonInput, HostileTextsAreRefusedWithThePlaceAndTheField) {
  struct Case {
    const char* label;
    std::string text;
    std::string expected;  // fragment of the error
  };
  // Positions count from 1 and name where the trouble starts: in the second case column 17 is the
  // minus sign, and in the third column 65 is the first bracket past the 64 allowed. The oversized
  // text is 4194304 spaces plus two brackets, so it is over the limit by two bytes.
  const Case cases[] = {
      {"a number no double holds", R"({"a": {"b": [1, 1e400]}})", "field 'a.b[1]': number overflow"},
      {"and its negative", "{\n  \"LevelIndex\": -1e400\n}", "line 2, column 17, field 'LevelIndex'"},
      {"60,000 nested arrays", Nested(60000), "line 1, column 65: arrays and objects nest deeper than 64"},
      {"deep inside an object", R"({"k": )" + Nested(70) + "}", "nest deeper than 64"},
      {"larger than a JSON file may be", "[" + std::string(4u * 1024u * 1024u, ' ') + "]", "more than the 4194304"},
      {"too many values",
       "[" +
           [] {
             // 500001 zeros here and one after the loop make 500002 numbers. At about 1 MB the
             // text stays well under the size limit, so the limit on values is the one it meets.
             std::string s;
             for (int i = 0; i < 500001; ++i) s += "0,";
             return s;
           }() +
           "0]",
       "more than 500000 values"},
      {"cut short", R"({"a": [1, 2)", "field 'a[2]'"},
      {"not JSON", "oops", "line 1, column 1"},
      {"empty", "", "line 1, column 1"},
      {"bad UTF-8 in a string", "[\"\xff\xfe\"]", "line 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string error;
    std::optional<nlohmann::json> json;
    EXPECT_NO_THROW(json = engine::JsonInput::Parse(c.text, "x.json", &error));
    EXPECT_FALSE(json.has_value());
    // rfind with position 0 matches only at the very start, so this checks that each error begins
    // with the file name.
    EXPECT_EQ(error.rfind("x.json: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
  // At the limits themselves the text reads.
  EXPECT_TRUE(engine::JsonInput::Parse(Nested(64), "x.json", nullptr));
  // 1e300 fits a double. The 30-digit integer fits no 64-bit type but is still within a double's
  // range, so it is accepted too.
  EXPECT_TRUE(engine::JsonInput::Parse(R"({"big": 1e300, "huge": 123456789012345678901234567890, "s": "[[[["})",
                                       "x.json", nullptr));
}

TEST(JsonInput, NumbersGoIntoFieldsOnlyWhenTheyFit) {
  struct Case {
    const char* text;
    bool intFits;
    int asInt;
    bool floatFits;
  };
  // The value decides, not the spelling: 3.0 and 1e2 are whole and go into an int, 2.5 does not.
  // 2147483648 is one past INT_MAX and is refused as an integer, yet a float takes it. Booleans
  // and strings are refused by both.
  const Case cases[] = {
      {"7", true, 7, true},
      {"3.0", true, 3, true},
      {"1e2", true, 100, true},
      {"-2147483648", true, INT_MIN, true},
      {"2147483647", true, INT_MAX, true},
      {"2147483648", false, 0, true},
      {"-2147483649", false, 0, true},
      {"2147483647.0", true, INT_MAX, true},
      {"2147483648.0", false, 0, true},
      {"1e10", false, 0, true},
      {"-1e19", false, 0, true},
      {"18446744073709551615", false, 0, true},
      {"2.5", false, 0, true},
      {"1e300", false, 0, false},
      {"-1e300", false, 0, false},
      {"true", false, 0, false},
      {"\"3\"", false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto j = nlohmann::json::parse(c.text);
    int i = 0;
    EXPECT_EQ(engine::JsonInput::Integer(j, i), c.intFits);
    // In the refused cases asInt is 0, the value i started with: a number that does not fit must
    // leave the target untouched.
    EXPECT_EQ(i, c.asInt);
    float f = 0.0f;
    EXPECT_EQ(engine::JsonInput::Float(j, f), c.floatFits);
  }
  int64_t big = 0;
  // This is 2^63, one more than an int64_t can hold, while its negative below is exactly the
  // smallest value and fits. 9.3e18 is over the same limit in floating-point form.
  EXPECT_FALSE(engine::JsonInput::Integer(nlohmann::json::parse("9223372036854775808"), big));
  EXPECT_FALSE(engine::JsonInput::Integer(nlohmann::json::parse("9.3e18"), big));
  EXPECT_TRUE(engine::JsonInput::Integer(nlohmann::json::parse("-9223372036854775808"), big));
  uint8_t small = 0;
  EXPECT_FALSE(engine::JsonInput::Integer(nlohmann::json::parse("-1"), small));
  EXPECT_FALSE(engine::JsonInput::Integer(nlohmann::json::parse("256"), small));
  // The same 1e300 that a float refuses above fits here: the range checked is that of the target
  // type.
  double d = 0.0;
  EXPECT_TRUE(engine::JsonInput::Float(nlohmann::json::parse("1e300"), d));
}

TEST(JsonInput, APreviewOfAnyValueIsShortAndShallow) {
  // Built in memory, deeper than any parse allows: the preview must not recurse down it.
  nlohmann::json deep = nlohmann::json::array();
  // Each pass moves the value so far into a new one-element array, adding a level without copying
  // those below. The preview shows four levels and replaces the rest with dots.
  for (int i = 0; i < 100000; ++i) deep = nlohmann::json::array({std::move(deep)});
  EXPECT_EQ(engine::JsonInput::Preview(deep), "[[[[...]]]]");
  const std::string preview = engine::JsonInput::Preview(nlohmann::json(std::string(100000, 'x')));
  // 60 is the whole length, including any mark for the cut. The short object below comes back
  // complete.
  EXPECT_EQ(preview.size(), 60u);
  EXPECT_EQ(engine::JsonInput::Preview(nlohmann::json::parse(R"({"a":[1,2],"b":"c"})")), R"({"a":[1,2],"b":"c"})");
}

TEST(JsonReader, NumbersAFieldCannotHoldAreErrorsNamingTheFieldAndKeepTheDefault) {
  // The defaults are distinct and not zero, so a field that was cleared or partly written would be
  // noticed.
  struct Record {
    int level = 4;
    float speed = 1.5f;
    glm::vec3 at{1, 2, 3};
    uint8_t small = 9;
  };
  struct Case {
    const char* text;
    const char* field;
  };
  const Case cases[] = {
      {R"({"level": 1e10})", "field 'level' should be a whole number from -2147483648 to 2147483647"},
      {R"({"level": 2147483648})", "field 'level'"},
      {R"({"level": 2.5})", "field 'level'"},
      {R"({"speed": 1e300})", "field 'speed' should be a number a float can hold"},
      {R"({"at": {"x": 1e300}})", "field 'at.x'"},
      {R"({"at": [0, 1e39, 0]})", "field 'at'"},
      {R"({"small": 300})", "field 'small'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Record r;
    // Must exist before the reader runs, or the errors it logs would not be captured.
    engine::LogCapture log;
    const nlohmann::json json = nlohmann::json::parse(c.text);
    engine::JsonReader reader(json, "T.json");
    reader.Field("level", r.level);
    reader.Field("speed", r.speed);
    reader.Field("at", r.at);
    reader.Field("small", r.small);
    EXPECT_FALSE(reader.ok());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, std::string("T.json: ") + c.field)) << log.lines()[0].message;
    EXPECT_EQ(r.level, 4);
    EXPECT_EQ(r.speed, 1.5f);
    // Covers partial writes: in [0, 1e39, 0] the zeros are valid and only 1e39 is beyond a float,
    // about 3.4e38 at most. The whole vector must keep its default, not take the parts that fit.
    EXPECT_EQ(r.at, glm::vec3(1, 2, 3));
    EXPECT_EQ(r.small, 9);
  }
}
