// Handing content to other apps: a text with a picture (written as a PNG in the data folder,
// then the system share sheet), a text alone and a text with an audio file (Android intents
// through the Java bridge). Each operation runs at the end of the frame in which it was asked.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/ui/picture.h"

namespace bw {

class Share final : public Component {
    BW_COMPONENT(Share)

    static Share* Instance(Engine& engine);

    void OnShareTextWithImage(std::string text, Picture texture, std::string filename);
    void OnShareSimpleText(std::string text);
    void OnShareTextWithAudio(std::string text, std::string path);

    // The MIME type the text intent declares.
    static constexpr const char* kTextMime = "text/plain";
    // The game's activity class and the static field where it keeps the running activity.
    static constexpr const char* kPlayerActivity = "com.brindlewick.engine.PlayerActivity";
    static constexpr const char* kCurrentActivity = "currentActivity";

  protected:
    void Awake() override;

  private:
    Routine SaveAndShare(std::string text, Picture texture, std::string filename);
    Routine ShareAndroidText(std::string text);
    Routine ShareTextAudio(std::string text, std::string path);
};

// A button that shares a fixed picture (a file under the art folder) with a fixed sentence.
class BtnShare final : public Component {
    BW_COMPONENT(BtnShare)
    std::string tex;
    std::string shareLink = "https://brindlewick.example/get";
    std::string shareText();
    void visit(FieldVisitor& v) override {
        v.field("tex", tex);
        v.field("shareLink", shareLink);
    }

  protected:
    void Start() override;

  private:
    void onClick();
};

class TryShareOperations final : public Component {
    BW_COMPONENT(TryShareOperations)
};

}  // namespace bw
