#pragma once
// The asset catalog: object templates and settings records by key, text resources by path.
//
// Keys and paths are relative names under the assets folder: no absolute paths, no "..", no
// backslashes. A bad key is refused with an error line and its load completes as failed.
//
// Loads are asynchronous in the engine's sense: the request completes on a later frame (or at
// once when the asset is already loaded), and a routine can co_await it:
//
//   auto req = engine::Assets::LoadSettingsAsync<EnemySettings>("EnemySettings");
//   co_await req;
//   if (req.ok()) settings = req.shared();
//
// Settings files are assets/<key>.json, read with engine::JsonReader through the record's
// ReadJson(JsonReader&, T&). A file that is missing, unreadable, not an object, or has a field
// of the wrong type does not load: error lines name the file and each bad field. Templates are object trees built by
// code registered under a key; the tree is built once, on first use, and kept, so changing it changes every later copy.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Task.h"

namespace engine {

template <class T>
class AssetRequest {
 public:
  struct State {
    std::shared_ptr<TaskState> task = std::make_shared<TaskState>();
    std::shared_ptr<T> value;
  };
  AssetRequest() : s_(std::make_shared<State>()) {}

  bool IsDone() const { return s_->task->done; }
  bool ok() const { return s_->task->done && !s_->task->failed && s_->value; }
  const std::string& error() const { return s_->task->error; }
  T* get() const { return s_->value.get(); }
  std::shared_ptr<T> shared() const { return s_->value; }
  Task task() const { return Task(s_->task); }
  operator Task() const { return task(); }

  std::shared_ptr<State> state() const { return s_; }

 private:
  std::shared_ptr<State> s_;
};

template <class T>
TaskAwaiter operator co_await(const AssetRequest<T>& r) {
  return TaskAwaiter{r.task()};
}

class Assets {
 public:
  // ---- the assets folder ----
  static void SetRoot(const std::string& dir);
  static const std::string& root();
  // $QUIVER_ASSETS, then an installed game's folder (InstalledRoot), then assets/ beside the
  // executable or in a folder above it, then ./assets, then the source tree's.
  static std::string FindDefaultRoot();
  // The assets of an installed game, found from the executable's own path (bin/quiver reads
  // share/quiver under the same prefix); empty when this executable is not installed so.
  static std::string InstalledRoot();

  static bool IsValidKey(std::string_view key);
  // Logs "ASSETS: refused key ..." and returns false for a bad key.
  static bool CheckKey(std::string_view key, const char* what);

  // ---- templates ----
  using TemplateBuilder = std::function<void(SceneObject& root)>;
  static void RegisterTemplate(const std::string& key, TemplateBuilder builder);
  static bool HasTemplate(const std::string& key);
  static std::vector<std::string> TemplateKeys();  // sorted
  // Builds the template on first use; nullptr with an error line for an unknown key.
  static SceneObject* GetTemplate(const std::string& key);
  static AssetRequest<SceneObject> LoadTemplateAsync(const std::string& key);

  // ---- settings ----
  // Per-key field overrides (the runner's scenario "settings"), merged over the file's JSON.
  static void SetOverrides(const nlohmann::json& overridesByKey);
  template <class T>
  static std::shared_ptr<T> LoadSettings(const std::string& key);
  template <class T>
  static AssetRequest<T> LoadSettingsAsync(const std::string& key);

  // ---- text ----
  // assets/<path>, or assets/<path>.json when the first is absent. nullopt (with an error line)
  // when the path is refused, nothing can be read or the file is larger than a JSON file may be
  // (JsonLimits::maxBytes).
  static std::optional<std::string> LoadText(std::string_view path);

  // Drops cached settings (not templates); tests use it after editing files.
  static void ClearSettingsCache();
  static void ClearAll();  // settings, templates, overrides and builders

  // Internals used by the templates above.
  static std::optional<nlohmann::json> LoadSettingsJson(const std::string& key, std::string* error);
  static std::shared_ptr<void> CachedSettings(const std::string& key, std::type_index type);
  static void CacheSettings(const std::string& key, std::type_index type, std::shared_ptr<void> value);
  // Marks the task done at the start of the next frame.
  static void CompleteNextFrame(std::shared_ptr<TaskState> task, bool failed, std::string error);
};

template <class T>
std::shared_ptr<T> Assets::LoadSettings(const std::string& key) {
  if (!CheckKey(key, "settings")) return nullptr;
  if (auto cached = CachedSettings(key, std::type_index(typeid(T)))) return std::static_pointer_cast<T>(cached);
  std::string error;
  auto json = LoadSettingsJson(key, &error);
  if (!json) return nullptr;
  auto value = std::make_shared<T>();
  const std::string file = root() + "/" + key + ".json";
  if (!json->is_object()) {
    Log::Error("ASSETS: " + file + ": a settings asset must be a JSON object");
    return nullptr;
  }
  JsonReader r(*json, file);
  ReadJson(r, *value);
  if (!r.ok()) {
    // Each wrong-typed field has been named in an error line; a settings asset with any of
    // them does not load, as a missing or unreadable one does not.
    Log::Error("ASSETS: " + file + ": settings '" + key + "' not loaded (" + std::to_string(r.errors()) +
               " wrong field" + (r.errors() == 1 ? "" : "s") + ")");
    return nullptr;
  }
  CacheSettings(key, std::type_index(typeid(T)), value);
  return value;
}

template <class T>
AssetRequest<T> Assets::LoadSettingsAsync(const std::string& key) {
  AssetRequest<T> req;
  auto s = req.state();
  if (!IsValidKey(key)) {
    CheckKey(key, "settings");
    CompleteNextFrame(s->task, true, "refused key");
    return req;
  }
  if (auto cached = CachedSettings(key, std::type_index(typeid(T)))) {
    s->value = std::static_pointer_cast<T>(cached);
    s->task->done = true;  // already loaded: at once
    return req;
  }
  s->value = LoadSettings<T>(key);
  CompleteNextFrame(s->task, s->value == nullptr, s->value ? "" : "cannot load settings '" + key + "'");
  return req;
}

}  // namespace engine
