/*
 * Forwards a component's requests to the engine, which applies enabling and runs routines under
 * the component's id, so stopAllRoutines() finds what startRoutine() began.
 */
#include "engine/core/component.h"

#include <string>

#include "engine/core/engine.h"

namespace bw {

void Component::setEnabled(bool enabled) {
    engine().setEnabled(*this, enabled);
}

bool Component::isActiveAndEnabled() const {
    // A fresh clone has no object yet, so the null check makes it report false.
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

RoutineHandle Component::startRoutine(Routine routine) {
    // Needs an attached component. Only the object's activity counts, so a disabled component can
    // still start routines.
    if (!gameObject_->activeInHierarchy()) {
        log().error("Cannot start a routine on " + std::string(typeName()) + " of '" +
                    gameObject_->name() + "': the object is inactive.");
        return {};
    }
    Engine::Guard guard(engine());
    return engine().routines().start(id(), std::move(routine));
}

void Component::stopRoutine(RoutineHandle handle) {
    engine().routines().stop(handle);
}

void Component::stopAllRoutines() {
    engine().routines().stopAll(id());
}

const Time& Component::time() const {
    return engine().time();
}
Log& Component::log() const {
    return engine().log();
}
Random& Component::random() const {
    return engine().random();
}
TweenManager& Component::tweens() const {
    return engine().tweens();
}

}  // namespace bw
