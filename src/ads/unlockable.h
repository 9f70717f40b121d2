// What a finished rewarded video unlocks, as ShowRewardAd sees it: the product and flavour
// buttons, the machine and the animal selectors implement it, so the rewarded video knows none of
// them.
#pragma once

namespace bw {

// Content that a finished rewarded video unlocks; Unlocker() is what the video does to it. A
// product and a flavour store themselves as unlocked and hide their lock marks (the product
// picker then opens again); an animal (the selection scene's component named "Selector" on the
// object of that name) and the machine read the flag the video stored and hide their marks.
class Unlockable {
  public:
    virtual ~Unlockable() = default;
    virtual void Unlocker() = 0;
};

// The milking machine, registered under this interface, is what a finished video for
// kMachineLockKey refreshes.
class MachineUnlockable : public Unlockable {};

}  // namespace bw
