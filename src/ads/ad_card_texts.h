// The words on the test ad cards, in the device language: each label the cards' builder made,
// with the XML text that fills it. The builder provides it as an engine service, beside the
// cards; every scene builder fills the labels again (through ensureAdNetworkController), so a
// change of language shows from the next scene on.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/text.h"

namespace bw {

class AdCardTexts {
  public:
    // `label` shows the XML text `key` from the next localize() on.
    void add(Text& label, std::string key);
    // Fills every label still there, in the order they were added.
    void localize(Engine& engine) const;
    bool empty() const { return labels_.empty(); }

  private:
    std::vector<std::pair<Ref<Text>, std::string>> labels_;
};

// The cards' labels in the device language; nothing when there are no cards in this run.
void localizeAdCards(Engine& engine);

}  // namespace bw
