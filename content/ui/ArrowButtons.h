#pragma once
// The play screen's row of arrow buttons: one per regular arrow kind in the order of the arrow
// settings, then one per reward kind (shown alone when a reward arrow is granted). Each button
// shows its kind's round icon, carries a skill badge (hidden until the skill is active) and is
// registered as "playView.SelectButtons[i]". The play screen's glow gets its picture here and is
// centred so it can sit behind whichever button is selected.
namespace engine {
class SceneObject;
}
class PlayViewRefs;

namespace content::ui {

void BuildArrowButtons(PlayViewRefs& playView, engine::SceneObject* row);

}  // namespace content::ui
