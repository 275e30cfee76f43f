#pragma once
// Over the play screen: the one-line hint (UIFeature.hintView) and the red flash of a caught
// player's blow (UIFeature.AttackFlash). Both start hidden and catch no taps, so the shooting
// area and the arrow buttons under them work as before.
class PlayViewRefs;
class UIFeature;

namespace content::ui {

void BuildPlayHints(PlayViewRefs& play, UIFeature& ui);

}  // namespace content::ui
