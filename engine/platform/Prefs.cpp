#include "engine/platform/Prefs.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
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

// Temporary save files are "<store>.tmp-<pid>-<salt>": unique to the process (two games on one data
// folder never write the same one) and never one that already exists, so a file or a symlink
// planted under the name is not followed or overwritten.
std::string TempPrefix(const std::string& path) {
  return path + ".tmp-";
}

int OpenFreshTemp(const std::string& path, std::string& tmp) {
  static std::mt19937_64 salt{std::random_device{}()};
  for (int attempt = 0; attempt < 16; ++attempt) {
    tmp = TempPrefix(path) + std::to_string(::getpid()) + "-" + std::to_string(salt() % 1000000007u);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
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
  std::string tmp;
  const int fd = OpenFreshTemp(s.path, tmp);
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
