#pragma once
// The key-value preference store (has key, get string, set string), kept as one JSON object
// file in the user's data folder.
//
// Every change is written through at once, atomically: a temporary file is written and flushed
// to disk, then renamed over the old one, so a crash or a kill at any moment leaves either the
// old or the new content, never a torn file. The temporary file is created fresh with a name of
// this process's own (never through an existing file or symlink), so two games saving into one
// folder do not meet; those left by a killed game are removed by the next Open(). A file that cannot be read or parsed
// is moved aside (renamed with a ".unreadable-N" suffix, never overwritten), an error line names it, and the store
// starts empty. Without Open() the store lives in memory only (tests).
#include <map>
#include <string>

namespace engine {

class Prefs {
 public:
  // Opens (or creates on first write) the store file. Returns false when an existing file had to
  // be moved aside.
  static bool Open(const std::string& file);
  static void Close();  // back to an empty in-memory store
  static const std::string& path();

  static bool HasKey(const std::string& key);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetString(const std::string& key, const std::string& value);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  // Writes the whole store now (normally not needed: every change is written through).
  static bool Save();

  static const std::map<std::string, std::string>& all();
};

}  // namespace engine
