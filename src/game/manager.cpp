#include "game/manager.h"

namespace bw {

GOStack::GOStack(Engine& engine, GameObject*, const GameObject&, int) : engine_(&engine) {}
GameObject* GOStack::Get() {
    return nullptr;
}
void GOStack::Reset() {}

Manager* Manager::instance(Engine&) {
    return nullptr;
}
type_game Manager::thisType() const {
    return GlobalObserver::of(engine()).actual_type;
}
const std::vector<Levels>& Manager::levels() const {
    return GlobalObserver::of(engine()).levelList;
}
levelName Manager::actualLevelName() const {
    return GlobalObserver::getLN(levelNumeric);
}
void Manager::setUpthisElement() {}
void Manager::SetChoose() {}
void Manager::ShowScreen(ScreenState) {}
void Manager::CleaThis() {}
void Manager::CheckSound(bool) {}
void Manager::PlayClick() {}
void Manager::AddScore(Vec3, bool) {}
Routine Manager::HideMilk() {
    co_return;
}
Image* Manager::bucketImage() const {
    return nullptr;
}
void Manager::visit(FieldVisitor&) {}
void Manager::Awake() {}
void Manager::Start() {}
void Manager::Update() {}
int Manager::choose() const {
    return GlobalObserver::of(engine()).numeric_value;
}
const animalCall& Manager::getCall() const {
    static const animalCall none;
    return none;
}
void Manager::showClock(float) {}
bool Manager::loadLevel() {
    return false;
}

}  // namespace bw
