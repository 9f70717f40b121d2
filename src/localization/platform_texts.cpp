/*
 * Looks up the notice sentences in the shared localization manager and passes them to whichever of
 * the share sheet and the URL opener the engine has.
 */
#include "localization/platform_texts.h"

#include "engine/platform/share_sheet.h"
#include "engine/platform/url_opener.h"
#include "localization/text_source.h"

namespace bw {

void localizePlatformTexts(Engine& engine) {
    ShareSheet* sheet = engine.services().get<ShareSheet>();
    UrlOpener* opener = engine.services().get<UrlOpener>();
    // Checked before Instance(), which may create a manager object: with neither service there is
    // nobody to read the texts for.
    if (!sheet && !opener) return;
    DLocalizationManager& texts = DLocalizationManager::Instance(engine);
    if (sheet) {
        ShareNoticeTexts notice;
        notice.saved = texts.GetLocalText("platform_share_saved");
        notice.downloaded = texts.GetLocalText("platform_share_downloaded");
        notice.notSaved = texts.GetLocalText("platform_share_not_saved");
        notice.textOnly = texts.GetLocalText("platform_share_text");
        sheet->setNoticeTexts(std::move(notice));
    }
    if (opener)
        opener->setNoticeTexts({texts.GetLocalText("platform_cannot_open"),
                                texts.GetLocalText("platform_cannot_open_in_browser")});
}

}  // namespace bw
