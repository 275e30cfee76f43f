#pragma once
// The attribution SDK as the game sees it: debug mode, initialise with the developer key and
// the app id (and a listener for conversion data, or none), start, the SDK's own log, and the
// conversion of a callback's text to a map. A phone build backs it with the real SDK; the
// desktop and the headless runner install LocalAttributionSdk.
//
// The key and the app id are handed over here and nowhere else: implementations never write
// them to a log, the trace or a file.
#include <map>
#include <memory>
#include <string>

namespace engine {

// Callbacks of the SDK, on the main thread. `data` and `error` are the SDK's own text.
class AttributionListener {
 public:
  virtual ~AttributionListener() = default;
  virtual void onConversionDataSuccess(const std::string& data) = 0;
  virtual void onConversionDataFail(const std::string& error) = 0;
  virtual void onAppOpenAttribution(const std::string& data) = 0;
  virtual void onAppOpenAttributionFailure(const std::string& error) = 0;
};

class AttributionSdk {
 public:
  virtual ~AttributionSdk() = default;
  virtual void SetIsDebug(bool debug) = 0;
  // listener may be null (no conversion data wanted); it must outlive the SDK's use of it.
  virtual void InitSDK(const std::string& devKey, const std::string& appId, AttributionListener* listener) = 0;
  virtual void StartSDK() = 0;
  virtual bool IsStarted() const = 0;
  // The SDK's log (tag, text).
  virtual void AFLog(const std::string& tag, const std::string& text) = 0;
  // A callback's JSON object text as a map of its members (strings as they are, other values as
  // their JSON text); empty when the text is not a JSON object.
  static std::map<std::string, std::string> CallbackStringToDictionary(const std::string& text);

  static AttributionSdk& Get();
  static void Install(std::unique_ptr<AttributionSdk> sdk);  // null: a fresh local one
  // Drops a listener that is going away (a component destroyed before the SDK calls back).
  virtual void ForgetListener(AttributionListener* listener) = 0;
};

}  // namespace engine
