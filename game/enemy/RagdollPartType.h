#pragma once
// Which part of a ragdoll body a part is.
enum class RagdollPartType : int {
  None = 0,   // not set
  Arm = 1,    // ordinary part
  Foot = 2,   // ordinary part
  Chest = 3,  // weaker knock-back, held by tornadoes and the holy raise-up
  Head = 4,   // head shots
};
