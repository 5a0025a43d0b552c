/*
 * Reads and writes the line-based text form of a replay and computes the hash that ties a replay
 * to its game data. formatReplay writes version 1 or 2 lines in the order parseReplay accepts.
 * parseReplay refuses non-printable bytes, unknown or repeated keys and any field not in its exact
 * form, then checks which keys must appear and how they fit together. Floats travel as %a hex
 * text, so they read back bit for bit. dataIdentity hashes the names and contents of the files
 * dataIdentityFiles lists, and checkReplayData compares a replay's stored hash with that value.
 */
#include "throw/Replay.h"

#include "common/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>

namespace {
const char* const kVersionLine = "tumblor-replay 2";
const char* const kVersion1Line = "tumblor-replay 1";

// %a writes the exact binary value in hex, which strtod reads back to the same double; 40
// characters hold any finite double.
std::string hexFloat(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

// Part names are 1 to kReplayMaxNameLength characters from letters, digits, underscore, dash and
// dot, so a name can never contain the space that separates fields.
bool validName(const std::string& name)
{
    if (name.empty() || name.size() > kReplayMaxNameLength)
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-' || c == '.'))
            return false;
    return true;
}

// Splits on single spaces; empty fields (double spaces, leading or trailing ones) are refused.
bool splitFields(const std::string& text, std::vector<std::string>& fields)
{
    // "a b" gives two fields; "a  b" stops on the empty middle field, as do leading or trailing
    // spaces.
    fields.clear();
    std::size_t at = 0;
    for (;;) {
        const std::size_t space = text.find(' ', at);
        fields.push_back(
            text.substr(at, space == std::string::npos ? std::string::npos : space - at));
        if (fields.back().empty())
            return false;
        if (space == std::string::npos)
            return true;
        at = space + 1;
    }
}

bool parseUnsigned(const std::string& text, uint64_t limit, uint64_t& value)
{
    // Only plain digits get through, so strtoull never sees a sign or whitespace; more than 20
    // digits is refused outright, and errno catches values past the 64-bit range.
    if (text.empty() || text.size() > 20 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    value = std::strtoull(text.c_str(), nullptr, 10);
    return errno == 0 && value <= limit;
}

bool parseFinite(const std::string& text, double& value)
{
    // Whitespace is refused because strtod would skip it. The end pointer must reach the text's
    // end, so trailing characters fail, and isfinite refuses inf and nan.
    if (text.empty() || text.size() > 40 || text.find_first_of(" \t\n") != std::string::npos)
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
}

// A float stored through %a of its double value reads back to the same float.
bool parseFloat(const std::string& text, float& value)
{
    double d = 0;
    // Values beyond the float range are refused before the cast, since converting them to float is
    // undefined.
    if (!parseFinite(text, d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
        return false;
    value = static_cast<float>(d);
    // Exact only if the float holds the same value: 0x1.8p+0 (1.5) passes, while a double with
    // more mantissa bits than a float keeps fails.
    return static_cast<double>(value) == d;
}
} // namespace

std::vector<uint32_t> replayCheckSteps(uint32_t steps)
{
    std::vector<uint32_t> at;
    for (uint32_t s = kReplayCheckInterval; s <= steps; s += kReplayCheckInterval)
        at.push_back(s);
    if (steps > 0 && steps % kReplayCheckInterval != 0)
        at.push_back(steps);
    return at;
}

int roundedScore(double score)
{
    // The comparison is false for zero, negatives and NaN alike.
    if (!(score > 0)) // also NaN
        return 0;
    if (score >= double(kReplayMaxShownScore))
        return kReplayMaxShownScore;
    // Rounds half up below the cap: 41.5 gives 42, 41.49 gives 41.
    return static_cast<int>(score + 0.5);
}

std::string formatPoseHash(uint64_t hash)
{
    return "0x" + formatDataHash(hash);
}

std::string formatReplay(const Replay& replay)
{
    // Version 1 writes a clock and no simulation or check lines; version 2 the reverse. The line
    // order matches what parseReplay demands: simulation before data, shoves before steps, and
    // checks after steps and before score.
    const bool version1 = replay.version == 1;
    std::string out = std::string(version1 ? kVersion1Line : kVersionLine) + "\n";
    if (!version1)
        out += "simulation: " + std::to_string(replay.simulation) + "\n";
    out += "data: " + formatDataHash(replay.dataHash) + "\n";
    out += std::string("kind: ") + (replay.launchedByShove ? "shove" : "launch") + "\n";
    if (version1)
        out += "clock: " + hexFloat(replay.clock) + "\n";
    for (const ReplayShove& s : replay.shoves)
        out += "shove: " + std::to_string(s.step) + " " + s.part + " " + hexFloat(s.x) + " " +
            hexFloat(s.y) + " " + hexFloat(s.z) + "\n";
    out += "steps: " + std::to_string(replay.steps) + "\n";
    if (!version1)
        for (const ReplayCheck& c : replay.checks)
            out += "check: " + std::to_string(c.step) + " " + formatPoseHash(c.hash) + "\n";
    out += "score: " + std::to_string(replay.shownScore) + " " + hexFloat(replay.score) + "\n";
    for (const ReplayPartDamage& d : replay.damage)
        out += "damage: " + d.part + " " + hexFloat(d.damage) + "\n";
    return out;
}

namespace {
// "byte 0x09" and, for the bytes a text editor leaves most often, what it is.
std::string describeByte(unsigned char c)
{
    char text[80];
    const char* what = c == '\t' ? " (a tab)"
        : c == '\r'              ? " (a carriage return without a line feed)"
        : c == 0                 ? " (a zero byte)"
        : c >= 0x80              ? " (not ASCII)"
                                 : "";
    // For example, a tab gives "byte 0x09 (a tab)".
    std::snprintf(text, sizeof text, "byte 0x%02x%s", c, what);
    return text;
}

bool validPoint(const ReplayShove& s)
{
    return std::fabs(s.x) <= kReplayMaxCoordinate && std::fabs(s.y) <= kReplayMaxCoordinate &&
        std::fabs(s.z) <= kReplayMaxCoordinate;
}
} // namespace

bool parseReplay(const std::string& text, Replay& replay, std::string& error)
{
    // Cleared first, so nothing from an earlier replay survives; on failure the fields hold
    // whatever this text set before the bad line.
    replay = Replay{};
    if (text.size() > kReplayMaxBytes) {
        error = "larger than " + std::to_string(kReplayMaxBytes) + " bytes";
        return false;
    }
    bool haveSimulation = false, haveData = false, haveKind = false, haveClock = false,
         haveSteps = false, haveScore = false;
    // A UTF-8 byte-order mark, as Windows editors save text, opens the file at most.
    std::size_t at = text.compare(0, 3, "\xef\xbb\xbf") == 0 ? 3 : 0;
    // A file holding only the byte-order mark counts as empty.
    if (at == text.size()) {
        error = "empty file";
        return false;
    }
    int lineNumber = 0;
    std::vector<std::string> f;
    auto fail = [&](const std::string& reason) {
        error = "line " + std::to_string(lineNumber) + ": " + reason;
        return false;
    };
    while (at < text.size()) {
        ++lineNumber;
        const std::size_t end = text.find('\n', at);
        // Every line, the last included, must end in a line feed, so a truncated file is caught.
        if (end == std::string::npos)
            return fail("no line end (the file is cut short)");
        // CRLF line ends (Windows) read as LF.
        const std::size_t cut = end > at && text[end - 1] == '\r' ? end - 1 : end;
        const std::string line = text.substr(at, cut - at);
        at = end + 1;
        if (line.size() > kReplayMaxLine)
            return fail("longer than " + std::to_string(kReplayMaxLine) + " characters");
        for (std::size_t i = 0; i < line.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(line[i]);
            if (c < 0x20 || c > 0x7e)
                return fail(describeByte(c) + " at column " + std::to_string(i + 1) +
                            " is not printable ASCII");
        }
        if (lineNumber == 1) {
            if (line == kVersion1Line)
                replay.version = 1;
            else if (line != kVersionLine)
                return fail(std::string("not a replay of a known version (expected \"") +
                            kVersionLine + "\")");
            continue;
        }
        const bool version1 = replay.version == 1;
        // The key ends at the first ": "; everything after it must split into non-empty
        // single-space fields.
        const std::size_t colon = line.find(": ");
        if (colon == std::string::npos)
            return fail("not \"key: value\"");
        const std::string key = line.substr(0, colon);
        if (!splitFields(line.substr(colon + 2), f))
            return fail("empty field");
        uint64_t n = 0;
        if (key == "data") {
            if (haveData || f.size() != 1 || f[0].size() != 16 ||
                f[0].find_first_not_of("0123456789abcdef") != std::string::npos)
                return fail("data wants one 16-digit lower-case hex hash, once");
            // Already checked to be 16 lower-case hex digits, so strtoull cannot overflow here.
            replay.dataHash = std::strtoull(f[0].c_str(), nullptr, 16);
            haveData = true;
        } else if (key == "kind") {
            if (haveKind || f.size() != 1 || (f[0] != "shove" && f[0] != "launch"))
                return fail("kind wants shove or launch, once");
            replay.launchedByShove = f[0] == "shove";
            haveKind = true;
        } else if (key == "simulation" && !version1) {
            // Refused once data has been read, which puts simulation before data.
            if (haveSimulation || haveData || f.size() != 1 ||
                !parseUnsigned(f[0], kReplayMaxSimulation, n) || n == 0)
                return fail("simulation wants one version from 1 to " +
                            std::to_string(kReplayMaxSimulation) + ", first, once");
            replay.simulation = static_cast<uint32_t>(n);
            haveSimulation = true;
        } else if (key == "clock" && version1) {
            if (haveClock || f.size() != 1 || !parseFinite(f[0], replay.clock) ||
                replay.clock < 0 || replay.clock > kReplayMaxClock)
                return fail("clock wants one time in ms from 0 to 2^32, once");
            haveClock = true;
        } else if (key == "shove") {
            ReplayShove s;
            // Shoves are refused once steps has been read, so they come before it.
            if (haveSteps || f.size() != 5)
                return fail("shove wants step, part, x, y, z, before steps");
            if (replay.shoves.size() >= kReplayMaxShoves)
                return fail("more than " + std::to_string(kReplayMaxShoves) + " shoves");
            if (!parseUnsigned(f[0], kReplayMaxSteps, n))
                return fail("bad shove step");
            s.step = static_cast<uint32_t>(n);
            // Equal steps are allowed, so several shoves can share one step, but order may not go
            // backwards.
            if (!replay.shoves.empty() && s.step < replay.shoves.back().step)
                return fail("shove steps go backwards");
            if (!validName(f[1]))
                return fail("bad part name");
            s.part = f[1];
            if (!parseFloat(f[2], s.x) || !parseFloat(f[3], s.y) || !parseFloat(f[4], s.z))
                return fail("shove point is not three exact finite floats");
            if (!validPoint(s))
                return fail("shove point farther than " +
                            std::to_string(int(kReplayMaxCoordinate)) + " on an axis");
            replay.shoves.push_back(s);
        } else if (key == "steps") {
            if (haveSteps || f.size() != 1 || !parseUnsigned(f[0], kReplayMaxSteps, n) || n == 0)
                return fail("steps wants one count from 1 to " + std::to_string(kReplayMaxSteps) +
                            " (one throw), once");
            replay.steps = static_cast<uint32_t>(n);
            haveSteps = true;
        } else if (key == "check" && !version1) {
            if (!haveSteps || haveScore || f.size() != 2)
                return fail("check wants a step and a pose hash, after steps");
            // The next due step: the next multiple of the interval, else the last step once.
            const uint32_t previous = replay.checks.empty() ? 0 : replay.checks.back().step;
            const uint64_t next = uint64_t(previous) + kReplayCheckInterval;
            const uint64_t due = next <= replay.steps ? next : replay.steps;
            if (previous >= replay.steps || !parseUnsigned(f[0], kReplayMaxSteps, n) || n != due)
                return fail("checks go every " + std::to_string(kReplayCheckInterval) +
                            " steps and at the last one");
            const std::string& h = f[1];
            // 18 characters: "0x" followed by 16 hex digits.
            if (h.size() != 18 || h.compare(0, 2, "0x") != 0 ||
                h.find_first_not_of("0123456789abcdef", 2) != std::string::npos)
                return fail("a pose hash is 0x and 16 lower-case hex digits");
            replay.checks.push_back(
                {static_cast<uint32_t>(n), std::strtoull(h.c_str() + 2, nullptr, 16)});
        } else if (key == "score") {
            // The shown score is bounded by its cap; the exact score must be finite and not
            // negative.
            if (haveScore || f.size() != 2 ||
                !parseUnsigned(f[0], uint64_t(kReplayMaxShownScore), n) ||
                !parseFinite(f[1], replay.score) || replay.score < 0)
                return fail("score wants the shown score and the exact score, once");
            replay.shownScore = static_cast<int>(n);
            // The two must agree: an exact 41.5 must be shown as 42.
            if (replay.score > double(kReplayMaxShownScore) ||
                replay.shownScore != roundedScore(replay.score))
                return fail("the shown score " + f[0] + " is not the exact score rounded");
            haveScore = true;
        } else if (key == "damage") {
            ReplayPartDamage d;
            if (f.size() != 2 || !validName(f[0]) || !parseFloat(f[1], d.damage) || d.damage < 0)
                return fail("damage wants a part name and an exact float");
            if (replay.damage.size() >= kReplayMaxParts)
                return fail("more than " + std::to_string(kReplayMaxParts) + " damage lines");
            // A linear search is enough, since the count is capped by kReplayMaxParts above.
            for (const ReplayPartDamage& other : replay.damage)
                if (other.part == f[0])
                    return fail("a second damage line for " + f[0]);
            d.part = f[0];
            replay.damage.push_back(d);
        } else {
            return fail("unknown key \"" + key.substr(0, 32) + "\"");
        }
    }
    if (replay.version == 1) {
        // Version 1 files carry no simulation line and always mean simulation 1.
        replay.simulation = 1;
        if (!haveData || !haveKind || !haveClock || !haveSteps || !haveScore)
            return fail("data, kind, clock, steps and score are all needed");
        // The clock stops at the end of its range: a flight past it would never end.
        if (replay.clock + replay.steps * kStepMs > kReplayMaxClock)
            return fail("the flight runs past the end of the clock");
    } else {
        if (!haveSimulation || !haveData || !haveKind || !haveSteps || !haveScore)
            return fail("simulation, data, kind, steps and score are all needed");
        // Each check line had to be the next due step, so a matching count means the checks reach
        // the last step.
        if (replay.checks.size() != replayCheckSteps(replay.steps).size())
            return fail("the checks do not match steps: " + std::to_string(replay.steps));
    }
    // Shoves are in step order, so the front one is the earliest.
    if (replay.launchedByShove && (replay.shoves.empty() || replay.shoves.front().step != 0))
        return fail("a throw launched by a shove needs a shove at step 0");
    // The back shove is the latest, so no shove lies past the flight.
    if (replay.shoves.size() > 0 && replay.shoves.back().step > replay.steps)
        return fail("a shove after the last step");
    return true;
}

bool loadReplayFile(const std::string& path, Replay& replay, std::string& error)
{
    std::string text;
    // readSmallFile refuses files over the size cap before any parsing.
    if (!readSmallFile(path, kReplayMaxBytes, text, error))
        return false;
    if (!parseReplay(text, replay, error)) {
        // A parse error gets the path in front of its line number.
        error = path + ", " + error;
        return false;
    }
    return true;
}

std::vector<std::string> dataIdentityFiles(const std::string& gameDir)
{
    namespace fs = std::filesystem;
    const fs::path data = fs::path(gameDir) / "data";
    // cursor.dat always comes first, then the scene.* files sorted by path, so the order does not
    // depend on directory iteration order.
    std::vector<std::string> files{(data / "cursor.dat").string()};
    std::vector<std::string> scene;
    std::error_code failed;
    // A read error ends the listing quietly; a missing folder leaves only cursor.dat in the list.
    for (fs::directory_iterator it(data, failed), end; !failed && it != end; it.increment(failed)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("scene.", 0) == 0)
            scene.push_back(it->path().string());
    }
    std::sort(scene.begin(), scene.end());
    files.insert(files.end(), scene.begin(), scene.end());
    return files;
}

uint64_t dataIdentity(const std::string& gameDir)
{
    // Names are hashed relative to the folder, so the same data in another place matches.
    const std::vector<std::string> files = dataIdentityFiles(gameDir);
    uint64_t hash = kFnv1aOffset;
    for (const std::string& path : files) {
        const std::string name = std::filesystem::path(path).filename().string();
        // The size + 1 takes in the terminating zero, which marks where each name ends in the
        // hashed stream.
        hash = fnv1a64(name.c_str(), name.size() + 1, hash);
        const uint64_t contents = hashFiles({path});
        // Each file's content hash is mixed in as its 8 raw bytes.
        hash = fnv1a64(&contents, sizeof contents, hash);
    }
    return hash;
}

std::string formatDataHash(uint64_t hash)
{
    char text[24];
    // 16 zero-padded lower-case hex digits, the form parseReplay's data line requires.
    std::snprintf(text, sizeof text, "%016" PRIx64, hash);
    return text;
}

bool checkReplayData(const Replay& replay, uint64_t dataHash, std::string& error)
{
    if (replay.dataHash == dataHash)
        return true;
    // Both hashes are named, so the mismatch can be seen in the message.
    error = "the replay was made on other game data (" + formatDataHash(replay.dataHash) +
        ", this is " + formatDataHash(dataHash) + ")";
    return false;
}
