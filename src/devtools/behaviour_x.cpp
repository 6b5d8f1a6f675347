#include "devtools/behaviour_x.hpp"

#include "platform/content/reflect.hpp"

namespace sf {

void BehaviourX::WriteLog(const std::string& text, LogType type) {
    switch (type) {
        case LogType::Warning: Log::Warning(text); break;
        // Written as finished text: a message is never used as a format pattern.
        case LogType::Exception: Log::Error(text); break;
        default: Log::Plain(text); break;
    }
}



SF_REGISTER(BehaviourX) { t.Field("debugger", &sf::BehaviourX::debugger); }

}  // namespace sf
