/*
 * Gathers the references to the run screen's objects in one component, with no behaviour of its
 * own.
 */
#pragma once
// The in-run screen: restart, the shooting area and the arrow buttons.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIView.h"
#include "game/core/SpriteTapCatcher.h"

// A forward declaration is enough here, as the list holds references and not the buttons
// themselves.
class ArrowSelectButtonRefs;

class PlayViewRefs : public engine::Component {
  ENGINE_COMPONENT(PlayViewRefs)
 public:
  engine::Ref<engine::UIView> UIView;
  engine::Ref<engine::UIButton> RestartButton;
  engine::Ref<SpriteTapCatcher> arrowShootArea;
  engine::Ref<engine::Transform> GlowTransform;
  std::vector<engine::Ref<ArrowSelectButtonRefs>> SelectButtons;
};
