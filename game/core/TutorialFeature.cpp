/*
 * Finds the tutorial step for a number of won levels from its position in the settings list.
 */
#include "game/core/TutorialFeature.h"

#include "game/tutorial/TutorialSettings.h"

int TutorialFeature::StepSlotAt(int completeLevels) const {
  if (!isShowTutor || !settings) return -1;
  const std::vector<int>& levels = settings->tutorialLevels;
  for (size_t k = 0; k < levels.size(); ++k) {
    // With levels {0, 2, 5}, 2 wins give slot 1 and 3 wins give -1.
    if (levels[k] != completeLevels) continue;
    return k < tutorActions.size() ? static_cast<int>(k) : -1;  // an entry past the eighth names no step
  }
  return -1;
}
