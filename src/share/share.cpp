#include "share/share.h"

#include "util/instances.h"

namespace bw {

Share* Share::Instance(Engine& engine) {
    return registeredInstance<Share>(engine);
}
void Share::OnShareTextWithImage(std::string, Picture, std::string) {}
void Share::OnShareSimpleText(std::string) {}
void Share::OnShareTextWithAudio(std::string, std::string) {}
void Share::Awake() {}
Routine Share::SaveAndShare(std::string, Picture, std::string) {
    co_return;
}
Routine Share::ShareAndroidText(std::string) {
    co_return;
}
Routine Share::ShareTextAudio(std::string, std::string) {
    co_return;
}
std::string BtnShare::shareText() {
    return shareLink;
}
void BtnShare::Start() {}
void BtnShare::onClick() {}

}  // namespace bw
