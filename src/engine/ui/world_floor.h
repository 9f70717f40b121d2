// The world's floor: where the root canvases' world height 0 lies on the screen. A root canvas's
// world units are screen pixels; without a floor its world height 0 is the screen's bottom edge.
// While a WorldFloor is active, the UI system lays the canvases out so that world height 0 is
// the height of this object's pivot on the screen (in whole pixels), and it moves with the
// object: a thing sent to world height 0 lands there on every screen shape. World x stays
// screen x. The newest floor enabled counts; drawing, raycasts and screenCenterOf /
// screenBoundsOf convert between the world and the screen.
#pragma once

#include "engine/core/component.h"

namespace bw {

class WorldFloor final : public Component {
    BW_COMPONENT(WorldFloor)

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace bw
