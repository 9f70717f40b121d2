#include "game/readouts.h"

namespace bw {

void textScoreOnShare::OnEnable() {}
void DoStars::OnEnable() {}
void SmoothCounter::setNumber(std::int64_t) {}
void SmoothCounter::SetNumber(std::int64_t) {}
void SmoothCounter::visit(FieldVisitor&) {}
void SmoothCounter::Awake() {}
Routine SmoothCounter::count() {
    co_return;
}

}  // namespace bw
