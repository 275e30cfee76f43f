/*
 * Serves named assets from one shared state: object templates built by code on first use, settings
 * JSON with overrides laid over it, and text files. A template must be registered before it is
 * asked for, and once built it stays until replaced or cleared. Settings and text are read under a
 * root folder, searched for on first need unless SetRoot named one. LoadTemplateAsync builds at
 * once, but within a scene a template that was not yet built is reported done only in a later
 * frame, through AssetSystem.
 */
#include "engine/assets/Assets.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneSystem.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

struct TemplateEntry {
  Assets::TemplateBuilder builder;
  std::unique_ptr<SceneObject> root;
};

struct AssetState {
  std::string root;
  std::map<std::string, TemplateEntry> templates;
  // Keyed by type as well as name, so one file can be cached as several types without a value
  // coming back as the wrong one.
  std::map<std::pair<std::string, std::type_index>, std::shared_ptr<void>> settings;
  nlohmann::json overrides = nlohmann::json::object();
};

AssetState& S() {
  // Made on the first call, so code that registers templates during static initialisation finds it
  // ready.
  static AssetState s;
  return s;
}

// Finishes pending loads at the start of a frame after the one that asked.
class AssetSystem : public SceneSystem {
 public:
  struct Pending {
    std::shared_ptr<TaskState> task;
    int64_t frame;
    bool failed;
    std::string error;
  };
  int order() const override { return -100; }
  void OnFrameBegin() override {
    if (pending.empty()) return;
    size_t w = 0;
    for (size_t i = 0; i < pending.size(); ++i) {
      Pending& p = pending[i];
      // A load asked for in frame 10 stays queued while the count is 10 and completes once it
      // reads 11.
      if (p.frame < Time::frameCount) {
        p.task->failed = p.failed;
        p.task->error = p.error;
        p.task->done = true;
      } else {
        pending[w++] = std::move(p);
      }
    }
    pending.resize(w);
  }
  std::vector<Pending> pending;
};

}  // namespace

void Assets::CompleteNextFrame(std::shared_ptr<TaskState> task, bool failed, std::string error) {
  Scene* scene = Scene::Current();
  // Without a scene no OnFrameBegin would come to finish the task, so it completes here.
  if (!scene) {
    task->failed = failed;
    task->error = std::move(error);
    task->done = true;
    return;
  }
  scene->System<AssetSystem>().pending.push_back({std::move(task), Time::frameCount, failed, std::move(error)});
}

void Assets::SetRoot(const std::string& dir) {
  S().root = dir;
}

const std::string& Assets::root() {
  if (S().root.empty()) S().root = FindDefaultRoot();
  return S().root;
}

std::string Assets::InstalledRoot() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const fs::path dir = (exe.parent_path() / QUIVER_INSTALLED_ASSETS).lexically_normal();
  // A folder of settings assets, not just any folder of that name.
  if (!fs::is_regular_file(dir / "LevelCollection.json", ec)) return {};
  return dir.string();
}

// The first match wins: the environment variable, the installed folder, an assets folder near the
// executable, one in the working directory, then the path set at build time.
std::string Assets::FindDefaultRoot() {
  namespace fs = std::filesystem;
  if (const char* env = std::getenv("QUIVER_ASSETS"); env && *env) return env;
  if (std::string installed = InstalledRoot(); !installed.empty()) return installed;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // Walks up from the executable: for /a/b/bin/app it tries /a/b/bin/assets, /a/b/assets and
    // /a/assets, and stops before the file system root.
    for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
      if (fs::is_directory(dir / "assets", ec)) return (dir / "assets").string();
    }
  }
  if (fs::is_directory("assets", ec)) return fs::absolute("assets", ec).string();
  return QUIVER_SOURCE_ASSETS;
}

bool Assets::IsValidKey(std::string_view key) {
  if (key.empty()) return false;
  if (key.front() == '/' || key.front() == '~') return false;
  if (key.size() > 1 && key[1] == ':') return false;  // drive letters
  if (key.find('\\') != std::string_view::npos) return false;
  if (key.find('\0') != std::string_view::npos) return false;
  // No ".." path element anywhere.
  size_t start = 0;
  // Only a whole element counts: "a/../b" is refused, "a..b" passes. For a key ending in '/',
  // start equals size(), which substr still accepts, and the last element is empty.
  while (start <= key.size()) {
    size_t end = key.find('/', start);
    std::string_view part = key.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part == "..") return false;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return true;
}

bool Assets::CheckKey(std::string_view key, const char* what) {
  if (IsValidKey(key)) return true;
  Log::Error(std::string("ASSETS: refused ") + what + " key '" + std::string(key) +
             "': keys are relative names without '..' or backslashes");
  return false;
}

void Assets::RegisterTemplate(const std::string& key, TemplateBuilder builder) {
  if (!CheckKey(key, "template")) return;
  auto& e = S().templates[key];
  e.builder = std::move(builder);
  // Dropping the old root makes the next GetTemplate run the new builder. Pointers handed out
  // earlier for this key are no longer valid.
  e.root.reset();
}

bool Assets::HasTemplate(const std::string& key) {
  return S().templates.count(key) != 0;
}

std::vector<std::string> Assets::TemplateKeys() {
  std::vector<std::string> keys;
  for (auto& [k, v] : S().templates) keys.push_back(k);
  return keys;
}

SceneObject* Assets::GetTemplate(const std::string& key) {
  if (!CheckKey(key, "template")) return nullptr;
  auto it = S().templates.find(key);
  if (it == S().templates.end()) {
    Log::Error("ASSETS: unknown template '" + key + "'");
    return nullptr;
  }
  TemplateEntry& e = it->second;
  if (!e.root) {
    // The root is stored before the builder runs, so a builder that asks for its own key gets the
    // unfinished object instead of recursing. Map entries do not move, so `e` stays valid if the
    // builder registers other templates.
    e.root = std::make_unique<SceneObject>(key);
    if (e.builder) e.builder(*e.root);
  }
  return e.root.get();
}

AssetRequest<SceneObject> Assets::LoadTemplateAsync(const std::string& key) {
  AssetRequest<SceneObject> req;
  auto s = req.state();
  auto built = S().templates.find(key);
  // Read before GetTemplate, which builds the template and would make it look cached every time.
  const bool cached = built != S().templates.end() && built->second.root;
  SceneObject* t = GetTemplate(key);
  if (t) {
    // Non-owning: templates live in the catalog for the whole run.
    s->value = std::shared_ptr<SceneObject>(std::shared_ptr<SceneObject>{}, t);
  }
  if (cached && t) {
    s->task->done = true;  // already loaded: at once, so a level of cached templates builds in one frame
    return req;
  }
  CompleteNextFrame(s->task, t == nullptr, t ? "" : "cannot load template '" + key + "'");
  return req;
}

void Assets::SetOverrides(const nlohmann::json& overridesByKey) {
  S().overrides = overridesByKey.is_object() ? overridesByKey : nlohmann::json::object();
  S().settings.clear();
}

std::optional<nlohmann::json> Assets::LoadSettingsJson(const std::string& key, std::string* error) {
  const std::string file = root() + "/" + key + ".json";
  auto json = JsonReader::ParseFile(file, error);
  if (!json) return std::nullopt;
  auto ov = S().overrides.find(key);
  // A merge patch goes into nested objects, replaces arrays whole and removes members set to null:
  // {"b":{"c":5,"d":null}} over {"a":1,"b":{"c":2,"d":3}} gives {"a":1,"b":{"c":5}}.
  if (ov != S().overrides.end() && ov->is_object() && json->is_object()) json->merge_patch(*ov);
  return json;
}

std::shared_ptr<void> Assets::CachedSettings(const std::string& key, std::type_index type) {
  auto it = S().settings.find({key, type});
  return it == S().settings.end() ? nullptr : it->second;
}

void Assets::CacheSettings(const std::string& key, std::type_index type, std::shared_ptr<void> value) {
  S().settings[{key, type}] = std::move(value);
}

std::optional<std::string> Assets::LoadText(std::string_view path) {
  if (!CheckKey(path, "text")) return std::nullopt;
  namespace fs = std::filesystem;
  const std::string base = root() + "/" + std::string(path);
  for (const std::string& candidate : {base, base + ".json"}) {
    std::error_code ec;
    // The exact name is tried first, then the one with .json, so "levels/1" can find
    // "levels/1.json". The first file found decides: if reading it fails, the other is not tried.
    if (!fs::is_regular_file(candidate, ec)) continue;
    // Text resources are JSON (levels): no larger than a JSON file may be, and a larger one is
    // refused before it is read into memory.
    std::string error;
    auto text = JsonInput::ReadFile(candidate, &error, JsonLimits{}.maxBytes);
    if (!text) Log::Error("ASSETS: " + error);
    return text;
  }
  Log::Error("ASSETS: text resource '" + std::string(path) + "' not found under " + root());
  return std::nullopt;
}

void Assets::ClearSettingsCache() {
  S().settings.clear();
}

void Assets::ClearAll() {
  S().settings.clear();
  // Destroys the built templates, so pointers from GetTemplate and values from LoadTemplateAsync,
  // which do not own them, must no longer be used. The root folder setting is kept.
  S().templates.clear();
  S().overrides = nlohmann::json::object();
}

}  // namespace engine
