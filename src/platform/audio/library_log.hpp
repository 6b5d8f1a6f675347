#pragma once
// What OpenAL Soft, and ALSA below it on Linux, say about themselves stays off the terminal: a
// player with no sound card reads the game's one line about it. ALSA's messages go to the game's
// log file (a bug report still holds them); OpenAL Soft's own log is off, unless the user asks
// for it with ALSOFT_LOGLEVEL or ALSOFT_LOGFILE (it writes its lines in blocks, at exit, so they
// cannot be read back as they come).
namespace sf::audio_detail {

class LibraryLog {
public:
    // Call before OpenAL's first call of the process (it reads its log settings then)...
    void BeforeFirstCall();
    // ...and after it: the setting made for that call is taken back, so that programs this one
    // starts do not inherit it.
    void AfterFirstCall();

private:
    bool quietened_ = false;
};

}  // namespace sf::audio_detail
