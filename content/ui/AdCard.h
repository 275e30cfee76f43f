#pragma once
// The local ad network's full-screen ad: a house ad for one of Quiver's arrows or bows, with the
// format, a countdown, a close button once the format allows it and, for rewarded ads, the
// moment the reward is earned. It covers the whole screen and swallows every tap while open.
// Its buttons are registered as "adCard.CloseButton" and "adCard.ClickButton".
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/services/AdDisplay.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"

namespace content::ui {

class AdCard : public engine::Component, public engine::AdDisplay {
  ENGINE_COMPONENT(AdCard)
 public:
  engine::Ref<engine::SceneObject> Card;  // the visible card, inactive while no ad is open
  engine::Ref<engine::UIImage> Backdrop;
  engine::Ref<engine::UIImage> ProductIcon;
  engine::Ref<engine::UIText> FormatTXT;
  engine::Ref<engine::UIText> TitleTXT;
  engine::Ref<engine::UIText> TaglineTXT;
  engine::Ref<engine::UIText> CountdownTXT;
  engine::Ref<engine::UIText> RewardTXT;
  engine::Ref<engine::UIButton> CloseButton;
  engine::Ref<engine::UIButton> ClickButton;

  void ShowAd(const engine::AdShowing& ad) override;
  void UpdateAd(const engine::AdShowing& ad) override;
  void HideAd() override;
  bool isOpen() const { return open_; }
  const engine::AdShowing& ad() const { return ad_; }
  // What the card's buttons do: tell the network the player clicked the ad, or closed it.
  void PressClick();
  void PressClose();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Refresh(const engine::AdShowing& ad);
  engine::AdShowing ad_;
  bool open_ = false;
  int shownSeconds_ = -1;  // the countdown's number last written
  bool shownClosable_ = false;
  int shownRewardLine_ = -1;
};

// Builds the card on the canvas (last, so it draws over everything) and returns it.
AdCard* BuildAdCard(engine::SceneObject* canvas);

}  // namespace content::ui
