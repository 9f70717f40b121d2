#include "scenes/question_dialog.h"

#include "scenes/scene_kit.h"

namespace bw {

namespace {

using kit::kBrown;

// On a taller screen the question keeps to the middle.
constexpr kit::Pin kPin = kit::Pin::Middle;

}  // namespace

popup& buildQuestionDialog(Engine& e, GameObject& parent, std::string name) {
    GameObject& layer = kit::filler(e, parent, std::move(name));
    auto& dialog = layer.addComponent<popup>();
    dialog.CG = kit::ref(kit::group(layer, 0, false));
    GameObject& body = kit::filler(e, layer, "StatObj");
    body.setActive(false);
    dialog.StatObj = kit::ref(body);
    // The veil keeps taps from what lies beneath while a question is up.
    kit::dim(e, body);
    kit::image(kit::pinned(e, &body, "window", kit::kDialogWindow, kPin), "ui/popup_body.svg");
    dialog.DescriptionText =
        kit::ref(kit::label(kit::pinned(e, &body, "DescriptionText", kit::kDialogText, kPin), "",
                            kit::kBodySize, kBrown));
    dialog.do_ =
        kit::ref(kit::captionButton(e, body, "do_", kit::kDialogYes, "ui/popup_button_yes.svg",
                                    "do", "Yes", kit::Box::screen(), kPin));
    dialog.no_ =
        kit::ref(kit::captionButton(e, body, "no_", kit::kDialogNo, "ui/popup_button_no.svg", "no",
                                    "No", kit::Box::screen(), kPin));
    // Close and no share a place: a question shows one of them.
    dialog.close_ =
        kit::ref(kit::captionButton(e, body, "close_", kit::kDialogNo, "ui/popup_button_no.svg",
                                    "no", "No", kit::Box::screen(), kPin));
    return dialog;
}

}  // namespace bw
