/*
 * Looks up texts by key and writes them into plain or rich labels. DLocalizeMe either translates
 * its code directly or runs it as a template through its substitutes, whose replacements come from
 * a registered function or from the text source. The functions are shared by all labels of one
 * engine, so they have to be registered before the Init that needs them. The other classes
 * translate lists of labels once, at Start.
 */
#include "localization/localized_labels.h"

#include <algorithm>
#include <cctype>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace bw::DTools {

namespace {

// The run-time replacements of one engine, made at the first registration.
struct SpecialResults {
    std::map<std::string, DLocalizeMe::Substitute::Special, std::less<>> byName;
};

DTextSource& sourceOr(Engine& engine, DTextSource* textSource) {
    return textSource ? *textSource : DLocalizationManager::Instance(engine);
}

const DLocalizeMe::Substitute::Special* findSpecial(Engine& engine, const std::string& name) {
    const auto* specials = engine.services().get<SpecialResults>();
    if (!specials) return nullptr;
    auto it = specials->byName.find(name);
    return it == specials->byName.end() ? nullptr : &it->second;
}

// Also true for empty text. The unsigned char matters, as isspace is undefined for negative
// values.
bool blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

// A later function for the same name replaces the earlier one, and an empty function removes the
// entry.
void DLocalizeMe::Substitute::RegisterSpecial(Engine& engine, const std::string& match,
                                              Special funcReplace) {
    auto* specials = engine.services().get<SpecialResults>();
    if (!specials) specials = &engine.services().emplace<SpecialResults>();
    auto it = specials->byName.find(match);
    if (it == specials->byName.end()) {
        if (funcReplace) specials->byName.emplace(match, std::move(funcReplace));
    } else if (funcReplace) {
        it->second = std::move(funcReplace);
    } else {
        specials->byName.erase(it);
    }
}

std::string DLocalizeMe::Substitute::Apply(Engine& engine, DTextSource* textSource,
                                           const std::string& input) const {
    // An empty code would match at every position without moving the search forward, so the loop
    // below would never end.
    if (blank(code)) return input;
    // The function is looked up by the rule's result, not by its code, and takes precedence over a
    // translation. It is called once per Apply, even if the code does not occur.
    const Special* special = findSpecial(engine, result);
    const std::string replacement =
        special ? (*special)() : sourceOr(engine, textSource).GetLocalText(result);

    std::string out;
    std::size_t from = 0;
    for (std::size_t at = input.find(code); at != std::string::npos; at = input.find(code, from)) {
        out.append(input, from, at - from);
        out += replacement;
        // The search resumes behind the match in the input, so inserted text is not searched again
        // by this rule: "a#b#" with "#" replaced by "1#" gives "a1#b1#".
        from = at + code.size();
    }
    out.append(input, from, std::string::npos);
    return out;
}

void DLocalizeMe::Init() {
    DTextSource* source = textSource.get();
    std::string text;
    if (!substitutes.empty()) {
        // The template is the code itself, not a key.
        text = code;
        // Order matters: each rule works on the previous rule's output and can replace codes that
        // it inserted.
        for (const Substitute& rule : substitutes)
            text = rule.Apply(engine(), source, text);
    } else {
        text = sourceOr(engine(), source).GetLocalText(code);
    }
    SetLocalizedText(text);
}

void DLocalizeMe::visit(FieldVisitor& v) {
    v.field("textSource", textSource);
    v.field("code", code);
    v.field("substitutes", substitutes);
}

void DLocalizeMe::SetLocalizedText(const std::string& text) {
    // The lookup happens once and a failed one is remembered too, so a label component added after
    // the first call is not found.
    if (!testedForTextComponent_) {
        localizedText_ = Ref<Text>(getComponent<Text>());
        localizedTextPro_ = Ref<RichText>(getComponent<RichText>());
        testedForTextComponent_ = true;
    }
    // A rich label wins; a plain one beside it is left alone.
    if (RichText* rich = localizedTextPro_.get()) {
        rich->setText(text);
    } else if (Text* plain = localizedText_.get()) {
        plain->setText(text);
    }
}

void LocalizedText::Localize(Engine& engine) {
    if (Text* label = text.get())
        label->setText(DLocalizationManager::Instance(engine).GetLocalText(key));
}

// Uses the engine's localization manager directly, with no source of its own; an unset label is
// skipped.
void LocalizedTextMP::Localize(Engine& engine) {
    if (RichText* label = text.get())
        label->setText(DLocalizationManager::Instance(engine).GetLocalText(key));
}

void GUILocalizationTool::Start() {
    for (LocalizedText& item : localizedTexts)
        item.Localize(engine());
    for (LocalizedTextMP& item : localizedTextMPs)
        item.Localize(engine());
}

}  // namespace bw::DTools
