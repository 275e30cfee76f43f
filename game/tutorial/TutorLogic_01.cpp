#include "game/tutorial/TutorLogic_01.h"

#include "game/core/EnemyFeature.h"
#include "game/core/PlayerFeature.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/EnemyStageRefs.h"
#include "game/level/PlayerRefs.h"

namespace {

// Living enemies among the first two of the first stage.
int LivingOfFirstPair(const EnemyFeature* enemies) {
  if (!enemies || enemies->stagesList.empty() || !enemies->stagesList[0]) return 0;
  const auto& list = enemies->stagesList[0]->enemies;
  int living = 0;
  for (size_t i = 0; i < list.size() && i < 2; ++i)
    if (const EnemyRefs* e = list[i].get(); e && e->isAlive()) ++living;
  return living;
}

}  // namespace

engine::Routine TutorLogic_01::TutorActions() {
  co_await WhileInLobby();
  Block(1, true);
  StopEnemies();

  // A plain shot first.
  co_await ShowAim(0);

  StopEnemies();
  engine::SceneObject* hint = Hint(&TutorialFeature::fireArrowClick);
  co_await BeginChoice(1, EnumArrowType::Fire, "Choose the Fire Arrow", hint);
  EndChoice(1, hint);

  co_await engine::WaitForSeconds(0.5f);
  co_await ShowAim(1);
  Info("Shoot In ICE");
  co_await engine::WaitForSeconds(0.7f);

  // Whatever the two shots left standing, the player finishes off freely.
  if (LivingOfFirstPair(enemyFeature.get()) > 0) {
    SetShootArea(true);
    co_await engine::WaitUntil([this] { return LivingOfFirstPair(enemyFeature.get()) == 0; });
    SetShootArea(false);
  }

  // On to the next camp, where one more shot waits.
  co_await engine::WaitUntil([this] {
    PlayerRefs* player = playerFeature ? playerFeature->player.get() : nullptr;
    return !player || player->playerStage == 1;
  });
  StopEnemies();
  co_await ShowAim(2);
  Finish(1, true);
}
