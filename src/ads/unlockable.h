// What a finished rewarded video unlocks, as ShowRewardAd sees it: the product and flavour
// buttons, the machine and the animal selectors implement it, so the rewarded video knows none of
// them.
#pragma once

#include <string>

namespace bw {

// How a lock is stored: products, flavours and the machine as the text of a bool that means
// locked ("True"/"False"), the animals as an integer that means unlocked (1/0).
enum class LockFormat { Text, Integer };

// The stored lock that a finished video lifts: "False" under a Text key, 1 under an Integer one.
struct StoredLock {
    std::string key;
    LockFormat format = LockFormat::Text;
};

// Content that a finished rewarded video unlocks. Its stored lock is taken when the video is
// asked for and written when the video has been watched to the end, whether or not the content's
// object is still there; then, if it is, Unlocker() shows it unlocked: it reads the store again
// and hides its lock mark (a product opens the product picker again).
class Unlockable {
  public:
    virtual ~Unlockable() = default;
    virtual StoredLock storedLock() const = 0;
    virtual void Unlocker() = 0;
};

// The milking machine, registered under this interface: what ShowAd(kMachineLockKey) unlocks.
class MachineUnlockable : public Unlockable {};

}  // namespace bw
