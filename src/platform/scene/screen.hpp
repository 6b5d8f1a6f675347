#pragma once
// The screen the game draws to, in pixels, and the reference resolution that UI is laid out in.
namespace sf {

class Screen {
public:
    static int Width();
    static int Height();
    static void SetSize(int width, int height);  // the window layer keeps this current
    static int ReferenceWidth();
    static int ReferenceHeight();
};

}  // namespace sf
