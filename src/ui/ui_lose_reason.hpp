#pragma once
// UiLoseReason: says on the lose panel what ended the round. When the round is lost it looks up
// the reason the hazard recorded (GameEvents::LoseReason) in `reasons` and writes that entry's
// text to `label`; a reason not listed, or a round lost without one, shows `otherwise`.
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"
#include "platform/content/reflect.hpp"

namespace sf {

class GameEvents;
class Text;

// One entry of the list, authored in content.
class LoseReasonText {
  public:
    std::string reason;
    std::string text;

    static void Describe(RecordBuilder<LoseReasonText>& b) {
        b.Field("reason", &LoseReasonText::reason).Field("text", &LoseReasonText::text);
    }
};

class UiLoseReason : public Component {
  public:
    Ref<GameEvents> gameEvents;
    Ref<Text> label;
    std::vector<LoseReasonText> reasons;
    std::string otherwise;

    void Start() override;

    // The text for a reason.
    const std::string& TextFor(const std::string& reason) const;

  private:
    void ShowReason();
};

}  // namespace sf
