/*
 * Turns a child's index into a page, row and column, and writes the matching anchors, size and
 * position to its RectTransform. Arrange does all the placing; the page turns, enabling and
 * LateUpdate only decide when it runs. LateUpdate compares child counts, so a changed cell size or
 * a reordering shows only after another call to Arrange.
 */
#include "platform/scene/grid_layout.hpp"

#include <algorithm>
#include <string>

#include "platform/content/reflect.hpp"
#include "platform/scene/ui.hpp"

namespace sf {

int GridLayout::PerPage(int count) const {
    // At least 1 even with no children, because PageCount and Arrange divide by the result.
    if (rowsPerPage <= 0) return std::max(count, 1);
    return std::max(columns, 1) * rowsPerPage;
}

int GridLayout::PageCount() const {
    const int count = transform().childCount();
    const int per = PerPage(count);
    // Rounds up: 7 children at 3 per page give (7 + 2) / 3 = 3 pages, and no children still give
    // one.
    return std::max(1, (count + per - 1) / per);
}

void GridLayout::NextPage() {
    if (page_ + 1 >= PageCount()) return;
    ++page_;
    Arrange();
}

void GridLayout::PreviousPage() {
    if (page_ == 0) return;
    --page_;
    Arrange();
}

void GridLayout::LateUpdate() {
    if (transform().childCount() != arranged_) Arrange();
}

void GridLayout::Arrange() {
    const std::vector<Transform*>& kids = transform().children();
    const int count = static_cast<int>(kids.size());
    const int per = PerPage(count), cols = std::max(columns, 1);
    const int pages = PageCount();
    // Children may have been removed since the last arrangement, leaving the page past the end.
    page_ = std::clamp(page_, 0, pages - 1);
    arranged_ = count;
    for (int i = 0; i < count; ++i) {
        GameObject& child = kids[i]->gameObject();
        if (auto* rect = child.GetComponent<RectTransform>()) {
            const int slot = i % per, row = slot / cols, col = slot % cols;
            rect->anchorMin = rect->anchorMax = {0, 1, 0};
            rect->sizeDelta = cellSize;
            // Rows run down from the top-left anchor, so y is negative. With 200 x 100 cells, no
            // spacing, 3 columns and a centred pivot, slot 4 is row 1, column 1 and lands at (300,
            // -150).
            rect->anchoredPosition = {col * (cellSize.x + spacing.x) + cellSize.x * rect->pivot.x,
                                      -(row * (cellSize.y + spacing.y)) - cellSize.y * (1 - rect->pivot.y), 0};
            // The cell's own elements (its label) follow its new place and size.
            rects_.clear();
            child.GetComponentsInChildren(rects_, true);
            for (RectTransform* r : rects_) r->Layout();
        }
        // A child without a RectTransform is not placed, yet it still takes up a slot and is
        // switched with its page.
        child.SetActive(i / per == page_);
    }
    if (previousControl) previousControl->SetActive(page_ > 0);
    if (nextControl) nextControl->SetActive(page_ + 1 < pages);
    if (pageLabel)
        pageLabel->SetText(pages > 1 ? std::to_string(page_ + 1) + " / " + std::to_string(pages) : std::string());
}

SF_REGISTER(GridLayout) {
    t.Field("cellSize", &GridLayout::cellSize)
        .Field("spacing", &GridLayout::spacing)
        .Field("columns", &GridLayout::columns)
        .Field("rowsPerPage", &GridLayout::rowsPerPage)
        .Field("previousControl", &GridLayout::previousControl)
        .Field("nextControl", &GridLayout::nextControl)
        .Field("pageLabel", &GridLayout::pageLabel);
    t.Operation<&GridLayout::NextPage>("NextPage").Operation<&GridLayout::PreviousPage>("PreviousPage");
}

}  // namespace sf
