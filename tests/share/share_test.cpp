#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/platform/data_folder.h"
#include "engine/platform/java_bridge.h"
#include "engine/ui/button.h"
#include "share/share.h"
#include "support/game_fixture.h"

namespace bw::test {
namespace {

// Encodes a picture as its size and first byte, enough to tell two pictures apart.
class EncodingBackend final : public RenderBackend {
  public:
    ApproxFontMetrics metrics;
    // When set, encodePng gives no bytes, which is how a failed encoding looks to Share.
    bool fail = false;
    Vec2 drawableSize() const override { return {1080, 1920}; }
    const FontMetrics& fonts() const override { return metrics; }
    std::optional<Vec2> pictureSize(const std::string&) override { return std::nullopt; }
    void render(const DrawList&, const TextureRegistry&) override {}
    std::optional<Picture> capture() override { return std::nullopt; }
    // Knows a single picture, 3 wide and 2 high. For other paths the error names the path, and the
    // button test looks for that name in the log.
    std::optional<Picture> loadPicture(const std::string& path, std::string& error) override {
        if (path == "share/result.svg") return Picture(3, 2);
        error = "Could not read the picture " + path + ".";
        return std::nullopt;
    }
    // A 6 by 4 picture whose first byte is 9 becomes 0x89, P, N, G, 6, 4, 9. Width and height take
    // one byte each, so test pictures should stay below 256 in both.
    std::optional<std::vector<std::uint8_t>> encodePng(const Picture& p) override {
        if (fail) return std::nullopt;
        return std::vector<std::uint8_t>{0x89,
                                         'P',
                                         'N',
                                         'G',
                                         static_cast<std::uint8_t>(p.width),
                                         static_cast<std::uint8_t>(p.height),
                                         p.rgba.at(0)};
    }
};

struct Sharing : GameFixture {
    EncodingBackend render;
    FakeDataFolder folder;
    RecordingJavaBridge java;
    JavaObject activity;
    // Created before the constructor body provides the services, so Share has to look them up when
    // it shares and not when it is created.
    Share& share = engine.createObject("Share").addComponent<Share>();

    Sharing() {
        engine.services().provide<RenderBackend>(render);
        engine.services().provide<DataFolder>(folder);
        engine.services().provide<JavaBridge>(java);
        // The Java classes that the intents need, registered so that the bridge finds them.
        for (const char* c :
             {"android.content.Intent", "android.net.Uri", "java.io.File", Share::kPlayerActivity})
            java.registerClass(c);
        activity = java.makeObject("android.app.Activity");
        java.setStatic(Share::kPlayerActivity, Share::kCurrentActivity, activity);
        // Share reads these constants through the bridge, so the recorded arguments hold the
        // values given here and not the names of the fields.
        java.setStatic("android.content.Intent", "ACTION_SEND", "android.intent.action.SEND");
        java.setStatic("android.content.Intent", "EXTRA_TEXT", "android.intent.extra.TEXT");
        java.setStatic("android.content.Intent", "EXTRA_STREAM", "android.intent.extra.STREAM");
    }
    // The first byte marks the picture, so that its file can be told from that of another picture.
    static Picture picture(int w, int h, std::uint8_t first) {
        Picture p(w, h);
        p.rgba[0] = first;
        return p;
    }
    // Opened as binary so that no byte is changed on the way. A file that cannot be opened reads
    // as empty.
    std::vector<std::uint8_t> read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Keeps the order of the calls and leaves out lookups, constructors and reads of static
    // fields.
    std::vector<std::string> methodNames() const {
        std::vector<std::string> out;
        for (const auto& r : java.records)
            if (r.kind == RecordingJavaBridge::Kind::Call ||
                r.kind == RecordingJavaBridge::Kind::CallStatic)
                out.push_back(r.member);
        return out;
    }
};

TEST(Share, PictureIsWrittenAtTheEndOfTheFrameThenShared) {
    Sharing s;
    s.share.OnShareTextWithImage("My score: 7 buckets.", Sharing::picture(6, 4, 9), "img_20000");
    EXPECT_TRUE(s.capture.contains("Share with image"));
    const auto path = s.folder.persistentDataPath() / "img_20000.png";
    // The log line is written at once, but the file must not exist before the frame has run.
    EXPECT_FALSE(std::filesystem::exists(path));
    s.frame();
    ASSERT_EQ(s.shareSheet.shared.size(), 1u);
    EXPECT_EQ(s.shareSheet.shared[0].text, "My score: 7 buckets.");
    ASSERT_TRUE(s.shareSheet.shared[0].file);
    EXPECT_EQ(std::filesystem::path(*s.shareSheet.shared[0].file), path);
    // The file is read back to prove that it holds this picture, with its size of 6 by 4 and its
    // marker 9.
    EXPECT_EQ(s.read(path), (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 6, 4, 9}));
}

TEST(Share, ASecondShareOfTheSameNameReplacesTheFile) {
    Sharing s;
    s.share.OnShareTextWithImage("a", Sharing::picture(6, 4, 9), "img_1");
    // Queued in the same frame as the first. Both shares go out, in order, and the file is left
    // with the bytes of the later picture.
    s.share.OnShareTextWithImage("b", Sharing::picture(2, 2, 1), "img_1");
    s.frame();
    ASSERT_EQ(s.shareSheet.shared.size(), 2u);
    EXPECT_EQ(s.read(s.folder.persistentDataPath() / "img_1.png"),
              (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 2, 2, 1}));
}

TEST(Share, AFailedEncodingOrWriteSharesNothing) {
    Sharing s;
    s.render.fail = true;
    s.share.OnShareTextWithImage("a", Sharing::picture(6, 4, 9), "img_5");
    s.frame();
    // A share without its picture must not reach the sheet: a failure ends the work with one error
    // that names the file.
    EXPECT_TRUE(s.shareSheet.shared.empty());
    EXPECT_TRUE(s.capture.contains("img_5.png"));
    EXPECT_EQ(s.capture.count(LogLevel::Error), 1);

    // Encoding works again, so only the write can fail in the second half.
    s.render.fail = false;
    // A file where the folder should be: the picture cannot be written.
    std::ofstream(s.folder.persistentDataPath() / "blocked") << "x";
    // The slash makes "blocked" the folder of the new file, but a plain file of that name is in
    // the way.
    s.share.OnShareTextWithImage("a", Sharing::picture(6, 4, 9), "blocked/img_6");
    s.frame();
    EXPECT_TRUE(s.shareSheet.shared.empty());
    EXPECT_TRUE(s.capture.contains("blocked/img_6.png"));
    // The count runs over the whole test: one error from the encoding and one from the write.
    EXPECT_EQ(s.capture.count(LogLevel::Error), 2);
}

TEST(Share, TextIntentGoesOutFromTheActivity) {
    Sharing s;
    s.share.OnShareSimpleText("hello");
    EXPECT_TRUE(s.java.records.empty());  // waits for the end of the frame
    s.frame();
    // The order matters: the action, type and text have to be on the intent before startActivity
    // sends it.
    EXPECT_EQ(s.methodNames(),
              (std::vector<std::string>{"setAction", "setType", "putExtra", "startActivity"}));
    const auto type = s.java.callsOf("setType");
    EXPECT_EQ(std::get<std::string>(type[0].args[0]), "text/plain");
    const auto extra = s.java.callsOf("putExtra");
    // The first argument of putExtra is the key and the second is the value.
    EXPECT_EQ(std::get<std::string>(extra[0].args[0]), "android.intent.extra.TEXT");
    EXPECT_EQ(std::get<std::string>(extra[0].args[1]), "hello");
    const auto start = s.java.callsOf("startActivity");
    // The call has to be made on the activity taken from the player class, which is matched by its
    // object id.
    EXPECT_EQ(start[0].objectId, s.activity.id);
    EXPECT_TRUE(s.capture.lines.empty());  // the text share writes no line
}

TEST(Share, AudioOfAMissingFileGoesOutWithTheTextAlone) {
    Sharing s;
    // The answer is set in advance, so the test does not depend on a real file at that path.
    s.java.setResult("java.io.File", "exists", false);
    s.share.OnShareTextWithAudio("listen", "/sdcard/none.wav");
    EXPECT_TRUE(s.capture.contains("Share with audio"));
    s.frame();
    EXPECT_TRUE(s.capture.contains("File exist : False"));
    // The Uri is made before the file is checked, so fromFile appears even here. What is missing
    // is a second putExtra, the one that would attach the stream.
    EXPECT_EQ(s.methodNames(), (std::vector<std::string>{"setAction", "setType", "putExtra",
                                                         "fromFile", "exists", "startActivity"}));
    // The type stays that of audio although only the text goes out.
    EXPECT_EQ(std::get<std::string>(s.java.callsOf("setType")[0].args[0]), "audio/*");
}

TEST(Share, AudioOfAnExistingFileIsAttachedAsTheStream) {
    Sharing s;
    s.java.setResult("java.io.File", "exists", true);
    // A known object returned from fromFile, so that the attached stream can be compared with it.
    const JavaObject uri = s.java.makeObject("android.net.Uri");
    s.java.setResult("android.net.Uri", "fromFile", uri);
    s.share.OnShareTextWithAudio("listen", "/sdcard/moo.wav");
    s.frame();
    EXPECT_TRUE(s.capture.contains("File exist : True"));
    const auto extras = s.java.callsOf("putExtra");
    // The text comes first and the stream second.
    ASSERT_EQ(extras.size(), 2u);
    EXPECT_EQ(std::get<std::string>(extras[1].args[0]), "android.intent.extra.STREAM");
    EXPECT_EQ(std::get<JavaObject>(extras[1].args[1]), uri);
    const auto made = s.java.callsOf("fromFile");
    const JavaObject file = std::get<JavaObject>(made[0].args[0]);
    // Leads back from the Uri to its File object and from there to the path that the caller gave.
    EXPECT_EQ(std::get<std::string>(s.java.constructorArgs(file)->at(0)), "/sdcard/moo.wav");
    EXPECT_EQ(s.methodNames().back(), "startActivity");
}

TEST(Share, TheDesktopBridgeSharesNothing) {
    Sharing s;
    DesktopJavaBridge desktop(s.log);
    // Takes the place of the recording bridge, so an empty record list shows that no call went to
    // the old one. The desktop bridge only logs the class it was asked for.
    s.engine.services().provide<JavaBridge>(desktop);
    s.share.OnShareSimpleText("hello");
    s.frame();
    EXPECT_TRUE(s.capture.contains("android.content.Intent"));
    EXPECT_TRUE(s.java.records.empty());
}

TEST(Share, ASecondShareDestroysItsOwnObject) {
    Sharing s;
    EXPECT_EQ(Share::Instance(s.engine), &s.share);
    EXPECT_TRUE(s.share.gameObject().survivesSceneLoad());
    Share& second = s.engine.createObject("Share2").addComponent<Share>();
    // Turns empty when the object is destroyed, so the test can see that the whole object went and
    // not just the component.
    const Ref<GameObject> secondObject(second.gameObject());
    s.frame();
    EXPECT_FALSE(secondObject);
    EXPECT_EQ(Share::Instance(s.engine), &s.share);
}

TEST(BtnShare, ClickSharesTheButtonSentence) {
    Sharing s;
    GameObject& o = s.engine.createObject("shareButton");
    Button& button = o.addComponent<Button>();
    BtnShare& b = o.addComponent<BtnShare>();
    b.tex = "share/result.svg";
    s.frame();
    // The first word depends on the language and is joined to the sentence without a space; the
    // link comes last.
    EXPECT_EQ(b.shareText(), "ShareGulpwright #Tarnbeck " + b.shareLink);
    button.press();
    s.frame();  // the picture is written at the end of the frame
    ASSERT_EQ(s.shareSheet.shared.size(), 1u);
    EXPECT_EQ(s.shareSheet.shared[0].text, b.shareText());
    ASSERT_TRUE(s.shareSheet.shared[0].file);
    // Index 4 is the width, right after the four leading bytes, and 3 is the width of the picture
    // that tex names.
    EXPECT_EQ(s.read(*s.shareSheet.shared[0].file)[4], 3);  // the button's 3x2 picture

    // A picture that cannot be read is named, and nothing is shared.
    b.tex = "share/missing.svg";
    // The same button is pressed again, so tex is read at the press and changing it is enough to
    // make this share fail.
    button.press();
    s.frame();
    EXPECT_EQ(s.shareSheet.shared.size(), 1u);
    EXPECT_TRUE(s.capture.contains("share/missing.svg"));
    // Changed long after the button was made: the sentence is put together at each call, so the
    // new language shows at once.
    s.language.value = SystemLanguage::Russian;
    EXPECT_EQ(b.shareText(), "ПоделитьсяGulpwright #Tarnbeck " + b.shareLink);
}

}  // namespace
}  // namespace bw::test
