// GridLayout: cells from the top-left of the element, pages of rows, the page controls.
#include <gtest/gtest.h>

#include <vector>

#include "platform/scene/grid_layout.hpp"
#include "scene_fixture.hpp"

namespace sf::test {
namespace {

struct GridFixture : UiFixture {
    GameObject* gridObject;
    GridLayout* grid;
    GameObject *previous, *next;
    Text* page;
    std::vector<GameObject*> cells;

    // A 1000 x 600 grid with its top-left corner at (40, 1880) on the 1080 x 1920 reference
    // screen; cells of 400 x 150, 20 apart across and 30 down.
    GridFixture(int columns, int rowsPerPage, int children) {
        RectTransform* rect = Element("grid", {0, 1, 0}, {0, 1, 0}, {40, -40, 0}, {1000, 600, 0}, nullptr, {0, 1, 0});
        gridObject = &rect->gameObject();
        previous = &Element("previous", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {10, 10, 0})->gameObject();
        next = &Element("next", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {10, 10, 0})->gameObject();
        page = Element("page", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {10, 10, 0})->gameObject().AddComponent<Text>();
        for (int i = 0; i < children; ++i) Cell();
        grid = gridObject->AddComponent<GridLayout>();
        grid->cellSize = {400, 150, 0};
        grid->spacing = {20, 30, 0};
        grid->columns = columns;
        grid->rowsPerPage = rowsPerPage;
        grid->previousControl = previous;
        grid->nextControl = next;
        grid->pageLabel = page;
        grid->Arrange();  // the fields were set after the grid was switched on
        Frames(1);
    }
    GameObject* Cell() {
        GameObject* cell = &Element("cell" + std::to_string(cells.size()), {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0, 0, 0},
                                    {10, 10, 0}, gridObject)
                                ->gameObject();
        // A label stretched over the cell follows it.
        Element("label", {0, 0, 0}, {1, 1, 0}, {0, 0, 0}, {0, 0, 0}, cell);
        cells.push_back(cell);
        return cell;
    }
    ScreenRect RectOf(GameObject* o) { return o->GetComponent<RectTransform>()->Rect(); }
    std::vector<bool> Shown() {
        std::vector<bool> out;
        for (GameObject* c : cells) out.push_back(c->activeSelf());
        return out;
    }
};

TEST(GridLayout, PlacesCellsLeftToRightThenDownFromTheTopLeft) {
    GridFixture f(2, 0, 5);
    const ScreenRect expected[] = {
        {40, 1730, 400, 150}, {460, 1730, 400, 150},  // first row
        {40, 1550, 400, 150}, {460, 1550, 400, 150},  // second, 30 below
        {40, 1370, 400, 150},
    };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(f.RectOf(f.cells[i]), expected[i]) << i;
        EXPECT_EQ(f.RectOf(&f.cells[i]->transform().children()[0]->gameObject()), expected[i]) << "label " << i;
    }
    // One page holds them all: every cell shown, no page controls, no page number.
    EXPECT_EQ(f.Shown(), std::vector<bool>(5, true));
    EXPECT_FALSE(f.previous->activeSelf());
    EXPECT_FALSE(f.next->activeSelf());
    EXPECT_EQ(f.page->GetText(), "");
}

TEST(GridLayout, ShowsOnePageOfRowsAtATime) {
    GridFixture f(2, 2, 9);  // pages of four: 4, 4, 1
    EXPECT_EQ(f.grid->PageCount(), 3);
    struct Step {
        bool forward;
        int page;
        std::vector<bool> shown;
        bool previous, next;
        const char* label;
    };
    const std::vector<bool> first = {1, 1, 1, 1, 0, 0, 0, 0, 0}, second = {0, 0, 0, 0, 1, 1, 1, 1, 0},
                            third = {0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(f.Shown(), first);
    EXPECT_EQ(f.page->GetText(), "1 / 3");
    const Step steps[] = {
        {false, 0, first, false, true, "1 / 3"},  // nothing before the first page
        {true, 1, second, true, true, "2 / 3"},
        {true, 2, third, true, false, "3 / 3"},
        {true, 2, third, true, false, "3 / 3"},  // nothing after the last
        {false, 1, second, true, true, "2 / 3"},
    };
    for (const Step& s : steps) {
        s.forward ? f.grid->NextPage() : f.grid->PreviousPage();
        EXPECT_EQ(f.grid->Page(), s.page);
        EXPECT_EQ(f.Shown(), s.shown);
        EXPECT_EQ(f.previous->activeSelf(), s.previous);
        EXPECT_EQ(f.next->activeSelf(), s.next);
        EXPECT_EQ(f.page->GetText(), s.label);
    }
    // The first cell of a page sits in the top-left cell, whatever page it is on.
    EXPECT_EQ(f.RectOf(f.cells[4]), f.RectOf(f.cells[0]));
}

TEST(GridLayout, ACellAddedLaterIsPlacedInTheSameFrame) {
    GridFixture f(2, 1, 2);  // pages of two
    GameObject* late = f.Cell();
    f.Frames(1);
    EXPECT_EQ(f.RectOf(late), (ScreenRect{40, 1730, 400, 150}));  // first cell of page two
    EXPECT_FALSE(late->activeSelf());
    EXPECT_TRUE(f.next->activeSelf());
    EXPECT_EQ(f.page->GetText(), "1 / 2");
}

}  // namespace
}  // namespace sf::test
