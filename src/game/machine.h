// The milking machine: once unlocked by a rewarded video, a press fades its parts in and it
// milks by itself, one stroke every 0.3 s while the teats shake, until something stops it.
#pragma once

#include <string>
#include <vector>

#include "ads/unlockable.h"
#include "catalogue/animals.h"
#include "engine/core/component.h"
#include "engine/ui/button.h"

namespace bw {

struct objMachine {
    bool isAnimation = false;
    Ref<GameObject> obj;  // carries the part's Image
    void visit(FieldVisitor& v) {
        v.field("isAnimation", isAnimation);
        v.field("obj", obj);
    }
};

class machineScript final : public Component, public MachineUnlockable {
    BW_COMPONENT(machineScript)

    static machineScript* Instance(Engine& engine);

    static constexpr const char* kKey = kMachineLockKey;
    static constexpr float kFade = 0.2f;  // seconds

    bool isLock = true;
    std::vector<objMachine> detals;
    Ref<GameObject> machineObject;
    std::string keyValue = kKey;
    bool isStarted = false;
    float time = 15;        // seconds
    float stepTime = 0.3f;  // seconds between two strokes
    float actualTime = 15;  // seconds

    Button* machineButton() const;   // Manager's
    GameObject* lockObject() const;  // Manager's lock badge

    void Unlock();
    StoredLock storedLock() const override { return {keyValue, LockFormat::Text}; }
    // A finished video has stored "False" under keyValue: Unlock() reads it.
    void Unlocker() override { Unlock(); }
    void StartApparat();
    void ExtrimStop();

    void visit(FieldVisitor& v) override;

  protected:
    void Awake() override;
    void Start() override;

  private:
    void onButton();
    void partReady(const objMachine& part);
    Routine machineRoutine();
    void showButtonPicture(bool enabled);
};

}  // namespace bw
