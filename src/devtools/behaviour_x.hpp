/*
 * Turns logged values into text through the TextForm overloads and passes the finished line to
 * Log, but only while debugger is set. PrintLog goes through WriteLog, which picks the log level
 * from the type; ShowLog and ShowColorLog write plain lines straight away.
 */
#pragma once
// BehaviourX: a component base with console logging that a designer switches on per object.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/component.hpp"
#include "platform/core/log.hpp"
#include "platform/core/text.hpp"

namespace sf {

// The text form of a logged value.
inline std::string TextForm(std::string_view s) { return std::string(s); }
// A null pointer gives empty text, because building a std::string from null is undefined
// behaviour.
inline std::string TextForm(const char* s) { return s ? std::string(s) : std::string(); }
inline std::string TextForm(const std::string& s) { return s; }
// As a non-template it is preferred to the integral template below, which would print 1 or 0.
inline std::string TextForm(bool b) { return b ? "True" : "False"; }
inline std::string TextForm(float f) { return FormatGeneral(f); }
// Narrowed first, so a double reads the same as a float of that value; digits beyond float
// precision are lost.
inline std::string TextForm(double d) { return FormatGeneral(static_cast<float>(d)); }
template <class T>
    requires std::is_integral_v<T>
std::string TextForm(T v) {
    // Character types are integral too: a char 'A' is logged as 65.
    return std::to_string(v);
}

class BehaviourX : public Component {
public:
    enum class LogType : std::int32_t { Info = 0, Warning = 1, Exception = 2 };

    bool debugger = false;

protected:
    template <class M>
    void PrintLog(const M& message, LogType type) {
        if (!debugger) return;  // the message is not even turned into text
        WriteLog(TextForm(message), type);
    }
    template <class I, class V>
    void ShowLog(const I& identifier, const V& value) {
        if (!debugger) return;
        Log::Plain(TextForm(identifier) + " : " + TextForm(value));
    }
    template <class I, class V>
    void ShowColorLog(const I& identifier, const V& value, const std::string& color) {
        if (!debugger) return;
        // Only the identifier and the colon take the colour; the value follows the closing tag.
        Log::Plain("<color=" + color + ">" + TextForm(identifier) + " : </color> " + TextForm(value));
    }

private:
    static void WriteLog(const std::string& text, LogType type);
};

}  // namespace sf
