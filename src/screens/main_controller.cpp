/*
 * Finds the registered MainController and gives its methods minimal bodies: ShowScreen stores the
 * state it is given, and the game type is a fixed answer.
 */
#include "screens/main_controller.h"

#include "util/instances.h"

namespace bw {

MainController* MainController::instance(Engine& engine) {
    return registeredInstance<MainController>(engine);
}
type_game MainController::AcrualTypeGame() const { return type_game::statical; }
void MainController::ShowScreen(ScreenState s) { currentScreen = s; }
void MainController::Back() {}
void MainController::Share() {}
std::string MainController::shareText() { return {}; }
void MainController::visit(FieldVisitor&) {}
void MainController::Awake() {}
void MainController::Start() {}
void MainController::Update() {}
// The co_return makes this a coroutine, so callers still get a Routine, one that finishes without
// doing any work.
Routine MainController::CreateTextureAndShare(std::string, std::string) { co_return; }

}  // namespace bw
