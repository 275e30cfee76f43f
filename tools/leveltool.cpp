// Checks level descriptions and prints a report per level.
//
//   leveltool                       every level of assets/LevelCollection.json
//   leveltool --assets DIR          the same under another assets folder
//   leveltool FILE.json ...         the given files
//   leveltool --strict              warnings fail too
//
// Exit code 0 when every level passes, 1 when one has errors, 2 when the collection cannot be read.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <set>

#include "content/scenery/KnownTemplates.h"
#include "engine/assets/Assets.h"
#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "game/level/LevelCollection.h"
#include "game/level/LevelValidator.h"

namespace fs = std::filesystem;

namespace {

// At most the size any JSON file may have; a larger one reads as a file that cannot be read.
std::optional<std::string> ReadFile(const fs::path& p, std::string* error) {
  return engine::JsonInput::ReadFile(p.string(), error, engine::JsonLimits{}.maxBytes);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Checks Quiver level descriptions"};
  std::string assetsDir;
  std::vector<std::string> files;
  bool strict = false, quiet = false;
  app.add_option("--assets", assetsDir, "assets folder (default: the game's)");
  app.add_flag("--strict", strict, "count warnings as errors");
  app.add_flag("--quiet", quiet, "print only levels with issues and the total");
  app.add_option("files", files, "level files to check instead of the collection");
  CLI11_PARSE(app, argc, argv);

  engine::Log::SetConsoleEnabled(false);  // problems go into the report, not twice to the console
  if (assetsDir.empty()) assetsDir = engine::Assets::FindDefaultRoot();
  const LevelValidator validator([](const std::string& key) { return content::RoleOfLevelTemplate(key); });

  struct Item {
    std::string name;
    fs::path path;
  };
  std::vector<Item> items;
  std::vector<std::string> notes;
  if (files.empty()) {
    const fs::path collectionFile = fs::path(assetsDir) / "LevelCollection.json";
    auto json = engine::JsonReader::ParseFile(collectionFile.string());
    LevelCollection collection;
    if (!json || !engine::JsonReader::ReadRecord(*json, collectionFile.string(), collection)) {
      std::cerr << "ERROR   " << collectionFile.string() << ": cannot be read as a level collection\n";
      return 2;
    }
    if (collection.Levels.size() <= 5)
      notes.push_back("WARNING LevelCollection: " + std::to_string(collection.Levels.size()) +
                      " levels; after the last one the game replays them from the first");
    std::set<std::string> listed;
    for (const std::string& key : collection.Levels) {
      if (!listed.insert(key).second) notes.push_back("WARNING LevelCollection: '" + key + "' is listed twice");
      // The game reads a level by its asset key and refuses a key that leaves the assets folder
      // (an absolute path, ".."); so does the tool, rather than check a file the game never reads.
      const std::string path = collection.PathOf(key);
      if (!engine::Assets::IsValidKey(path)) {
        items.push_back({path, {}});
        continue;
      }
      items.push_back({path, fs::path(assetsDir) / (path + ".json")});
    }
    const fs::path folder = fs::path(assetsDir) / collection.Folder;
    if (engine::Assets::IsValidKey(collection.Folder) && fs::is_directory(folder))
      for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".json" && !listed.count(entry.path().stem().string()))
          notes.push_back("WARNING " + entry.path().string() + ": not in the collection");
  } else {
    for (const std::string& f : files) items.push_back({f, f});
  }

  int failed = 0, errors = 0, warnings = 0;
  for (const Item& item : items) {
    LevelReport report;
    std::optional<std::string> text;
    if (item.path.empty()) {
      report.file = item.name;
      report.issues.push_back({true, "",
                               "refused key: the game reads levels only from relative paths inside the "
                               "assets folder (no absolute path, no \"..\", no backslash)"});
    } else if (std::string error; !(text = ReadFile(item.path, &error))) {
      report.file = item.name;
      report.issues.push_back({true, "", error});
    } else {
      report = validator.ValidateText(*text, item.name);
    }
    const bool bad = strict ? !report.issues.empty() : !report.ok();
    failed += bad ? 1 : 0;
    errors += report.errorCount();
    warnings += report.warningCount();
    if (!quiet || !report.issues.empty()) std::cout << report.ToText();
  }
  for (const std::string& n : notes) std::cout << n << "\n";
  std::cout << items.size() << " levels checked: " << failed << " failed, " << errors << " errors, " << warnings
            << " warnings\n";
  return failed > 0 ? 1 : 0;
}
