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
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "content/scenery/KnownTemplates.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "game/level/LevelCollection.h"
#include "game/level/LevelValidator.h"

namespace fs = std::filesystem;

namespace {

std::optional<std::string> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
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
    auto text = ReadFile(collectionFile);
    auto json = text ? engine::JsonReader::ParseText(*text, collectionFile.string()) : std::nullopt;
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
      items.push_back({collection.PathOf(key), fs::path(assetsDir) / (collection.PathOf(key) + ".json")});
    }
    const fs::path folder = fs::path(assetsDir) / collection.Folder;
    if (fs::is_directory(folder))
      for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".json" && !listed.count(entry.path().stem().string()))
          notes.push_back("WARNING " + entry.path().string() + ": not in the collection");
  } else {
    for (const std::string& f : files) items.push_back({f, f});
  }

  int failed = 0, errors = 0, warnings = 0;
  for (const Item& item : items) {
    auto text = ReadFile(item.path);
    LevelReport report;
    if (!text) {
      report.file = item.name;
      report.issues.push_back({true, "", "cannot read " + item.path.string()});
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
