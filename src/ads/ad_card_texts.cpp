/*
 * Keeps pairs of a label reference and a text key; on request it looks each key up again and
 * writes the result into the label, passing over labels that are gone.
 */
#include "ads/ad_card_texts.h"

#include "localization/text_source.h"

namespace bw {

void AdCardTexts::add(Text& label, std::string key) {
    labels_.emplace_back(Ref<Text>(label), std::move(key));
}

void AdCardTexts::localize(Engine& engine) const {
    if (labels_.empty()) return;
    DLocalizationManager& texts = DLocalizationManager::Instance(engine);
    for (const auto& [label, key] : labels_)
        if (Text* text = label.get()) text->setText(texts.GetLocalText(key));
}

void localizeAdCards(Engine& engine) {
    if (const AdCardTexts* texts = engine.services().get<AdCardTexts>()) texts->localize(engine);
}

}  // namespace bw
