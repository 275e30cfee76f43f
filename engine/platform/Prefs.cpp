#include "engine/platform/Prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

struct PrefsState {
  std::string path;
  std::map<std::string, std::string> values;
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
  std::error_code ec;
  if (!fs::exists(file, ec)) return true;
  std::ifstream in(file, std::ios::binary);
  std::string problem;
  if (!in) {
    problem = "cannot be read";
  } else {
    std::ostringstream ss;
    ss << in.rdbuf();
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
  S().values[key] = value;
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
  namespace fs = std::filesystem;
  PrefsState& s = S();
  if (s.path.empty()) return true;
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : s.values) j[k] = v;
  const std::string data = j.dump(2) + "\n";

  std::error_code ec;
  fs::path target(s.path);
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  const std::string tmp = s.path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    Log::Error("PREFS: cannot write " + tmp + ": " + std::strerror(errno));
    return false;
  }
  bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(tmp.c_str(), s.path.c_str()) != 0) {
    Log::Error("PREFS: cannot replace " + s.path + ": " + std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace engine
