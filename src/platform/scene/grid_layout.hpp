#pragma once
// GridLayout: lays the children of a UI element out in equal cells, left to right and then down
// from the top-left corner of the element's rectangle, in reference units. With rowsPerPage set,
// the children come a page at a time: those of the shown page are switched on and the others
// off (the grid owns its children's active switch), and the optional previous / next controls
// are shown only while there is a page that way. Children added later (buttons made by code)
// are laid out in the same frame's late update, or at once when the grid is next shown.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/math.hpp"

namespace sf {

class RectTransform;
class Text;

class GridLayout : public Component {
  public:
    Vector3 cellSize{200, 100, 0};  // reference units
    Vector3 spacing{};              // between cells, reference units
    int columns = 1;
    int rowsPerPage = 0;  // 0: one page holds every child
    Ref<GameObject> previousControl, nextControl;
    Ref<Text> pageLabel;  // "2 / 3" while there is more than one page, empty otherwise

    void NextPage();
    void PreviousPage();
    int Page() const { return page_; }  // from 0
    int PageCount() const;
    // Places every child and shows the current page's.
    void Arrange();

    void Enabled() override { Arrange(); }
    void LateUpdate() override;

  private:
    int PerPage(int count) const;
    int page_ = 0;
    int arranged_ = -1;  // child count at the last arrangement
    std::vector<RectTransform*> rects_;
};

}  // namespace sf
