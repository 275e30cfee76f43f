#pragma once
// The money counter's balance: the stored balance at each level spawn and after a purchase, and
// the coins that fly into the counter when a reward is added, each adding its share on landing.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

class UIFeature;
class LevelFeature;
class SaveAndLoadDataFeature;
class AudioFeature;
namespace engine {
class SceneObject;
}

class MoneyUpdateLogic : public engine::Component {
  ENGINE_COMPONENT(MoneyUpdateLogic)
 public:
  void UpdateMoney();
  void StartMoneyAnimation(int addMoneyValue);
  void AddMoney(engine::SceneObject* objectToDisable, int moneyValue);

  int currentMoney = 0;  // the balance as shown; never written back to the record

 protected:
  void Awake() override;

 private:
  engine::Routine MoneyUpdate(int addMoneyValue);
  void ShowMoney();
  engine::Ref<UIFeature> uiFeature;
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<SaveAndLoadDataFeature> saveAndLoad;
  engine::Ref<AudioFeature> audioFeature;
};
