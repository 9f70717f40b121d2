#include "scenes/question_dialog.h"

#include "localization/string_tables.h"
#include "scenes/scene_kit.h"

namespace bw {

namespace {

using kit::Box;

using kit::kBrown;
using kit::kCream;
using kit::kDim;

constexpr Box kWindow{90, 610, 900, 700};
constexpr Box kText{160, 690, 760, 330};
constexpr Box kYes{160, 1110, 300, 120};
constexpr Box kNo{620, 1110, 300, 120};

Button& captioned(Engine& e, GameObject& body, std::string name, Box box, std::string picture,
                  const char* key, const char* english) {
    GameObject& o = kit::pinned(e, &body, std::move(name), box, kit::Pin::Middle);
    Button& b = kit::button(o, std::move(picture));
    GameObject& caption = kit::filler(e, o, "Caption");
    kit::label(caption, english, 52, kCream);
    caption.addComponent<L18n>().key = key;
    return b;
}

}  // namespace

popup& buildQuestionDialog(Engine& e, GameObject& parent, std::string name) {
    GameObject& layer = kit::filler(e, parent, std::move(name));
    auto& dialog = layer.addComponent<popup>();
    dialog.CG = Ref<CanvasGroup>(kit::group(layer, 0, false));
    GameObject& body = kit::filler(e, layer, "StatObj");
    body.setActive(false);
    dialog.StatObj = Ref<GameObject>(body);
    // The veil keeps taps from what lies beneath while a question is up.
    kit::image(kit::filler(e, body, "Dim"), "", true).setColor(kDim);
    kit::image(kit::pinned(e, &body, "window", kWindow, kit::Pin::Middle), "ui/popup_body.svg");
    dialog.DescriptionText = Ref<Text>(kit::label(
        kit::pinned(e, &body, "DescriptionText", kText, kit::Pin::Middle), "", 52, kBrown));
    dialog.do_ =
        Ref<Button>(captioned(e, body, "do_", kYes, "ui/popup_button_yes.svg", "do", "Yes"));
    dialog.no_ = Ref<Button>(captioned(e, body, "no_", kNo, "ui/popup_button_no.svg", "no", "No"));
    // Close and no share a place: a question shows one of them.
    dialog.close_ =
        Ref<Button>(captioned(e, body, "close_", kNo, "ui/popup_button_no.svg", "no", "No"));
    return dialog;
}

}  // namespace bw
