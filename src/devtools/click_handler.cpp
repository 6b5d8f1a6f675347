/*
 * Makes the pointer events bindable in content under their field names. The raising sits in the
 * header's overrides, so a new event needs a line here and an override there.
 */
#include "devtools/click_handler.hpp"

namespace sf {

SF_REGISTER(ClickHandler) {
    t.Field("onMouseUpAsButton", &ClickHandler::onMouseUpAsButton)
        .Field("onMouseDown", &ClickHandler::onMouseDown)
        .Field("onMouseUp", &ClickHandler::onMouseUp)
        .Field("onMouseEnter", &ClickHandler::onMouseEnter)
        .Field("onMouseOver", &ClickHandler::onMouseOver)
        .Field("onMouseDrag", &ClickHandler::onMouseDrag)
        .Field("onMouseExit", &ClickHandler::onMouseExit);
}

}  // namespace sf
