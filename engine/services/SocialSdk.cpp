/*
 * Holds the single process-wide SDK instance, created on first use.
 */
#include "engine/services/SocialSdk.h"

#include "engine/services/LocalSocialSdk.h"

namespace engine {
namespace {
std::unique_ptr<SocialSdk>& Slot() {
  static std::unique_ptr<SocialSdk> sdk;
  return sdk;
}
}  // namespace

SocialSdk& SocialSdk::Get() {
  if (!Slot()) Slot() = std::make_unique<LocalSocialSdk>();
  return *Slot();
}

// Destroys the previous instance, so references from Get() end here.
void SocialSdk::Install(std::unique_ptr<SocialSdk> sdk) {
  Slot() = std::move(sdk);
}

}  // namespace engine
