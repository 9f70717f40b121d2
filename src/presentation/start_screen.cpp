#include "presentation/start_screen.h"

namespace bw {

void StartScreenTweens::FlyingDrop::visit(FieldVisitor& v) {
    v.field("from", from);
    v.field("to", to);
    v.field("jumpForce", jumpForce);
    v.field("duration", duration);
}

void StartScreenTweens::Start() {}

Routine StartScreenTweens::DotRoutine() {
    co_return;
}

void StartScreenTweens::showDot(Image&, const std::string&) {}

void StartScreenTweens::dotDone(Ref<Image>, std::string) {}

Image* StartScreenTweens::freeSpot() {
    return nullptr;
}

void StartScreenTweens::visit(FieldVisitor& v) {
    v.field("mainLogo", mainLogo);
    v.field("glassOfMilk", glassOfMilk);
    v.field("drops", drops);
    v.field("dotSpots", dotSpots);
    v.field("dotSprites", dotSprites);
    v.field("dotSequenceEnded", dotSequenceEnded);
    v.field("mainButtons", mainButtons);
}

}  // namespace bw
