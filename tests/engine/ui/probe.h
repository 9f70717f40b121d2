// A component that writes every pointer callback it gets into a shared journal as "tag.event".
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/pointer_events.h"

namespace bw::test {

// Both vectors grow in step, one entry each per callback, so lines[i] names the event whose data
// is events[i] until take() empties them together.
struct EventLog {
    std::vector<std::string> lines;
    std::vector<PointerEventData> events;
    // Joins the lines with single spaces, as in "a.down a.up", and clears the journal so the next
    // check sees only what came after. An empty journal gives "".
    std::string take() {
        std::string out;
        for (const auto& l : lines)
            out += (out.empty() ? "" : " ") + l;
        lines.clear();
        events.clear();
        return out;
    }
};

class Probe : public Component,
              public PointerDownHandler,
              public PointerUpHandler,
              public PointerClickHandler,
              public BeginDragHandler,
              public DragHandler,
              public EndDragHandler {
    BW_COMPONENT(Probe)
    Probe() = default;
    // Keeps only the address of the log, so the log has to outlive the probe.
    Probe(EventLog& log, std::string tag) : log_(&log), tag_(std::move(tag)) {}

    void onPointerDown(const PointerEventData& e) override { note("down", e); }
    void onPointerUp(const PointerEventData& e) override { note("up", e); }
    void onPointerClick(const PointerEventData& e) override { note("click", e); }
    void onBeginDrag(const PointerEventData& e) override { note("begin", e); }
    void onDrag(const PointerEventData& e) override { note("drag", e); }
    void onEndDrag(const PointerEventData& e) override { note("end", e); }

  private:
    void note(const char* what, const PointerEventData& e) {
        // A default-constructed probe has no log and drops its callbacks.
        if (!log_) return;
        log_->lines.push_back(tag_ + "." + what);
        log_->events.push_back(e);
    }
    EventLog* log_ = nullptr;
    std::string tag_;
};

}  // namespace bw::test
