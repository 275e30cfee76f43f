#include "game/services/SociumInit.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/services/SocialSdk.h"

namespace {
const char* TrueFalse(bool b) {
  return b ? "True" : "False";
}
}  // namespace

void SociumInit::Init() {
  engine::SocialSdk& sdk = engine::SocialSdk::Get();
  if (sdk.IsInitialized()) {
    sdk.ActivateApp();
    return;
  }
  // Logged before the call: an SDK may complete inside Init, and the completion line reads
  // after this one.
  engine::Log::Info("SociumManager: QZ.Init() called with " + sdk.AppId());
  // The SDK may call back after this component is gone (a scene torn down while it starts).
  engine::Ref<SociumInit> self(this);
  sdk.Init(
      [self] {
        if (SociumInit* s = self.get()) s->InitComplete();
      },
      [self](bool isGameShown) {
        if (SociumInit* s = self.get()) s->HideVantor(isGameShown);
      });
}

void SociumInit::InitComplete() {
  engine::SocialSdk& sdk = engine::SocialSdk::Get();
  sdk.ActivateApp();
  engine::Log::Info(std::string("SociumManager: InitCompleteCalled: IsLoggedIn='") + TrueFalse(sdk.IsLoggedIn()) +
                    "' IsInitialized='" + TrueFalse(sdk.IsInitialized()) + "'");
}

void SociumInit::HideVantor(bool isGameShown) {
  engine::Log::Info(std::string("SociumManager: Is game shown: ") + TrueFalse(isGameShown));
}
