/*
 * Checks how a UiSystem joins and leaves an engine, and what reaches the backend each frame.
 * Building one makes it findable among the engine's services; engine.frame() then makes it drain
 * the input queue and render once, and destroying it ends both. Log, backend and queue are
 * declared before the engine, so they outlive it. The last test works the null renderer alone,
 * because the others rely on its counter.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ui_fixture.h"

namespace bw::test {
namespace {

TEST(UiSystemLifetime, CanBeOneOfTheEnginesServices) {
    LogCapture capture;
    Log log{capture.sink()};
    NullRenderer backend;
    InputQueue queue;
    {
        // The inner scope destroys the engine while the log, backend and queue still live. Errors
        // are counted after it, so any logged during teardown are included.
        Engine engine{log};
        engine.services().emplace<UiSystem>(engine, backend, queue);
        GameObject& root = engine.createObject("Canvas");
        root.addComponent<Canvas>();
        engine.createObject("Box", &root).addComponent<Image>();
        engine.frame(0.1f);
        EXPECT_EQ(backend.renders, 1);
        EXPECT_NE(engine.services().get<InputState>(), nullptr);
    }  // the engine goes first, with this system among its services
    EXPECT_EQ(capture.count(LogLevel::Error), 0);
}

TEST(UiSystemLifetime, FramesAfterItIsGoneDoNothing) {
    LogCapture capture;
    Log log{capture.sink()};
    NullRenderer backend;
    InputQueue queue;
    Engine engine{log};
    auto ui = std::make_unique<UiSystem>(engine, backend, queue);
    EXPECT_EQ(engine.services().get<UiSystem>(), ui.get());
    ui.reset();
    EXPECT_EQ(engine.services().get<UiSystem>(), nullptr);
    // With an event waiting, a hook left behind by the destroyed system would have work to do in
    // this frame.
    queue.pointers.push_back({PointerEvent::Type::Down, 0, {1, 1}});
    engine.frame(0.1f);
    EXPECT_EQ(backend.renders, 0);
}

TEST(UiSystemLifetime, RendersOncePerFrameThroughTheBackend) {
    UiFixture f;
    f.frame();
    f.frame();
    EXPECT_EQ(f.backend.renders, 2);
    EXPECT_TRUE(f.queue.empty()) << "the queue was drained";
}

TEST(NullRenderer, CountsFramesKeepsTheLastListAndAnswersPictureSizesFromItsTable) {
    NullRenderer render;
    render.pictures["ui/cow.svg"] = {120, 80};
    EXPECT_EQ(render.pictureSize("ui/cow.svg"), Vec2(120, 80));
    EXPECT_EQ(render.pictureSize("ui/pig.svg"), std::nullopt) << "not listed: unreadable";
    render.otherPictures = Vec2{100, 100};
    EXPECT_EQ(render.pictureSize("ui/pig.svg"), Vec2(100, 100));

    DrawList list;
    list.clearColor = Color{0, 0, 1, 1};
    render.render(list, TextureRegistry{});
    EXPECT_EQ(render.renders, 1);
    EXPECT_EQ(render.last.clearColor, Color(0, 0, 1, 1));
    EXPECT_FALSE(render.capture().has_value()) << "it draws nothing to read back";

    // Counting goes on without the copy: renders reaches 2 while last keeps the blue list.
    render.keepLast = false;
    list.clearColor = Color{1, 0, 0, 1};
    render.render(list, TextureRegistry{});
    EXPECT_EQ(render.renders, 2);
    EXPECT_EQ(render.last.clearColor, Color(0, 0, 1, 1)) << "no copy once told not to";
}

}  // namespace
}  // namespace bw::test
