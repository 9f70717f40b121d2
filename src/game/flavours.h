// The milk flavours: the slide-out panel of flavour buttons (each with its stored lock), the
// chosen flavour with its bucket and splash pictures, and the replace-bucket question when the
// flavour changes over a half-full bucket.
#pragma once

#include <string>
#include <vector>

#include "ads/unlockable.h"
#include "engine/core/component.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "globals/global_observer.h"

namespace bw {

struct ClassificationThisPOP {
    milkType tType = milkType::standart;
    std::string bucketSprite;
    std::vector<std::string> splashList;
    bool needScale = false;
    void visit(FieldVisitor& v);
};

class selectedMilkType final : public Component, public Unlockable {
    BW_COMPONENT(selectedMilkType)

    Ref<GameObject> selectedObject;
    Ref<GameObject> lockObject;
    milkType thisType = milkType::standart;
    bool isStartLock = false;
    std::string LockKey;

    // True = locked; read from the store every time (see readStoredLock).
    bool isLock() const;
    void setIsLock(bool locked);
    // Stores "False" under LockKey and refreshes the lock mark.
    void UpdateLock();
    StoredLock storedLock() const override { return {LockKey, LockFormat::Text}; }
    // A finished video has stored "False" under LockKey: the lock mark shows the store.
    void Unlocker() override;
    void SetSelector(bool isSelect);

    void visit(FieldVisitor& v) override;

  protected:
    void Start() override;

  private:
    void onClick();
};

class popupHandler final : public Component {
    BW_COMPONENT(popupHandler)

    static popupHandler* Instance(Engine& engine);

    Ref<Image> bucketImage;
    std::vector<ClassificationThisPOP> classesForPOPUP;
    milkType thisType = milkType::standart;
    std::vector<Ref<selectedMilkType>> sMT;
    Ref<Button> ActivePOPUp;
    std::string spStatical;
    std::string spSelect;

    void SetActualType(milkType typeEnter);
    // A random splash picture of the chosen flavour; empty when it has none.
    std::string getSplash();
    bool needScaleSplash() const;

    void visit(FieldVisitor& v) override;

  protected:
    void Awake() override;
    void Start() override;

  private:
    const ClassificationThisPOP* current() const;
    void onPanelButton();
};

}  // namespace bw
