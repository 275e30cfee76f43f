#pragma once
// Scenario verbs for the tutorial:
//   {"tap_aim": "firstAims[0]", "timeout": 20}  waits until that aim mark of the tutorial
//       overlay is on screen and the bow is loaded, then taps the screen at the mark's centre, as
//       a finger would (default timeout 30 s, unscaled). Fails naming the mark when it never
//       shows up, or when no mark has that name.
//   {"show_tutor": false}  sets TutorialFeature.isShowTutor (the master switch) now; before the
//       first level has spawned, it decides whether the first level runs its step.
namespace app {

void RegisterTutorialVerbs();

}  // namespace app
