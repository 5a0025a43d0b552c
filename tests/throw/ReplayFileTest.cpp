// The replay file: written and read back bit for bit, malformed text refused with its line and
// reason, Windows line ends and a byte-order mark read, the data's identity compared, and the
// files of the first version still read.
#include "throw/Replay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {
// Sets every field, with values a text round trip could lose: a subnormal (-1.0e-40f), a negative
// zero, a third that has no finite decimal form, the coordinate bound itself, and a score a hair
// above the integer it shows.
Replay sampleReplay()
{
    Replay r;
    r.dataHash = 0x0123456789abcdefull;
    r.launchedByShove = true;
    // The first shove sits at step 0 and exactly on kReplayMaxCoordinate, which the reader must
    // still accept; the second is at step 123 of the 600.
    r.shoves = {{0, "Head", 0.1f, -1.0e-40f, kReplayMaxCoordinate},
                {123, "LeftHand", -0.0f, 1.0f / 3.0f, 2.5f}};
    r.steps = 600;
    // Each check's hash differs by its step shifted into the upper bits, so no two checks share a
    // hash; for step 600 it is 0xfedcba9876543210 ^ (0x258 << 40) = 0xfedee29876543210, the line
    // several refusal cases edit.
    for (uint32_t step : replayCheckSteps(r.steps))
        r.checks.push_back({step, 0xfedcba9876543210ull ^ (uint64_t(step) << 40)});
    r.shownScore = 1234;
    // The score keeps a fraction, so the shown score 1234 is its rounding and not its value; the
    // case that raises only the shown score to 1235 is refused as not rounded.
    r.score = 1234.0000000001;
    r.damage = {{"Head", 0.7f}, {"Neck", 1.0e-7f}};
    return r;
}

// Compares bit patterns, so -0.0f differs from 0.0f, which == would take as equal.
bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

TEST(ReplayFile, WritesAndReadsBackBitForBit)
{
    const Replay r = sampleReplay();
    Replay back;
    std::string error;
    // On failure prints both the parse error and the written text, to see which line was refused.
    ASSERT_TRUE(parseReplay(formatReplay(r), back, error)) << error << "\n" << formatReplay(r);
    EXPECT_EQ(back.dataHash, r.dataHash);
    EXPECT_EQ(back.simulation, kSimulationVersion);
    EXPECT_EQ(back.launchedByShove, r.launchedByShove);
    ASSERT_EQ(back.shoves.size(), r.shoves.size());
    for (size_t i = 0; i < r.shoves.size(); ++i) {
        EXPECT_EQ(back.shoves[i].step, r.shoves[i].step);
        EXPECT_EQ(back.shoves[i].part, r.shoves[i].part);
        EXPECT_TRUE(sameBits(back.shoves[i].x, r.shoves[i].x) &&
                    sameBits(back.shoves[i].y, r.shoves[i].y) &&
                    sameBits(back.shoves[i].z, r.shoves[i].z))
            << i;
    }
    EXPECT_EQ(back.steps, r.steps);
    // 600 steps give 20 checks, so a reader that drops or adds one fails here, before the loop
    // below compares them pair by pair.
    ASSERT_EQ(back.checks.size(), 20u);
    for (size_t i = 0; i < r.checks.size(); ++i)
        EXPECT_TRUE(back.checks[i].step == r.checks[i].step &&
                    back.checks[i].hash == r.checks[i].hash)
            << i;
    EXPECT_EQ(back.shownScore, r.shownScore);
    // Bitwise, so the 1e-10 above 1234 must survive the text exactly.
    EXPECT_EQ(std::memcmp(&back.score, &r.score, sizeof r.score), 0);
    ASSERT_EQ(back.damage.size(), 2u);
    EXPECT_TRUE(sameBits(back.damage[1].damage, r.damage[1].damage));
    // Writing the read replay gives the same text, so the round trip neither reorders nor
    // reformats a line.
    EXPECT_EQ(formatReplay(back), formatReplay(r));
}

TEST(ReplayFile, RefusesMalformedText)
{
    const std::string good = formatReplay(sampleReplay());
    // Edits only the first match of from in the good text; a missing anchor yields text starting
    // with "not found: " and the anchor, rather than the unedited good text.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        const size_t at = t.find(from);
        return at == std::string::npos ? std::string("not found: ") + from
                                       : t.replace(at, from.size(), to);
    };
    // Each case is a name, a text and a part its error message must contain, so the wording of the
    // refusal is tested along with the refusal.
    const struct {
        const char* name;
        std::string text;
        const char* why;
    } cases[] = {
        {"empty", "", "empty"},
        {"other version", replaced("tumblor-replay 2", "tumblor-replay 3"), "version"},
        {"cut short", good.substr(0, good.size() - 5), "cut short"},
        {"no steps", replaced("steps: 600\n", ""), "after steps"},
        {"zero steps", replaced("steps: 600", "steps: 0"), "steps"},
        {"huge steps", replaced("steps: 600", "steps: 99999999999999999999"), "steps"},
        {"steps twice", replaced("steps: 600\n", "steps: 600\nsteps: 600\n"), "once"},
        {"short hash", replaced("0123456789abcdef", "0123"), "hash"},
        {"unknown key", replaced("kind:", "kin:"), "unknown"},
        {"bad kind", replaced("kind: shove", "kind: throw"), "kind"},
        {"no simulation", replaced("simulation: 2\n", ""), "needed"},
        {"simulation 0", replaced("simulation: 2", "simulation: 0"), "simulation"},
        {"simulation late",
         replaced("simulation: 2\ndata: 0123456789abcdef", "data: 0123456789abcdef\nsimulation: 2"),
         "first"},
        {"a clock in version 2", replaced("kind:", "clock: 0x1p+9\nkind:"), "unknown"},
        {"a check missing", replaced("check: 600 ", "chock: 600 "), "unknown"},
        {"checks cut", replaced("check: 600 0xfedee29876543210\n", ""), "do not match"},
        {"a check off its step", replaced("check: 60 ", "check: 61 "), "every 30"},
        {"a check before steps",
         replaced("steps: 600\n", "check: 30 0x0000000000000000\nsteps: 600\n"), "after steps"},
        {"a check too many",
         replaced("check: 600 0xfedee29876543210\n",
                  "check: 600 0xfedee29876543210\ncheck: 600 0x0000000000000000\n"),
         "every 30"},
        {"upper-case pose hash", replaced("0xfedee29876543210", "0xFEDEE29876543210"), "pose hash"},
        {"short pose hash", replaced("0xfedee29876543210", "0xfede"), "pose hash"},
        {"nan point", replaced("0x1.99999ap-4", "nan"), "exact finite"},
        {"inexact float", replaced("0x1.99999ap-4", "0x1.99999a0000001p-4"), "exact finite"},
        {"overflowing float", replaced("0x1.99999ap-4", "1e39"), "exact finite"},
        {"backwards steps", replaced("shove: 123", "shove: 0 Neck 0 0 0\nshove: 0"), "ok"},
        {"shove after the end", replaced("shove: 123", "shove: 601"), "after the last"},
        {"first shove later", replaced("shove: 0 ", "shove: 5 "), "step 0"},
        {"bad part name", replaced("LeftHand", "Left/Hand"), "part name"},
        {"double space", replaced("steps: 600", "steps:  600"), "empty field"},
        {"control character", replaced("Head", "He\tad"), "printable"},
        {"long line", replaced("Neck", std::string(300, 'N')), "longer"},
        {"negative damage", replaced("damage: Neck ", "damage: Neck -"), "damage"},
        // What an accepted file makes the game do is bounded too.
        {"longer than a throw", replaced("steps: 600", "steps: 661"), "from 1 to 660"},
        {"a far point", replaced("0x1.99999ap-4", "0x1.000002p+10"), "farther than 1000"},
        {"a far negative point", replaced("0x1.99999ap-4", "-0x1p+30"), "farther than 1000"},
        {"shown score not the score", replaced("score: 1234 ", "score: 1235 "), "rounded"},
        {"score at the double maximum",
         replaced("score: 1234 0x1.34800000001b8p+10", "score: 2000000000 0x1.fffffffffffffp+1023"),
         "rounded"},
        {"damage twice", replaced("damage: Neck", "damage: Head 0x1p+0\ndamage: Neck"),
         "second damage line for Head"},
        // Bytes are named; Windows line ends and a byte-order mark at the start are not errors.
        {"a tab", replaced("Head", "He\tad"), "byte 0x09 (a tab) at column 12"},
        {"a lone carriage return", replaced("Head", "He\rad"), "byte 0x0d"},
        {"UTF-8",
         replaced("Head",
                  "H\xc3\xa9"
                  "ad"),
         "byte 0xc3 (not ASCII)"},
        {"a byte-order mark later", replaced("kind:", "\xef\xbb\xbfkind:"), "line 4: byte 0xef"},
        {"a zero byte", replaced("Head", std::string("He\0ad", 5)), "byte 0x00 (a zero byte)"},
    };
    for (const auto& c : cases) {
        Replay r;
        std::string error;
        const bool ok = parseReplay(c.text, r, error);
        // The one case marked ok must parse: a second shove at step 0, put before the one at step
        // 123, is accepted.
        if (std::string(c.why) == "ok") {
            EXPECT_TRUE(ok) << c.name << ": " << error;
            continue;
        }
        EXPECT_FALSE(ok) << c.name;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.name << ": " << error;
    }
    Replay r;
    std::string error;
    // One byte past kReplayMaxBytes is refused, though every byte is a plain line end.
    EXPECT_FALSE(parseReplay(std::string(kReplayMaxBytes + 1, '\n'), r, error));
    // A byte-order mark with nothing after it reads as an empty file, with the same message as no
    // bytes at all.
    for (const char* empty : {"", "\xef\xbb\xbf"}) {
        EXPECT_FALSE(parseReplay(empty, r, error));
        EXPECT_EQ(error, "empty file");
    }
}

// A file saved by a Windows editor: CRLF line ends, maybe a UTF-8 byte-order mark. It reads as
// the same replay.
TEST(ReplayFile, ReadsWindowsLineEndsAndAByteOrderMark)
{
    const std::string good = formatReplay(sampleReplay());
    std::string crlf;
    // Every LF becomes CRLF, the last one included.
    for (char c : good)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // CRLF alone, the mark alone, and both together.
    for (const std::string& text : {crlf, "\xef\xbb\xbf" + good, "\xef\xbb\xbf" + crlf}) {
        Replay r;
        std::string error;
        ASSERT_TRUE(parseReplay(text, r, error)) << error;
        // The writer puts back plain LF and no mark, so all three give the LF text exactly.
        EXPECT_EQ(formatReplay(r), good);
    }
}

// Files of the first version (a clock line, no simulation or checks) still read, as simulation 1.
TEST(ReplayFile, DataIsCheckedAgainstThisGamesIdentity)
{
    Replay r;
    r.dataHash = 0x5f1c0e2a9b3d4c71;
    std::string error = "untouched";
    // On success the error string is left as it was.
    EXPECT_TRUE(checkReplayData(r, 0x5f1c0e2a9b3d4c71, error));
    EXPECT_EQ(error, "untouched");
    EXPECT_FALSE(checkReplayData(r, 1, error));
    // Both hashes are written as 16 lower-case hex digits with leading zeros, the replay's own
    // first.
    EXPECT_EQ(error,
              "the replay was made on other game data (5f1c0e2a9b3d4c71, this is "
              "0000000000000001)");
}

TEST(ReplayFile, ReadsVersionOneFiles)
{
    // A version 1 text: a clock line, no simulation line and no check lines.
    const std::string v1 = "tumblor-replay 1\ndata: 0123456789abcdef\nkind: shove\n"
                           "clock: 0x1.fc55555555555p+9\nshove: 0 Head 0x1p-1 0x1p+0 0x1p-2\n"
                           "steps: 600\nscore: 12 0x1.8p+3\n";
    Replay r;
    std::string error;
    ASSERT_TRUE(parseReplay(v1, r, error)) << error;
    EXPECT_EQ(r.simulation, 1u);
    EXPECT_TRUE(r.checks.empty());
    EXPECT_EQ(r.steps, 600u);
    // Each edit must be refused with its reason: a missing, negative or infinite clock, and a
    // check or simulation line, neither of which version 1 knows. The last two clock starts come
    // to 2^32 - 1 and 2^32 - 1 - 9999, the latter one past the start accepted at the end of this
    // test.
    const struct {
        const char* from;
        const char* to;
        const char* why;
    } cases[] = {
        {"clock: 0x1.fc55555555555p+9\n", "", "needed"},
        {"clock: 0x1.fc55555555555p+9", "clock: -0x1p+0", "clock"},
        {"clock: 0x1.fc55555555555p+9", "clock: inf", "clock"},
        {"steps: 600\n", "steps: 600\ncheck: 30 0x0000000000000000\n", "unknown"},
        {"kind:", "simulation: 1\nkind:", "unknown"},
        // The clock stops at the end of its range: the flight must end before it.
        {"clock: 0x1.fc55555555555p+9", "clock: 0x1.fffffffep+31", "past the end of the clock"},
        {"clock: 0x1.fc55555555555p+9", "clock: 0x1.ffffb1ep+31", "past the end of the clock"},
    };
    for (const auto& c : cases) {
        std::string text = v1;
        // Replaces only the first match; each anchor occurs once in v1.
        text.replace(text.find(c.from), std::strlen(c.from), c.to);
        EXPECT_FALSE(parseReplay(text, r, error)) << c.to;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.to << ": " << error;
    }
    // A version 1 file writes back as it was read.
    ASSERT_TRUE(parseReplay(v1, r, error)) << error;
    // Read again into the same r after the refusals, the replay writes the version 1 text
    // unchanged, its clock line kept and no simulation or check line added.
    EXPECT_EQ(formatReplay(r), v1);
    std::string last = v1;
    const std::string clock = "clock: 0x1.fc55555555555p+9";
    last.replace(last.find(clock), clock.size(), "clock: 0x1.ffffb1dep+31"); // 2^32 - 1 - 10000
    EXPECT_TRUE(parseReplay(last, r, error)) << error;
}

// A throw recorded in the play state replays with every part's damage equal bit for bit, also
// when the replay starts at another phase of the frame clock and after a round trip through the
// file, for a shove launch with a second shove in flight and for a plain launch.
