// Labels filled from the XML text source when a scene starts: DLocalizeMe (one label: a key, or a
// template whose placeholders are replaced by looked-up or computed texts) and
// GUILocalizationTool (one screen: lists of key/label pairs).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/text.h"
#include "localization/text_source.h"

namespace bw::DTools {

class DLocalizeMe final : public Component {
    BW_COMPONENT(DLocalizeMe)

    struct Substitute {
        std::string code;    // the placeholder in the template
        std::string result;  // a registered special replacement, or else a key of the source

        using Special = std::function<std::string()>;
        // Registers, replaces or (with an empty function) removes a run-time replacement of
        // this engine.
        static void RegisterSpecial(Engine& engine, const std::string& match, Special funcReplace);
        std::string Apply(Engine& engine, DTextSource* textSource, const std::string& input) const;

        void visit(FieldVisitor& v) {
            v.field("code", code);
            v.field("result", result);
        }
    };

    Ref<DTextSource> textSource;  // empty: DLocalizationManager::Instance
    std::string code;
    std::vector<Substitute> substitutes;

    void Init();

    void visit(FieldVisitor& v) override;

  protected:
    void Start() override { Init(); }

  private:
    void SetLocalizedText(const std::string& text);
    bool testedForTextComponent_ = false;
    Ref<Text> localizedText_;
    Ref<RichText> localizedTextPro_;
};

struct LocalizedText {
    std::string key;
    Ref<Text> text;
    void Localize(Engine& engine);
    void visit(FieldVisitor& v) {
        v.field("key", key);
        v.field("text", text);
    }
};

struct LocalizedTextMP {
    std::string key;
    Ref<RichText> text;
    void Localize(Engine& engine);
    void visit(FieldVisitor& v) {
        v.field("key", key);
        v.field("text", text);
    }
};

class GUILocalizationTool final : public Component {
    BW_COMPONENT(GUILocalizationTool)

    std::vector<LocalizedText> localizedTexts;
    std::vector<LocalizedTextMP> localizedTextMPs;

    void visit(FieldVisitor& v) override {
        v.field("localizedTexts", localizedTexts);
        v.field("localizedTextMPs", localizedTextMPs);
    }

  protected:
    void Start() override;
};

}  // namespace bw::DTools

namespace bw {
using DTools::DLocalizeMe;
using DTools::GUILocalizationTool;
}  // namespace bw
