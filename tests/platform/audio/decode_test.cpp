// Sound files decode to the samples libsndfile gives for them, whichever reader takes them: the
// game's own for a plain 16-bit WAV file (all the game ships), libsndfile for the rest, a file
// cut short or with chunks the plain reader does not know among them.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "audio_test_util.hpp"
#include "platform/audio/audio_internal.hpp"

namespace sf {
namespace {

namespace fs = std::filesystem;

// What libsndfile itself reads from the file, as the game asks it: 16-bit samples, interleaved.
audio_detail::DecodedSound ReadByLibsndfile(const fs::path& path) {
    // libsndfile wants the format field to be zero when a file is opened for reading, which the
    // braces ensure.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    // This check does not stop the function, since GoogleTest's ASSERT macros work only in
    // functions returning void. A file that cannot be opened marks the test failed and yields a
    // sound with no frames.
    EXPECT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    audio_detail::DecodedSound sound;
    if (!file) return sound;
    sound.channels = info.channels;
    sound.sampleRate = info.samplerate;
    // The buffer holds one value per channel per frame, while sf_readf_short counts in frames.
    // Passing it the number of values would overrun a stereo buffer.
    sound.samples.assign(static_cast<std::size_t>(info.frames) * info.channels, 0);
    sound.frames = sf_readf_short(file, sound.samples.data(), info.frames);
    // Fewer frames may arrive than the header announced. The unread tail is still zeros and would
    // make the comparison of samples fail, so it is cut off.
    sound.samples.resize(static_cast<std::size_t>(sound.frames) * info.channels);
    sf_close(file);
    return sound;
}

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Overwrites four bytes in place, lowest first: 36 becomes 24 00 00 00 in hex. The string must
// already reach at + 4, as nothing here grows it.
void PutLe32(std::string& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

struct DecodeCase {
    const char* file;
    std::function<void(const fs::path&)> make;
};

TEST(SoundDecode, GivesTheSamplesLibsndfileGives) {
    // The maker keeps its own copy of the tone, because it is called from the loop below, long
    // after this call has returned.
    auto tone = [](test::ToneDef def) { return [def](const fs::path& p) { test::WriteTone(p, def); }; };
    // A plain mono file, changed after it was written.
    auto plainThen = [](std::function<void(std::string&)> change) {
        // The file is written, read back whole, changed in memory and written again, so a change
        // can touch the header as well as the samples.
        return [change](const fs::path& p) {
            test::WriteTone(p, {0.05, 1, 44100});
            std::string bytes = Bytes(p);
            change(bytes);
            test::WriteBytes(p, bytes);
        };
    };
    // Several of these sit on an edge. 0.0101 s at 8 kHz is 80.8 frames, not a whole number, and
    // "loud" reaches full amplitude. The last two leave header and contents disagreeing: one byte
    // more than the header counts, and a header that claims only 36 bytes follow it.
    const DecodeCase cases[] = {
        {"mono16.wav", tone({0.25, 1, 44100})},
        {"stereo22k.wav", tone({0.5, 2, 22050, 660, 0.9})},
        {"few frames at 8 kHz.wav", tone({0.0101, 1, 8000})},
        {"loud.wav", tone({0.05, 2, 48000, 440, 1.0})},
        {"float.wav", tone({0.1, 1, 48000, 440, 0.5, SF_FORMAT_WAV | SF_FORMAT_FLOAT})},
        {"pcm24.wav", tone({0.1, 2, 44100, 440, 0.5, SF_FORMAT_WAV | SF_FORMAT_PCM_24})},
        {"pcm8.wav", tone({0.1, 1, 22050, 440, 0.5, SF_FORMAT_WAV | SF_FORMAT_PCM_U8})},
        {"music.ogg", tone({0.3, 2, 44100, 440, 0.5, SF_FORMAT_OGG | SF_FORMAT_VORBIS})},
        {"a chunk after the data.wav", plainThen([](std::string& b) {
             // The length is given because the literal contains zero bytes, where a plain
             // conversion would stop. The twelve bytes are the chunk's name, its size of 4 and
             // four bytes of content.
             b += std::string("LIST\x04\0\0\0INFO", 12);
             // The RIFF size at offset 4 counts what follows the first eight bytes, so it has to
             // grow with the added chunk.
             PutLe32(b, 4, static_cast<std::uint32_t>(b.size() - 8));
         })},
        {"cut short.wav", plainThen([](std::string& b) {
             // An odd count cuts through a 16-bit sample: 50 whole ones go and half of another.
             // The RIFF size is corrected below, but the data chunk still announces its old
             // length.
             b.resize(b.size() - 101);
             PutLe32(b, 4, static_cast<std::uint32_t>(b.size() - 8));
         })},
        {"a byte past the data.wav", plainThen([](std::string& b) { b += '\0'; })},
        {"a header that miscounts.wav", plainThen([](std::string& b) { PutLe32(b, 4, 36); })},
    };
    test::TempDir dir;
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path path = dir / c.file;
        ASSERT_NO_FATAL_FAILURE(c.make(path));
        const audio_detail::DecodedSound expected = ReadByLibsndfile(path);
        // Without this, two empty results would compare equal and the case would prove nothing.
        ASSERT_GT(expected.frames, 0);
        audio_detail::DecodedSound got;
        std::string error;
        ASSERT_TRUE(audio_detail::DecodeSoundFile(path, got, error)) << error;
        EXPECT_EQ(got.channels, expected.channels);
        EXPECT_EQ(got.sampleRate, expected.sampleRate);
        EXPECT_EQ(got.frames, expected.frames);
        // The samples must match exactly, with no tolerance, so a difference in scaling or
        // rounding of a single step fails.
        EXPECT_EQ(got.samples, expected.samples);
    }
}

// The sounds the game ships, as libsndfile reads them.
TEST(SoundDecode, ShippedSoundsGiveTheSamplesLibsndfileGives) {
    // The folder is listed rather than named file by file, so a sound added later is covered at
    // once. It also means that anything put there must be a file libsndfile can open.
    for (const auto& entry : fs::directory_iterator(fs::path(SF_CONTENT_DIR) / "sounds")) {
        SCOPED_TRACE(entry.path().string());
        const audio_detail::DecodedSound expected = ReadByLibsndfile(entry.path());
        audio_detail::DecodedSound got;
        std::string error;
        ASSERT_TRUE(audio_detail::DecodeSoundFile(entry.path(), got, error)) << error;
        EXPECT_EQ(got.channels, expected.channels);
        EXPECT_EQ(got.sampleRate, expected.sampleRate);
        EXPECT_EQ(got.frames, expected.frames);
        EXPECT_EQ(got.samples, expected.samples);
    }
}

}  // namespace
}  // namespace sf
