/*
 * Handles the choice of a milk flavour, from button press to bucket picture. A press on a
 * selectedMilkType goes to the popup while its lock is stored as closed, otherwise to
 * popupHandler::SetActualType. That either hands the choice to the popup as a question or makes it
 * current, moving the selection mark and changing the bucket. The splash getters then answer for
 * the current flavour through current().
 */
#include "game/flavours.h"

#include "audio/sound_controller.h"
#include "catalogue/animals.h"
#include "engine/core/engine.h"
#include "game/manager.h"
#include "game/popups.h"
#include "game/products.h"
#include "presentation/main_scene_tweens.h"
#include "util/instances.h"
#include "util/my_utils.h"

namespace bw {

namespace {

// The fill from which a change of flavour first asks whether to replace the bucket.
constexpr float kReplaceQuestionFill = 0.5f;  // of a full bucket

}  // namespace

void ClassificationThisPOP::visit(FieldVisitor& v) {
    visitEnum(v, "tType", tType);
    v.field("bucketSprite", bucketSprite);
    v.field("splashList", splashList);
    v.field("needScale", needScale);
}

// --- selectedMilkType -------------------------------------------------------------------------

bool selectedMilkType::isLock() const {
    return readStoredLock(engine(), LockKey, isStartLock);
}

void selectedMilkType::setIsLock(bool locked) {
    writeStoredLock(engine(), LockKey, locked);
}

// Writes the store first, because Unlocker sets the mark from what the store says.
void selectedMilkType::UpdateLock() {
    setIsLock(false);
    Unlocker();
}

void selectedMilkType::Unlocker() {
    if (lockObject) lockObject->setActive(isLock());
}

void selectedMilkType::SetSelector(bool isSelect) {
    if (selectedObject) selectedObject->setActive(isSelect);
}

void selectedMilkType::Start() {
    if (lockObject) lockObject->setActive(isLock());
    if (auto* button = getComponent<Button>()) button->onClick().addListener([this] { onClick(); });
}

// The lock is read at the moment of the press, so a flavour unlocked since Start can be chosen
// without any refresh here.
void selectedMilkType::onClick() {
    playClick(engine());
    if (isLock()) {
        if (auto* question = popup::inst(engine()))
            question->InitCalls(*this);
        else
            log().error("selectedMilkType: no popup in the scene to offer the video for \"" +
                        LockKey + "\".");
        return;
    }
    if (auto* handler = popupHandler::Instance(engine())) handler->SetActualType(thisType);
}

void selectedMilkType::visit(FieldVisitor& v) {
    v.field("selectedObject", selectedObject);
    v.field("lockObject", lockObject);
    visitEnum(v, "thisType", thisType);
    v.field("isStartLock", isStartLock);
    v.field("LockKey", LockKey);
}

// --- popupHandler -----------------------------------------------------------------------------

popupHandler* popupHandler::Instance(Engine& engine) {
    return registeredInstance<popupHandler>(engine);
}

void popupHandler::Awake() {
    replaceInstance(*this);
}

void popupHandler::Start() {
    if (ActivePOPUp) ActivePOPUp->onClick().addListener([this] { onPanelButton(); });
    // Passing the flavour already set cannot raise the replace question; it only brings the marks
    // and the bucket picture into line with thisType.
    SetActualType(thisType);
}

void popupHandler::SetActualType(milkType typeEnter) {
    const Manager* manager = Manager::instance(engine());
    const Image* bucket = manager ? manager->bucketImage() : nullptr;
    // A fill of exactly 0.5 asks, 0.49 does not. Choosing the current flavour again skips the
    // question however full the bucket is, and without a manager or bucket image there is no fill
    // to ask about.
    if (bucket && bucket->fillAmount() >= kReplaceQuestionFill && typeEnter != thisType) {
        if (auto* question = popup::inst(engine()))
            question->InitNewType(typeEnter);
        else
            log().error("popupHandler: no popup in the scene to ask about replacing the bucket.");
        // Leaves thisType, the marks and the bucket picture as they were, so the old flavour stays
        // current while the question is open.
        return;
    }
    for (const Ref<selectedMilkType>& button : sMT) {
        if (button && button->thisType == typeEnter) {
            button->SetSelector(true);
            break;
        }
    }
    for (const Ref<selectedMilkType>& button : sMT)
        if (button && button->thisType != typeEnter) button->SetSelector(false);
    // Has to come before current(), which looks up the entry by thisType.
    thisType = typeEnter;
    if (const ClassificationThisPOP* entry = current()) {
        if (bucketImage) bucketImage->setPicture(entry->bucketSprite);
    } else {
        log().error("popupHandler: classesForPOPUP has no entry for the chosen flavour.");
    }
}

// Empty both when the flavour has no entry and when no picture could be drawn from its list, so
// callers need to handle an empty name.
std::string popupHandler::getSplash() {
    const ClassificationThisPOP* entry = current();
    if (!entry) return {};
    const std::string* picture = MyUtils::RandomElement(random(), entry->splashList);
    return picture ? *picture : std::string();
}

bool popupHandler::needScaleSplash() const {
    const ClassificationThisPOP* entry = current();
    return entry && entry->needScale;
}

// The first entry wins if a flavour is listed twice. The pointer leads into classesForPOPUP, so it
// must not be kept across a change to that list.
const ClassificationThisPOP* popupHandler::current() const {
    for (const ClassificationThisPOP& entry : classesForPOPUP)
        if (entry.tType == thisType) return &entry;
    return nullptr;
}

void popupHandler::onPanelButton() {
    MainSceneTweens* tweensOfScene = MainSceneTweens::Instance(engine());
    if (!tweensOfScene) return;
    bool open = false;
    // When the panel does not take the trigger, the product picker and the button picture stay
    // untouched. Otherwise open tells which of the two pictures the button gets.
    if (!tweensOfScene->TriggerMilkTypePopup(open)) return;
    if (auto* picker = popProducts::Instance(engine()); picker && picker->isActive)
        picker->ActivePOP(false, true);
    if (ActivePOPUp)
        if (auto* image = ActivePOPUp->getComponent<Image>())
            image->setPicture(open ? spSelect : spStatical);
}

void popupHandler::visit(FieldVisitor& v) {
    v.field("bucketImage", bucketImage);
    v.field("classesForPOPUP", classesForPOPUP);
    visitEnum(v, "thisType", thisType);
    v.field("sMT", sMT);
    v.field("ActivePOPUp", ActivePOPUp);
    v.field("spStatical", spStatical);
    v.field("spSelect", spSelect);
}

}  // namespace bw
