#include "engine/platform/Prefs.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

using Store = std::map<std::string, std::string>;

struct PrefsState {
  std::string path;
  Store values;
  // What a save works in, with room made when the store opens, so that saving a small change
  // (a hint marked as shown in the middle of a fight) takes nothing from the heap: the store's
  // folder, the file's text, the temporary file's name, and spare entries for new keys.
  std::string dir;
  std::string text;
  std::string tmp;
  std::vector<Store::node_type> spareEntries;
  std::mt19937_64 salt{std::random_device{}()};
};

PrefsState& S() {
  static PrefsState s;
  return s;
}

bool WriteAll(int fd, const std::string& data) {
  size_t off = 0;
  while (off < data.size()) {
    ssize_t n = ::write(fd, data.data() + off, data.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    off += static_cast<size_t>(n);
  }
  return true;
}

// Temporary save files are "<store>.tmp-<pid>-<salt>": unique to the process (two games on one data
// folder never write the same one) and never one that already exists, so a file or a symlink
// planted under the name is not followed or overwritten.
std::string TempPrefix(const std::string& path) {
  return path + ".tmp-";
}

void AppendNumber(std::string& out, uint64_t n) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, end);
}

int OpenFreshTemp(const std::string& path, std::string& tmp, std::mt19937_64& salt) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    tmp.assign(path).append(".tmp-");  // TempPrefix, in the room the name already has
    AppendNumber(tmp, static_cast<uint64_t>(::getpid()));
    tmp.push_back('-');
    AppendNumber(tmp, salt() % 1000000007u);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The store as JSON text, as the JSON library writes it (an object, indented by two, keys in
// order, then a line end), into `out` without a temporary. Only stores of plain ASCII are written
// here (false for any other byte: the library checks and writes those).
bool WriteStore(const Store& values, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  auto quoted = [&out](const std::string& v) {
    out.push_back('"');
    for (const char ch : v) {
      const auto c = static_cast<unsigned char>(ch);
      if (c >= 0x80) return false;
      switch (c) {
        case '"':
          out.append("\\\"");
          break;
        case '\\':
          out.append("\\\\");
          break;
        case '\b':
          out.append("\\b");
          break;
        case '\f':
          out.append("\\f");
          break;
        case '\n':
          out.append("\\n");
          break;
        case '\r':
          out.append("\\r");
          break;
        case '\t':
          out.append("\\t");
          break;
        default:
          if (c < 0x20) {
            const char u[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
            out.append(u, sizeof u);
          } else {
            out.push_back(ch);
          }
      }
    }
    out.push_back('"');
    return true;
  };
  out.clear();
  if (values.empty()) {
    out.append("{}\n");
    return true;
  }
  out.append("{\n");
  bool first = true;
  for (const auto& [k, v] : values) {
    if (!first) out.append(",\n");
    first = false;
    out.append("  ");
    if (!quoted(k)) return false;
    out.append(": ");
    if (!quoted(v)) return false;
  }
  out.append("\n}\n");
  return true;
}

// Room for the file's text (twice what it holds now, so that it grows ahead of the store) and
// for the temporary file's name; spare entries for new keys.
constexpr size_t kSpareEntries = 16;
constexpr size_t kKeyRoom = 48;
void MakeRoom(PrefsState& s) {
  s.text.reserve(std::max<size_t>(4096, s.text.size() * 2));
  s.tmp.reserve(s.path.size() + 48);
  while (s.spareEntries.size() < kSpareEntries) {
    Store maker;
    Store::node_type node = maker.extract(maker.emplace().first);
    node.key().reserve(kKeyRoom);
    s.spareEntries.push_back(std::move(node));
  }
}

// A game killed between writing its temporary file and the rename leaves the file behind; the
// next start removes those of processes that are gone (a live one may be saving right now).
void RemoveStaleTemps(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  const std::string prefix = TempPrefix(target.filename().string());
  std::error_code ec;
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    if (pid <= 0 || pid > INT32_MAX) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::error_code typeError;
    if (!fs::is_regular_file(it->symlink_status(typeError)) || typeError) continue;
    fs::remove(it->path(), typeError);
  }
}

std::string MoveAside(const std::string& path) {
  namespace fs = std::filesystem;
  for (int i = 1; i < 1000; ++i) {
    std::string aside = path + ".unreadable-" + std::to_string(i);
    std::error_code ec;
    if (fs::exists(aside, ec)) continue;
    fs::rename(path, aside, ec);
    if (!ec) return aside;
    break;
  }
  return "";
}

}  // namespace

bool Prefs::Open(const std::string& file) {
  namespace fs = std::filesystem;
  PrefsState& s = S();
  s.path = file;
  s.values.clear();
  {
    const fs::path target(file);
    s.dir = target.has_parent_path() ? target.parent_path().string() : ".";
  }
  s.text.clear();
  MakeRoom(s);
  std::error_code ec;
  RemoveStaleTemps(file);
  if (!fs::exists(file, ec)) return true;
  std::ifstream in(file, std::ios::binary);
  std::string problem;
  if (!in) {
    problem = "cannot be read";
  } else {
    std::ostringstream ss;
    ss << in.rdbuf();
    s.text.reserve(ss.str().size() * 2);  // the next saves' room
    // The store holds strings (the saved record and the copies kept aside), so it may grow past the
    // size allowed to other JSON files; a larger file is moved aside as unreadable.
    JsonLimits limits;
    limits.maxBytes = 64u * 1024u * 1024u;
    std::string error;
    auto parsed = JsonInput::Parse(ss.str(), file, &error, limits);
    if (!parsed) {
      problem = "cannot be parsed (" + error + ")";
    } else if (const nlohmann::json& j = *parsed; !j.is_object()) {
      problem = "is not a JSON object";
    } else {
      for (auto it = j.begin(); it != j.end(); ++it) {
        if (it->is_string())
          s.values[it.key()] = it->get<std::string>();
        else
          problem = "holds a non-string value under '" + it.key() + "'";
      }
      if (!problem.empty()) s.values.clear();
    }
  }
  if (problem.empty()) return true;
  in.close();
  const std::string aside = MoveAside(file);
  Log::Error("PREFS: preference file " + file + " " + problem + "; kept as " +
             (aside.empty() ? std::string("is (could not be moved)") : aside) + ", starting with an empty store");
  if (aside.empty()) s.path.clear();  // never overwrite what we could not move away
  return false;
}

void Prefs::Close() {
  S().path.clear();
  S().values.clear();
}

const std::string& Prefs::path() {
  return S().path;
}

bool Prefs::HasKey(const std::string& key) {
  return S().values.count(key) != 0;
}

std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) {
  auto it = S().values.find(key);
  return it == S().values.end() ? defaultValue : it->second;
}

void Prefs::SetString(const std::string& key, const std::string& value) {
  PrefsState& s = S();
  if (auto it = s.values.find(key); it != s.values.end()) {
    it->second = value;
  } else if (!s.spareEntries.empty()) {
    Store::node_type node = std::move(s.spareEntries.back());
    s.spareEntries.pop_back();
    node.key() = key;
    node.mapped() = value;
    s.values.insert(std::move(node));
  } else {
    s.values.emplace(key, value);
  }
  Save();
}

void Prefs::DeleteKey(const std::string& key) {
  if (S().values.erase(key)) Save();
}

void Prefs::DeleteAll() {
  S().values.clear();
  Save();
}

const std::map<std::string, std::string>& Prefs::all() {
  return S().values;
}

bool Prefs::Save() {
  PrefsState& s = S();
  if (s.path.empty()) return true;
  if (!WriteStore(s.values, s.text)) {
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : s.values) j[k] = v;
    s.text = j.dump(2) + "\n";
  }
  int fd = OpenFreshTemp(s.path, s.tmp, s.salt);
  if (fd < 0 && errno == ENOENT) {
    // The folder has gone (or never was): made again, then the save goes on.
    std::error_code ec;
    std::filesystem::create_directories(s.dir, ec);
    fd = OpenFreshTemp(s.path, s.tmp, s.salt);
  }
  if (fd < 0) {
    Log::Error("PREFS: cannot write " + s.tmp + ": " + std::strerror(errno));
    return false;
  }
  bool ok = WriteAll(fd, s.text) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(s.tmp.c_str(), s.path.c_str()) != 0) {
    Log::Error("PREFS: cannot replace " + s.path + ": " + std::strerror(errno));
    ::unlink(s.tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  int dfd = ::open(s.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  // The next save's room: twice this one's text.
  if (s.text.size() * 2 > s.text.capacity()) s.text.reserve(s.text.size() * 2);
  return true;
}

}  // namespace engine
