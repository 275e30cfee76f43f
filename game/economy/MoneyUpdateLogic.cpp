/*
 * Keeps the number on the money counter, which is a display copy of the stored balance. A level
 * spawn or OnUpdateMoney copies the stored value in, while OnMoneyAdd starts a routine that flies
 * coins to the counter and adds a share as each one lands. The stored balance is only read here,
 * so the next full update replaces whatever the coins have added up to.
 */
#include "game/economy/MoneyUpdateLogic.h"

#include <string>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tween.h"
#include "game/core/LevelFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/UIFeature.h"
#include "game/economy/MoneyViewRefs.h"
#include "game/feedback/AudioFeature.h"

void MoneyUpdateLogic::Awake() {
  engine::Scene* s = scene();
  uiFeature = s->Find<UIFeature>();
  levelFeature = s->Find<LevelFeature>();
  saveAndLoad = s->Find<SaveAndLoadDataFeature>();
  audioFeature = s->Find<AudioFeature>();
  if (levelFeature) levelFeature->OnLevelSpawn.Subscribe(this, [this] { UpdateMoney(); });
  if (uiFeature) {
    uiFeature->OnUpdateMoney.Subscribe(this, [this] { UpdateMoney(); });
    uiFeature->OnMoneyAdd.Subscribe(this, [this](int value) { StartMoneyAnimation(value); });
  }
}

void MoneyUpdateLogic::ShowMoney() {
  MoneyViewRefs* view = uiFeature ? uiFeature->moneyView.get() : nullptr;
  if (view && view->moneyTXT) view->moneyTXT->SetText(std::to_string(currentMoney));
}

void MoneyUpdateLogic::UpdateMoney() {
  if (!saveAndLoad) return;
  currentMoney = saveAndLoad->data.earnerdMoneyCount;
  ShowMoney();
}

void MoneyUpdateLogic::StartMoneyAnimation(int addMoneyValue) {
  StartCoroutine(MoneyUpdate(addMoneyValue));
}

engine::Routine MoneyUpdateLogic::MoneyUpdate(int addMoneyValue) {
  MoneyViewRefs* view = uiFeature ? uiFeature->moneyView.get() : nullptr;
  if (!view) co_return;
  for (auto& coin : view->addedMoney)
    if (engine::SceneObject* c = coin.get()) engine::Tweens::Scale(c->transform(), glm::vec3(1.0f), 0.15f);
  // Lets the coins finish growing before the first one leaves.
  co_await engine::WaitForSeconds(0.15f);

  // Ten shares whatever the number of coins: the shown balance may end below the stored one
  // until the next full update.
  const int deltaMoneyPerCoin = addMoneyValue / 10;
  engine::UIImage* target = view->balanceIMG.get();
  const glm::vec3 destination = target ? target->transform().position() : glm::vec3(0.0f);
  // A flight can outlast this component or its coin, so the landing handler holds references and
  // looks them up again instead of keeping raw pointers.
  const engine::Ref<MoneyUpdateLogic> self(this);
  for (size_t i = 0; i < view->addedMoney.size(); ++i) {
    engine::SceneObject* c = view->addedMoney[i].get();
    if (c) {
      const engine::Ref<engine::SceneObject> coin(c);
      engine::Tweens::Move(c->transform(), destination, 0.3f)
          .SetEase(engine::Ease::Linear)
          .OnComplete([self, coin, deltaMoneyPerCoin] {
            if (MoneyUpdateLogic* logic = self.get()) logic->AddMoney(coin.get(), deltaMoneyPerCoin);
          });
    }
    // Coins leave 0.06 s apart and fly for 0.3 s, so several are in the air at once. There is no
    // wait after the last one.
    if (i + 1 < view->addedMoney.size()) co_await engine::WaitForSeconds(0.06f);
  }
}

// The share is added before the coin is tested, so the sum stays right even when the coin object
// is gone. A coin that still exists is put back to its resting state for the next reward.
void MoneyUpdateLogic::AddMoney(engine::SceneObject* objectToDisable, int moneyValue) {
  if (audioFeature) audioFeature->PlaySound(EnumSound::MoneyAdd);
  currentMoney += moneyValue;
  ShowMoney();
  if (!objectToDisable) return;
  objectToDisable->transform().SetLocalPosition(glm::vec3(0.0f));
  objectToDisable->transform().SetLocalScale(glm::vec3(0.0f));
}
