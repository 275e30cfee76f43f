#pragma once
// Where the local ad network shows its full-screen ads: a card of our own on the game's canvas
// (content/ui/AdCard). The card installs itself while it exists; without one the local network
// plays its ads unseen. A real SDK draws its own ads and never uses this.
#include <functional>

#include "engine/services/AdNetwork.h"

namespace engine {

// The ad on screen. Times are real seconds (ads ignore slow motion).
struct AdShowing {
  AdFormat format = AdFormat::Interstitial;
  int creative = 0;           // which house ad, counting from 0; the card picks its product from it
  float elapsed = 0.0f;       // since it opened
  float closeAfter = 5.0f;    // the close button appears then
  float rewardAfter = 10.0f;  // rewarded: the reward is earned then
  bool rewardEarned = false;
  bool closable() const { return elapsed >= closeAfter; }
  // What the player does on the card. Both are ignored once the ad has closed.
  std::function<void()> click;
  std::function<void()> close;
};

class AdDisplay {
 public:
  virtual ~AdDisplay() = default;
  virtual void ShowAd(const AdShowing& ad) = 0;    // the ad opened
  virtual void UpdateAd(const AdShowing& ad) = 0;  // every frame while it is open
  virtual void HideAd() = 0;                       // it closed

  static AdDisplay* current() { return current_; }
  static void Set(AdDisplay* display) { current_ = display; }
  // Clears only if `display` is the one installed.
  static void Clear(AdDisplay* display) {
    if (current_ == display) current_ = nullptr;
  }

 private:
  static inline AdDisplay* current_ = nullptr;
};

}  // namespace engine
