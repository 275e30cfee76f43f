#include "engine/core/JsonInput.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace engine {

namespace {

// Line and column (1-based) of the byte at offset.
void Locate(std::string_view text, size_t offset, JsonError& e) {
  e.line = 1;
  e.column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++e.line;
      e.column = 1;
    } else {
      ++e.column;
    }
  }
}

// Offset of the bracket that first nests deeper than maxDepth, or npos. Strings are skipped, so
// a valid text is measured exactly; an invalid one fails in the parse that follows anyway.
size_t FirstTooDeep(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

// The library's message without its "[json.exception...]" tag and its own position.
std::string Reason(const std::string& what) {
  std::string r = what;
  if (r.rfind("[json.exception.", 0) == 0)
    if (auto close = r.find("] "); close != std::string::npos) r = r.substr(close + 2);
  if (r.rfind("parse error", 0) == 0)
    if (auto colon = r.find(": "); colon != std::string::npos) r = r.substr(colon + 2);
  return r;
}

// A streaming pass that builds nothing: it counts values and follows the path of the value
// being read, so that the first problem can be named by its field.
class Checker {
 public:
  using json = nlohmann::json;
  explicit Checker(size_t maxValues) : maxValues_(maxValues) {}

  bool null() { return Value(); }
  bool boolean(bool) { return Value(); }
  bool number_integer(json::number_integer_t) { return Value(); }
  bool number_unsigned(json::number_unsigned_t) { return Value(); }
  bool number_float(json::number_float_t, const json::string_t&) { return Value(); }
  bool string(json::string_t&) { return Value(); }
  bool binary(json::binary_t&) { return Value(); }
  bool start_object(std::size_t) { return Open(false); }
  bool key(json::string_t& k) {
    if (!frames_.empty()) frames_.back().key = k;
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(true); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t position, const std::string& lastToken, const nlohmann::detail::exception& ex) {
    failed_ = true;
    // position counts the characters read, the offending one included; a number too large is
    // pointed at by its first character.
    const size_t back = ex.id == 406 ? lastToken.size() : 1;
    position_ = position > back ? position - back : 0;
    message_ = Reason(ex.what());
    path_ = Path(false);
    return false;
  }

  bool failed() const { return failed_; }
  size_t position() const { return position_; }
  const std::string& message() const { return message_; }
  const std::string& path() const { return path_; }
  bool tooMany() const { return tooMany_; }

 private:
  struct Frame {
    bool array = false;
    size_t next = 0;     // arrays: index of the next element
    size_t current = 0;  // arrays: index of the element being read
    std::string key;     // objects: the last key
  };

  bool Value() {
    if (!frames_.empty() && frames_.back().array) frames_.back().current = frames_.back().next++;
    if (++values_ > maxValues_) {
      tooMany_ = true;
      failed_ = true;
      path_ = Path(true);
      return false;
    }
    return true;
  }
  bool Open(bool array) {
    if (!Value()) return false;
    frames_.push_back({array, 0, 0, {}});
    return true;
  }
  bool Close() {
    if (!frames_.empty()) frames_.pop_back();
    return true;
  }
  // inValue: the innermost array's element has been started (use its current index).
  std::string Path(bool inValue) const {
    std::string p;
    for (size_t i = 0; i < frames_.size(); ++i) {
      const Frame& f = frames_[i];
      const bool innermost = i + 1 == frames_.size();
      if (f.array) {
        p += "[" + std::to_string(innermost && !inValue ? f.next : f.current) + "]";
      } else if (!f.key.empty()) {
        if (!p.empty()) p += ".";
        p += f.key;
      }
    }
    return p;
  }

  size_t maxValues_;
  size_t values_ = 0;
  std::vector<Frame> frames_;
  bool failed_ = false;
  bool tooMany_ = false;
  size_t position_ = 0;
  std::string message_;
  std::string path_;
};

void PreviewInto(const nlohmann::json& v, int depth, std::string& out, size_t limit) {
  if (out.size() > limit) return;
  switch (v.type()) {
    case nlohmann::json::value_t::array: {
      if (depth >= 3) {
        out += v.empty() ? "[]" : "[...]";
        return;
      }
      out += "[";
      bool first = true;
      for (const auto& item : v) {
        if (out.size() > limit) break;
        if (!first) out += ",";
        first = false;
        PreviewInto(item, depth + 1, out, limit);
      }
      out += "]";
      return;
    }
    case nlohmann::json::value_t::object: {
      if (depth >= 3) {
        out += v.empty() ? "{}" : "{...}";
        return;
      }
      out += "{";
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (out.size() > limit) break;
        if (!first) out += ",";
        first = false;
        out += nlohmann::json(it.key()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ":";
        PreviewInto(it.value(), depth + 1, out, limit);
      }
      out += "}";
      return;
    }
    case nlohmann::json::value_t::string: {
      const std::string& str = v.get_ref<const std::string&>();
      const nlohmann::json shortened = str.size() > limit ? nlohmann::json(str.substr(0, limit)) : v;
      out += shortened.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      return;
    }
    default:
      // Scalars dump without recursion; invalid UTF-8 in strings is replaced, never thrown.
      out += v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
}

}  // namespace

std::string JsonError::ToText() const {
  std::string s;
  if (line > 0) s = "line " + std::to_string(line) + ", column " + std::to_string(column);
  if (!field.empty()) s += (s.empty() ? "" : ", ") + std::string("field '") + field + "'";
  return s.empty() ? message : s + ": " + message;
}

std::optional<nlohmann::json> JsonInput::Parse(std::string_view text, const std::string& name, std::string* error,
                                               JsonLimits limits, JsonError* detail) {
  JsonError e;
  auto fail = [&]() -> std::optional<nlohmann::json> {
    if (error) *error = name + ": " + e.ToText();
    if (detail) *detail = e;
    return std::nullopt;
  };
  if (text.size() > limits.maxBytes) {
    e.message = "is " + std::to_string(text.size()) + " bytes, more than the " + std::to_string(limits.maxBytes) +
                " a JSON file may hold";
    return fail();
  }
  if (size_t at = FirstTooDeep(text, limits.maxDepth); at != std::string_view::npos) {
    Locate(text, at, e);
    e.message = "arrays and objects nest deeper than " + std::to_string(limits.maxDepth) + " levels";
    return fail();
  }
  try {
    Checker checker(limits.maxValues);
    nlohmann::json::sax_parse(text.begin(), text.end(), &checker);
    if (checker.failed()) {
      e.field = checker.path();
      if (checker.tooMany()) {
        e.message = "holds more than " + std::to_string(limits.maxValues) + " values";
      } else {
        Locate(text, checker.position(), e);
        e.message = checker.message();
      }
      return fail();
    }
    // The text is known to be valid, small and shallow: building it cannot fail but for memory.
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const std::exception& ex) {
    e.message = Reason(ex.what());
    return fail();
  }
}

std::optional<std::string> JsonInput::ReadFile(const std::string& path, std::string* error, size_t maxBytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path + ": cannot be opened";
    return std::nullopt;
  }
  // Read at most one byte more than allowed: enough to tell that the file is too large.
  std::string text;
  char buffer[16384];
  while (in && text.size() <= maxBytes) {
    in.read(buffer, sizeof buffer);
    text.append(buffer, static_cast<size_t>(in.gcount()));
  }
  if (in.bad()) {
    if (error) *error = path + ": cannot be read";
    return std::nullopt;
  }
  if (text.size() > maxBytes) {
    if (error) *error = path + ": is larger than the " + std::to_string(maxBytes) + " bytes a JSON file may hold";
    return std::nullopt;
  }
  return text;
}

std::optional<nlohmann::json> JsonInput::ParseFile(const std::string& path, std::string* error, JsonLimits limits) {
  auto text = ReadFile(path, error, limits.maxBytes);
  if (!text) return std::nullopt;
  return Parse(*text, path, error, limits);
}

std::string JsonInput::Preview(const nlohmann::json& value, size_t maxChars) {
  std::string out;
  PreviewInto(value, 0, out, maxChars);
  if (out.size() > maxChars) out = out.substr(0, maxChars > 3 ? maxChars - 3 : 0) + "...";
  return out;
}

const char* JsonInput::TypeName(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::object:
      return "an object";
    case nlohmann::json::value_t::array:
      return "an array";
    case nlohmann::json::value_t::string:
      return "a string";
    case nlohmann::json::value_t::boolean:
      return "a bool";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return "an integer";
    case nlohmann::json::value_t::number_float:
      return "a number";
    default:
      return "an unsupported value";
  }
}

}  // namespace engine
