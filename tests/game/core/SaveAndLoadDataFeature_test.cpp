// The saved record: load steps with the version and enable flags, save moments, the JSON form,
// and the mends for unreadable strings and wrong-typed keys.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Trace.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"
#include "game/core/SaveAndLoadDataFeature.h"

namespace {

constexpr const char* kKey = "StoredData";

// Prefs, Platform and Trace are static, so each test starts from an empty store and puts all three
// back afterwards.
class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Prefs::Close();  // in-memory store
    engine::Platform::ResetForTests();
  }
  void TearDown() override {
    // A test may install a sink that writes to one of its local vectors. That vector is gone by
    // now, so the sink has to be removed before anything else is saved.
    engine::Trace::SetSink({});
    engine::Platform::ResetForTests();
    // Some tests switch the platform to a phone, where a pause writes the record; later tests must
    // not inherit that.
    engine::Platform::platform = engine::RuntimePlatform::LinuxPlayer;
    engine::Prefs::Close();
  }

  // The component wakes (and loads) as it is added; the designer flags are set before that.
  struct Flags {
    float dataVersion = 2.0f;
    float lastValid = 2.0f;
    bool loading = true;
    bool saving = true;
  };
  // Adds the component to an inactive object, sets its flags, then activates it, which triggers
  // the load. The returned component has therefore already loaded, or refused, whatever was in the
  // store, so a test must fill the store before calling this.
  SaveAndLoadDataFeature* Make(Flags f, int* loadedEvents = nullptr) {
    engine::SceneObject* o = scene_.CreateObject("Save");
    o->SetActive(false);
    auto* save = o->AddComponent<SaveAndLoadDataFeature>();
    save->dataVersion = f.dataVersion;
    save->lastValidDataVersion = f.lastValid;
    save->loadingEnabled = f.loading;
    save->savingEnabled = f.saving;
    // The load runs during activation, so a subscription made after that would miss the event.
    if (loadedEvents) save->OnDataLoaded.Subscribe(save, [loadedEvents] { ++*loadedEvents; });
    o->SetActive(true);
    return save;
  }

  engine::Scene scene_;
};

TEST_F(SaveTest, LoadFollowsTheStoreTheVersionAndTheLoadingFlag) {
  struct Case {
    const char* label;
    const char* stored;  // nullptr: no key
    bool loading;
    // True doesn't mean that a record was read: an empty store and disabled loading both count as
    // loaded, with default values. Only a record that is turned down leaves this false.
    bool expectLoaded;  // dataLoaded and one OnDataLoaded
    int expectLevels;   // completeLevelsCount afterwards
  };
  const Case cases[] = {
      {"no key", nullptr, true, true, 0},
      {"current version", R"({"dataVersion":2.0,"completeLevelsCount":7})", true, true, 7},
      {"equal to the oldest accepted", R"({"dataVersion":1.5,"completeLevelsCount":7})", true, true, 7},
      {"older than accepted", R"({"dataVersion":1.0,"completeLevelsCount":7})", true, false, 0},
      {"no version is version 0", R"({"completeLevelsCount":7})", true, false, 0},
      {"loading disabled", R"({"dataVersion":2.0,"completeLevelsCount":7})", false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    engine::Prefs::DeleteAll();
    if (c.stored) engine::Prefs::SetString(kKey, c.stored);
    engine::LogCapture log;
    int events = 0;
    // The oldest accepted version is 1.5 here, and the limit is inclusive: 1.5 loads, 1.0 doesn't,
    // and a record without a version counts as 0 and is refused.
    auto* save = Make({2.0f, 1.5f, c.loading, true}, &events);
    EXPECT_EQ(save->dataLoaded, c.expectLoaded);
    EXPECT_EQ(events, c.expectLoaded ? 1 : 0);
    EXPECT_EQ(save->data.completeLevelsCount, c.expectLevels);
    EXPECT_TRUE(save->data.SoundOn);
    EXPECT_TRUE(save->data.VibrateOn);
    EXPECT_TRUE(log.lines().empty());  // a refused old version is silent too
    if (c.stored) {
      // Loading must not write to the main key, even when the record is refused, so the player's
      // data stays there until a real save.
      EXPECT_EQ(engine::Prefs::GetString(kKey), c.stored);  // untouched until a save
    }
  }
}

TEST_F(SaveTest, ARefusedRecordIsKeptAsideAndReplacedByTheDefaultBasedOneAtTheNextSave) {
  engine::Platform::platform = engine::RuntimePlatform::Android;
  const std::string old = R"({"dataVersion":1.0,"completeLevelsCount":40,"earnerdMoneyCount":9000})";
  engine::Prefs::SetString(kKey, old);
  // Version 1.0 is below the accepted 2.0, so the 40 levels and 9000 money are left out and the
  // component goes on with defaults.
  auto* save = Make({3.0f, 2.0f, true, true});
  save->data.earnerdMoneyCount = 5;
  // On Android, going to the background is a save moment, so this writes the record without a
  // direct call.
  engine::Platform::Pause(true);
  auto stored = nlohmann::json::parse(engine::Prefs::GetString(kKey));
  // The written version is the component's own 3.0, not the 1.0 of the refused record, so the next
  // load will accept it.
  EXPECT_FLOAT_EQ(stored["dataVersion"].get<float>(), 3.0f);
  EXPECT_EQ(stored["completeLevelsCount"], 0);
  EXPECT_EQ(stored["earnerdMoneyCount"], 5);
  // The old text survives word for word under its own key, although the main key now holds zero
  // levels and 5 money.
  EXPECT_EQ(engine::Prefs::GetString(SaveAndLoadDataFeature::kRejectedKey), old);
}

TEST_F(SaveTest, SavesOnPhonePauseAndOnQuitOnly) {
  struct Case {
    const char* label;
    engine::RuntimePlatform platform;
    bool saving;
    bool pauseFlag;
    bool quit;
    bool expectWritten;
  };
  const Case cases[] = {
      {"phone to background", engine::RuntimePlatform::IPhonePlayer, true, true, false, true},
      {"android to background", engine::RuntimePlatform::Android, true, true, false, true},
      {"phone back from background", engine::RuntimePlatform::Android, true, false, false, false},
      {"desktop pause", engine::RuntimePlatform::LinuxPlayer, true, true, false, false},
      {"desktop quit", engine::RuntimePlatform::LinuxPlayer, true, false, true, true},
      {"saving disabled, pause", engine::RuntimePlatform::Android, false, true, false, false},
      {"saving disabled, quit", engine::RuntimePlatform::LinuxPlayer, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // With the store emptied for each case, the key can exist afterwards only if this case's event
    // wrote it.
    engine::Prefs::DeleteAll();
    engine::Platform::ResetForTests();
    engine::Platform::platform = c.platform;
    auto* save = Make({2.0f, 2.0f, true, c.saving});
    int prepared = 0;
    // Subscribers use this event to update the record before it is written. It must come once for
    // a save that happens and not at all when the save is skipped.
    save->PrepareDataForSaving.Subscribe(save, [&] { ++prepared; });
    save->data.earnerdMoneyCount = 123;
    if (c.quit)
      engine::Platform::Quit();
    else
      engine::Platform::Pause(c.pauseFlag);
    // Three conditions meet here: saving must be enabled, a pause counts only on a phone and only
    // when going to the background, and a quit saves on the desktop too.
    EXPECT_EQ(engine::Prefs::HasKey(kKey), c.expectWritten);
    EXPECT_EQ(prepared, c.expectWritten ? 1 : 0);
    if (c.expectWritten) {
      EXPECT_EQ(nlohmann::json::parse(engine::Prefs::GetString(kKey))["earnerdMoneyCount"], 123);
    }
  }
}

TEST_F(SaveTest, TheRecordIsCompactJsonInFieldOrderReadsBackAndIsTraced) {
  std::vector<engine::OrderedJson> traced;
  // The sink receives each trace record as JSON; copies are kept so that they can be compared with
  // the stored text.
  engine::Trace::SetSink([&](const engine::OrderedJson& r) { traced.push_back(r); });
  auto* save = Make({2.5f, 2.0f, true, true});
  StoredData& d = save->data;
  d.SoundOn = false;
  d.completeLevelsCount = 12;
  d.selectedBow = EnumBowType::RoyalGuard;
  d.loadedArrowType = EnumArrowType::Tornado;
  // A value this large is beyond 2^53, the limit up to which a double holds every integer exactly,
  // so it must travel as a 64-bit integer or its last digits would change.
  d.LastRateUsShowTime = 638712345678901234LL;
  d.buyedBows = {EnumBowType::Default, EnumBowType::Oak};
  d.ActiveArrowSkills = {EnumArrowSkills::Ice_1};
  save->TrySaveData();

  const std::string text = engine::Prefs::GetString(kKey);
  // None of the values set above contains a space, so finding one would mean that the JSON was
  // written with padding.
  EXPECT_EQ(text.find(' '), std::string::npos);
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // "starts with" check.
  EXPECT_EQ(text.rfind(R"({"dataVersion":2.5,"SoundOn":false,"VibrateOn":true,"dirtyStartLevel":0,)", 0), 0u);
  // The ordered type keeps the keys as they appear in the text. The plain json type would sort
  // them and hide a change of field order.
  const auto j = nlohmann::ordered_json::parse(text);
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "dataVersion",          "SoundOn",           "VibrateOn",         "dirtyStartLevel",
                      "completeLevelsCount",  "earnerdMoneyCount", "isNeedLeaveEvent",  "ContinueCount",
                      "timeOnLevel",          "levelProgress",     "isNight",           "selectedBow",
                      "loadedArrowType",      "IsGameRated",       "RateUsShowCount",   "LastRateUsShowTime",
                      "WatchedRewardAdCount", "buyedBows",         "ActiveArrowSkills", "SkippedArrowSkills"}));
  // Enum values are stored as numbers, RoyalGuard as 4 and Oak as 3. Renumbering the enums would
  // therefore change the meaning of records already saved.
  EXPECT_EQ(j["selectedBow"], 4);
  EXPECT_EQ(j["buyedBows"], nlohmann::ordered_json::array({0, 3}));

  ASSERT_EQ(traced.size(), 1u);
  EXPECT_EQ(traced[0]["kind"], "save");
  EXPECT_EQ(traced[0]["record"], j);

  // A fresh component reads back exactly what was written.
  auto* again = Make({2.5f, 2.0f, true, true});
  // Comparing the whole record catches a field that is written but not read back, or the reverse.
  EXPECT_EQ(again->data.ToJson(), j);
}

TEST_F(SaveTest, AnUnreadableRecordIsKeptUnderASecondKeyBeforeAnythingOverwritesIt) {
  // The text stops after a comma, like a write that was cut short, so it can't be parsed at all.
  const std::string broken = R"({"dataVersion":2.0,"completeLevelsCount":31,)";
  engine::Prefs::SetString(kKey, broken);
  engine::LogCapture log;
  int events = 0;
  auto* save = Make({2.0f, 2.0f, true, true}, &events);
  EXPECT_FALSE(save->dataLoaded);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(save->data.completeLevelsCount, 0);
  // The copy is already there before any save has run. If it were made later, a save could destroy
  // the only trace of the player's progress.
  EXPECT_EQ(engine::Prefs::GetString(SaveAndLoadDataFeature::kCorruptKey), broken);
  ASSERT_EQ(log.Count(engine::LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "not valid JSON"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, SaveAndLoadDataFeature::kCorruptKey));

  // Loading again keeps one copy; the save replaces only the main key.
  save->TryLoadData();
  // The second load meets the same text, which is already kept, so no numbered copy is added.
  // Otherwise each start with a broken record would fill another key.
  EXPECT_FALSE(engine::Prefs::HasKey(std::string(SaveAndLoadDataFeature::kCorruptKey) + ".2"));
  save->TrySaveData();
  EXPECT_NE(engine::Prefs::GetString(kKey), broken);
  EXPECT_EQ(engine::Prefs::GetString(SaveAndLoadDataFeature::kCorruptKey), broken);

  // A different broken record later does not replace the first copy.
  engine::Prefs::SetString(kKey, "[1,2]");
  save->TryLoadData();
  EXPECT_EQ(engine::Prefs::GetString(SaveAndLoadDataFeature::kCorruptKey), broken);
  // The first key is taken by a different text, so the new one goes under the same name with ".2"
  // added.
  EXPECT_EQ(engine::Prefs::GetString(std::string(SaveAndLoadDataFeature::kCorruptKey) + ".2"), "[1,2]");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "not a JSON object"));
}

TEST_F(SaveTest, WrongTypedKeysKeepTheirDefaultsWithAWarningEachAndTheRestLoads) {
  // Five values don't fit: text for money, a number for a flag, a fraction for a whole number, 17
  // for a bow type, and a list with a string in it. The unknown key is ignored and gets no
  // warning.
  engine::Prefs::SetString(kKey, R"({"dataVersion":2.0,"completeLevelsCount":9,"earnerdMoneyCount":"lots",
      "SoundOn":0,"timeOnLevel":3.5,"selectedBow":17,"isNight":true,"buyedBows":[0,"x"],
      "ActiveArrowSkills":[2,3],"unknownKey":42,"LastRateUsShowTime":638712345678901234})");
  engine::LogCapture log;
  int events = 0;
  auto* save = Make({2.0f, 2.0f, true, true}, &events);
  const StoredData& d = save->data;
  EXPECT_TRUE(save->dataLoaded);
  EXPECT_EQ(events, 1);
  EXPECT_EQ(d.completeLevelsCount, 9);
  EXPECT_TRUE(d.isNight);
  // Skills 2 and 3 are accepted and keep their order in the list.
  EXPECT_EQ(d.ActiveArrowSkills, (std::vector<EnumArrowSkills>{EnumArrowSkills::Fire_1, EnumArrowSkills::Ice_1}));
  EXPECT_EQ(d.LastRateUsShowTime, 638712345678901234LL);
  EXPECT_EQ(d.earnerdMoneyCount, 0);
  EXPECT_TRUE(d.SoundOn);
  EXPECT_EQ(d.timeOnLevel, 0);
  EXPECT_EQ(d.selectedBow, EnumBowType::Default);
  // One bad element rejects the whole list, so the valid 0 before "x" isn't kept either.
  EXPECT_TRUE(d.buyedBows.empty());
  // One warning for each bad key and no error, since the record as a whole is still used.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 5);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
  for (const char* key : {"'earnerdMoneyCount'", "'SoundOn'", "'timeOnLevel'", "'selectedBow'", "'buyedBows'"})
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, key)) << key;
}

TEST_F(SaveTest, HostileRecordsNeverStopTheGameAndAreKeptAsideBeforeAnyDefaultReplacesThem) {
  struct Case {
    const char* label;
    std::string stored;
    // False means that the whole record is refused and defaults apply; true means that single
    // values were clamped or reset and the rest is in use.
    bool loaded;         // dataLoaded: the record (mended) is in use
    int levels;          // completeLevelsCount afterwards
    int money;           // earnerdMoneyCount afterwards
    std::string logged;  // fragment of the error or warning
  };
  // That is 120,000 characters of brackets. Handling them by recursion, one call for each level,
  // could exhaust the stack, so nesting has to be limited; the expected message puts the limit at
  // 64.
  const std::string deep = std::string(60000, '[') + std::string(60000, ']');
  // 1e400 is larger than a double can hold, so it sinks the whole record, while 1e10 can be read
  // and is clamped to 1,000,000. A fraction such as 2.5 isn't rounded: it counts as a wrong type
  // and the field keeps its default. Nesting is checked under unknown keys too, since they have to
  // be parsed like the others.
  const Case cases[] = {
      {"1e400", R"({"dataVersion":2.0,"completeLevelsCount":1e400})", false, 0, 0,
       "field 'completeLevelsCount': number overflow"},
      {"-1e400 in a list", R"({"dataVersion":2.0,"buyedBows":[0,-1e400]})", false, 0, 0, "field 'buyedBows[1]'"},
      {"60,000 nested arrays", R"({"dataVersion":2.0,"buyedBows":)" + deep + "}", false, 0, 0, "nest deeper than 64"},
      {"nested deep in an unknown key", R"({"dataVersion":2.0,"x":)" + deep + "}", false, 0, 0, "nest deeper"},
      {"larger than any record", R"({"dataVersion":2.0,"pad":")" + std::string(2u * 1024u * 1024u, ' ') + "\"}", false,
       0, 0, "bytes"},
      {"INT_MAX levels is clamped", R"({"dataVersion":2.0,"completeLevelsCount":2147483647,"earnerdMoneyCount":10})",
       true, StoredData::kMaxLevels, 10, "clamped to 1000000"},
      {"1e10 levels is clamped", R"({"dataVersion":2.0,"completeLevelsCount":1e10})", true, StoredData::kMaxLevels, 0,
       "clamped to 1000000"},
      {"negative money is clamped", R"({"dataVersion":2.0,"completeLevelsCount":4,"earnerdMoneyCount":-5})", true, 4, 0,
       "'earnerdMoneyCount' of the stored record holds -5"},
      {"money beyond int", R"({"dataVersion":2.0,"earnerdMoneyCount":99999999999})", true, 0, StoredData::kMaxMoney,
       "clamped to 1000000000"},
      {"a wrong type keeps its default", R"({"dataVersion":2.0,"completeLevelsCount":6,"earnerdMoneyCount":2.5})", true,
       6, 0, "'earnerdMoneyCount' of the stored record has a wrong type or value (2.5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    engine::Prefs::DeleteAll();
    engine::Prefs::SetString(kKey, c.stored);
    engine::LogCapture log;
    SaveAndLoadDataFeature* save = nullptr;
    // The load runs inside Make, so an exception from the JSON library would come out here.
    EXPECT_NO_THROW(save = Make({2.0f, 2.0f, true, true}));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->dataLoaded, c.loaded);
    EXPECT_EQ(save->data.completeLevelsCount, c.levels);
    EXPECT_EQ(save->data.earnerdMoneyCount, c.money);
    EXPECT_TRUE(log.Contains(c.logged)) << (log.lines().empty() ? "no log line" : log.lines()[0].message);
    // The record as stored is kept before the next save can replace it.
    EXPECT_EQ(engine::Prefs::GetString(SaveAndLoadDataFeature::kCorruptKey), c.stored);
    save->TrySaveData();
    EXPECT_EQ(engine::Prefs::GetString(SaveAndLoadDataFeature::kCorruptKey), c.stored);
    // The save has replaced the main key by now, so the kept copy is the only place where the
    // original text still exists.
    EXPECT_NE(engine::Prefs::GetString(kKey), c.stored);
  }
}

// Added takes a value, a change and a range, and clamps the sum to that range. The cases include
// sums that don't fit in an int, and one, 3 + LLONG_MAX, that doesn't even fit in a long long, so
// widening the type alone would not be enough.
TEST(StoredDataMath, ChangesToTheRecordStayInRangeWhateverTheInputs) {
  struct Case {
    int value;
    long long delta;
    int low, high, expected;
  };
  const Case cases[] = {
      {5, 3, 0, 100, 8},
      {INT_MAX, 1, 0, INT_MAX, INT_MAX},
      {INT_MAX, INT_MAX, INT_MIN, INT_MAX, INT_MAX},
      {INT_MIN, -1, INT_MIN, INT_MAX, INT_MIN},
      {0, -5, 0, 10, 0},
      {3, LLONG_MAX, 0, StoredData::kMaxMoney, StoredData::kMaxMoney},
      {3, LLONG_MIN, 0, StoredData::kMaxMoney, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(StoredData::Added(c.value, c.delta, c.low, c.high), c.expected);
  StoredData d;
  d.completeLevelsCount = INT_MAX;  // as a record from before the ranges could hold
  // The level number stops at the largest int and doesn't wrap round to a negative one.
  EXPECT_EQ(d.LevelNumber(), INT_MAX);
  d.AddCompletedLevels(1);
  // The result is clamped and not just the step added, so one change brings a value from far
  // outside the range back to 1,000,000.
  EXPECT_EQ(d.completeLevelsCount, StoredData::kMaxLevels);
  d.earnerdMoneyCount = StoredData::kMaxMoney;
  // The money is already at its maximum of 1,000,000,000, and adding INT_MAX gives about 3.1
  // billion, more than an int holds. The total must stay where it is.
  d.AddMoney(INT_MAX);
  EXPECT_EQ(d.earnerdMoneyCount, StoredData::kMaxMoney);
}

}  // namespace
