#pragma once
// The arrow buttons of the play screen: each press loads its kind on the bow and moves the glow
// behind it, and the glow follows the loaded kind when anything else changes it. Set up once the
// arrow settings have arrived (the icons come from the templates).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
class SceneObject;
}  // namespace engine
class ArrowFeature;
class BowFeature;
class LevelFeature;
class UIFeature;
class VibroFeature;
class SaveAndLoadDataFeature;
class ArrowSelectButtonRefs;
struct ArrowSettings;
enum class EnumArrowType : int;

class ArrowSelectLogic : public engine::Component {
  ENGINE_COMPONENT(ArrowSelectLogic)
 public:
  void InitSelectButtons();
  void SelectArrow(ArrowSelectButtonRefs& arrowButton);
  void HighLightActiveButton(engine::Transform& SelectedArrowButtonTransform);

  // The first template of this kind, from the reward list for reward kinds, else the regular
  // list; nullptr when the settings name none.
  static engine::SceneObject* FindArrowTemplate(const ArrowSettings& settings, EnumArrowType type);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  // Moves the glow to the first button of this kind, when there is one.
  void HighLightKind(EnumArrowType type);

  engine::Ref<ArrowFeature> arrowFeature;
  engine::Ref<BowFeature> bowFeature;
  engine::Ref<UIFeature> uiFeature;
  engine::Ref<VibroFeature> vibroFeature;
  engine::Ref<LevelFeature> levelFeature;
  engine::Ref<SaveAndLoadDataFeature> saveAndLoad;
  bool subscribed_ = false;
};
