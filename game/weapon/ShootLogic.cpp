/*
 * Carries a tap on the shooting area through to an arrow in the level. The click handler raises
 * OnPlayerTap, and its subscriber Shoot spends the loaded flag and turns the bow for 0.1 s. When
 * that turn completes, Release moves the loaded arrow to the level and the active list, announces
 * the shot and plays its sound. A Universe arrow then goes on to its skill, which may add two
 * copies, and to the draw of a random kind. Shoot needs isLoaded and Release needs loadedArrow,
 * both held by the features.
 */
#include "game/weapon/ShootLogic.h"

#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Tween.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/core/ArrowFeature.h"
#include "game/core/BowFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/SpriteTapCatcher.h"
#include "game/core/UIFeature.h"
#include "game/core/VibroFeature.h"
#include "game/feedback/AudioFeature.h"
#include "game/level/LevelRefs.h"
#include "game/level/PlayViewRefs.h"
#include "game/weapon/ArrowRefs.h"
#include "game/weapon/ArrowSettings.h"
#include "game/weapon/BowRefs.h"
#include "game/weapon/BowSettings.h"

void ShootLogic::Awake() {
  engine::Scene* s = scene();
  bowFeature = s->Find<BowFeature>();
  arrowFeature = s->Find<ArrowFeature>();
  levelFeature = s->Find<LevelFeature>();
  uiFeature = s->Find<UIFeature>();
  vibroFeature = s->Find<VibroFeature>();
  audioFeature = s->Find<AudioFeature>();
}

void ShootLogic::OnEnable() {
  // A repeated enable must not add the handlers twice. Without a bow feature the flag stays false,
  // so a later enable tries again.
  if (subscribed_ || !bowFeature) return;
  subscribed_ = true;
  PlayViewRefs* play = uiFeature ? uiFeature->playView.get() : nullptr;
  if (play && play->arrowShootArea) {
    // The tap goes through the channel instead of straight to Shoot, so other subscribers hear it
    // too, and whoever raises OnPlayerTap also shoots.
    play->arrowShootArea->AddClick(this, [this](const engine::PointerEventData& e) {
      if (bowFeature->OnPlayerTap.HasHandlers()) bowFeature->OnPlayerTap.Raise(e.position);
    });
  }
  bowFeature->OnPlayerTap.Subscribe(this, [this](glm::vec2 p) { Shoot(p); });
}

glm::quat ShootLogic::AimRotation(const engine::Camera& camera, glm::vec2 screenPoint) {
  const glm::vec3 world = camera.ScreenToWorldPoint({screenPoint.x, screenPoint.y, camera.farClipPlane});
  return engine::Transform::LookRotation(world - camera.transform().position(), glm::vec3(0, 1, 0));
}

void ShootLogic::Shoot(glm::vec2 clickPosition) {
  if (!bowFeature->isLoaded) return;
  // Spent before the turn starts, so a second tap during the 0.1 s turn is dropped.
  bowFeature->isLoaded = false;
  engine::Camera* camera = engine::Camera::main();
  engine::Transform* container = bowFeature->bowTransform.get();
  if (!camera || !container) return;
  // The correction is added to the tap in screen coordinates, before the projection; without
  // settings it is zero.
  const glm::vec2 corrector = bowFeature->Settings ? bowFeature->Settings->AimCorrector : glm::vec2(0.0f);
  const glm::quat aim = AimRotation(*camera, clickPosition + corrector);
  // The tween holds a Ref instead of a plain this, so its callback does nothing once the component
  // is gone.
  engine::Ref<ShootLogic> self(this);
  engine::Tweens::Rotate(*container, aim, 0.1f).OnComplete([self, aim] {
    if (ShootLogic* s = self.get()) s->Release(aim);
  });
}

void ShootLogic::Release(glm::quat aim) {
  ArrowRefs* arrow = arrowFeature->loadedArrow.get();
  LevelRefs* level = levelFeature->level.get();
  if (!arrow || !level) return;  // the bow was re-created meanwhile: the load goes on
  arrow->gameObject()->SetParent(level->gameObject(), true);
  if (engine::Collider* c = arrow->colisionCollider.get()) c->SetEnabled(true);
  engine::Tweens::Rotate(arrow->transform(), aim, 0.1f);
  // Listed before OnShoot is raised, so its handlers find the arrow among the active ones.
  arrowFeature->activeArrowsList.emplace_back(arrow);

  if (bowFeature->OnShoot.HasHandlers()) bowFeature->OnShoot.Raise();
  BowRefs* bow = bowFeature->CurrentBow.get();
  if (bow && bow->animator) bow->animator->SetTrigger(bowFeature->Shoot);

  if (audioFeature) {
    // The sound follows the kind before the random draw below, so a Universe arrow keeps its own
    // shot sound.
    switch (arrow->Type) {
      case EnumArrowType::Fire:
        audioFeature->PlaySound(EnumSound::FireShot);
        break;
      case EnumArrowType::Ice:
        audioFeature->PlaySound(EnumSound::IceShot);
        break;
      case EnumArrowType::Electro:
        audioFeature->PlaySound(EnumSound::ElectroShot);
        break;
      case EnumArrowType::Universe:
        audioFeature->PlaySound(EnumSound::UniverseShot);
        break;
      case EnumArrowType::Magic:
        audioFeature->PlaySound(EnumSound::MagicShot);
        break;
      case EnumArrowType::Tornado:
        audioFeature->PlaySound(EnumSound::AirShot);
        break;
      case EnumArrowType::Holy:
        audioFeature->PlaySound(EnumSound::HolyShot);
        break;
      case EnumArrowType::Dragon:
        audioFeature->PlaySound(EnumSound::DefaultShot);
        // The offset is added to DragonShoot_1, so the dragon sounds must stay consecutive in
        // EnumSound.
        audioFeature->PlaySound(
            static_cast<EnumSound>(static_cast<int>(EnumSound::DragonShoot_1) + engine::Random::Range(0, 4)));
        break;
      case EnumArrowType::Demonic:
        audioFeature->PlaySound(EnumSound::HellShoot);
        break;
      default:
        audioFeature->PlaySound(EnumSound::DefaultShot);
        break;
    }
  }
  if (arrow->Type == EnumArrowType::Universe) {
    // The copies are made while the arrow is still of kind Universe; afterwards each of the three
    // draws its own kind.
    TryUniverseSkillActivate(arrow, engine::Transform::ToEuler(aim));
    SelectUniverseArrowEffect(arrow);
  }
  arrowFeature->loadedArrow = nullptr;
  if (vibroFeature && vibroFeature->OnVibrateLight.HasHandlers()) vibroFeature->OnVibrateLight.Raise();
}

void ShootLogic::TryUniverseSkillActivate(ArrowRefs* arrow, glm::vec3 rotation) {
  if (!arrow->isFirstSkillActive) return;
  LevelRefs* level = levelFeature->level.get();
  if (!level) return;
  const glm::quat aim = engine::Transform::Euler(rotation);
  ArrowRefs* copies[2] = {nullptr, nullptr};
  // Degrees added to the arrow's present angles: from a yaw of 10 the copies swing to 25 and -15,
  // then both turn back to the shared aim.
  const glm::vec3 swing[2] = {{7.0f, 15.0f, 0.0f}, {7.0f, -25.0f, 0.0f}};
  for (int i = 0; i < 2; ++i) {
    engine::SceneObject* o = scene()->Instantiate(*arrow->gameObject(), level->gameObject(),
                                                  arrow->transform().position(), arrow->transform().rotation());
    ArrowRefs* copy = o->GetComponent<ArrowRefs>();
    copies[i] = copy;
    arrowFeature->activeArrowsList.emplace_back(copy);
    engine::Transform* t = &copy->transform();
    const glm::quat aside = engine::Transform::Euler(t->eulerAngles() + swing[i]);
    engine::Tweens::Rotate(*t, aside, 0.1f).OnComplete([t, aim] { engine::Tweens::Rotate(*t, aim, 0.3f); });
  }
  for (ArrowRefs* copy : copies) SelectUniverseArrowEffect(copy);
  // Raised after the draw, so subscribers see each copy with its final kind and already in the
  // active list.
  for (ArrowRefs* copy : copies)
    if (bowFeature->OnSubscribeArrow.HasHandlers()) bowFeature->OnSubscribeArrow.Raise(copy);
}

void ShootLogic::SelectUniverseArrowEffect(ArrowRefs* arrow) {
  const int count = arrowFeature->Settings ? static_cast<int>(arrowFeature->Settings->ArrowsPrefabs.size()) : 0;
  static constexpr EnumArrowType kByIndex[] = {EnumArrowType::Default, EnumArrowType::Ice,     EnumArrowType::Fire,
                                               EnumArrowType::Electro, EnumArrowType::Tornado, EnumArrowType::Magic};
  const int i = engine::Random::Range(0, count - 1);
  // Index 2, for instance, gives Fire. An index outside the table leaves the arrow's kind as it
  // was.
  if (i >= 0 && i < 6) arrow->Type = kByIndex[i];
}
