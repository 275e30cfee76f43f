#pragma once
// Arrow skills: the saved ones are switched on once the arrow settings have arrived, and a skill
// the player obtains later is switched on at once. A skill lives on the regular template's flag,
// so every arrow made from it afterwards carries the skill; the kind's button shows its frame.
// Skills only accumulate while the game runs.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class ArrowFeature;
class UIFeature;
class SaveAndLoadDataFeature;
enum class EnumArrowType : int;

class ArrowSkillsInitLogic : public engine::Component {
  ENGINE_COMPONENT(ArrowSkillsInitLogic)
 public:
  void InitSkills();
  void ActivateSkill(EnumArrowType ArrowType);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  engine::Ref<ArrowFeature> arrowFeature;
  engine::Ref<UIFeature> uiFeature;
  engine::Ref<SaveAndLoadDataFeature> saveAndLoad;
  bool subscribed_ = false;
};
