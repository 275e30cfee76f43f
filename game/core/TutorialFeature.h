#pragma once
// Hub of the tutorial: eight step slots, the reset channel, the master switch, the settings and
// the overlay's parts (designer-set by the scene assembly; views and labels as scene objects).
#include <array>
#include <memory>
#include <vector>

#include "engine/core/Channel.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UIView.h"
#include "game/tutorial/AimRefs.h"
#include "game/tutorial/TutorialSettings.h"

class TutorialFeature : public engine::Component {
  ENGINE_COMPONENT(TutorialFeature)
 public:
  static constexpr int kSlots = 8;
  // Slot k starts the step of slot k; raised by TutorialActivatorLogic, each step subscribes to its
  // own slot. No arguments.
  std::array<engine::Channel<>, kSlots> tutorActions{
      engine::Channel<>{"TutorialFeature", "tutorActions[0]"}, engine::Channel<>{"TutorialFeature", "tutorActions[1]"},
      engine::Channel<>{"TutorialFeature", "tutorActions[2]"}, engine::Channel<>{"TutorialFeature", "tutorActions[3]"},
      engine::Channel<>{"TutorialFeature", "tutorActions[4]"}, engine::Channel<>{"TutorialFeature", "tutorActions[5]"},
      engine::Channel<>{"TutorialFeature", "tutorActions[6]"}, engine::Channel<>{"TutorialFeature", "tutorActions[7]"}};
  // Every step stops its running routine; by TutorialActivatorLogic at the start of a level build.
  engine::Channel<> OnResetTutorCoroutines{"TutorialFeature", "OnResetTutorCoroutines"};

  bool isShowTutor = true;                     // master switch: when false no step runs
  std::shared_ptr<TutorialSettings> settings;  // designer-set (assets/TutorialSettings.json)
  // The slot of the step that a level spawned with this many levels won runs: the first entry of
  // tutorialLevels equal to it; -1 when none does, or the tutorial is switched off.
  int StepSlotAt(int completeLevels) const;
  engine::Ref<engine::UIView> TutorView;  // the overlay, shown while a step runs
  // Pointer hints over the arrow buttons, in button order.
  engine::Ref<engine::SceneObject> defaultArrowClick;
  engine::Ref<engine::SceneObject> fireArrowClick;
  engine::Ref<engine::SceneObject> iceArrowClick;
  engine::Ref<engine::SceneObject> electroArrowClick;
  engine::Ref<engine::SceneObject> tornadoArrowClick;
  engine::Ref<engine::SceneObject> magicArrowClick;
  engine::Ref<engine::SceneObject> universeArrowClick;
  engine::Ref<engine::UIText> chooseText;  // the instruction line ("Choose the Fire Arrow")
  // The aim marks of each step, in the order the step shows them.
  std::vector<engine::Ref<AimRefs>> firstAims;
  std::vector<engine::Ref<AimRefs>> secondAims;
  std::vector<engine::Ref<AimRefs>> thirdAims;
  std::vector<engine::Ref<AimRefs>> fourthAims;
  std::vector<engine::Ref<AimRefs>> fifthAims;
  std::vector<engine::Ref<AimRefs>> sixthAims;
  std::vector<engine::Ref<AimRefs>> seventhAims;
  std::vector<engine::Ref<AimRefs>> eighthAims;
};
