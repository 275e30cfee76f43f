#pragma once
// The tutorial overlay on the play screen: the instruction line, a pointer hint over each
// regular arrow button and the aim marks of the eight steps, each kept over its world point
// (assets/TutorialAims.json). Everything starts hidden; the steps show what they need. Aim k of
// a step is registered for scenarios as "TutorialFeature.firstAims[k]" (second..., eighthAims).
namespace engine {
class SceneObject;
}
class PlayViewRefs;
class TutorialFeature;

namespace content::ui {

void BuildTutorialView(TutorialFeature& tutorial, PlayViewRefs& playView);

}  // namespace content::ui
