// tumblor-data: the data-file helper beside the game.
//   scramble IN OUT     write IN in the scrambled storage form (leading zero byte, masked bytes)
//   unscramble IN OUT   write the plain contents of IN (a plain file is copied unchanged)
//   check-model FILE    read a ragdoll model with the game's reader and list it
#include "common/DataFile.h"
#include "physics/Ragdoll.h"
#include "physics/RagdollModel.h"
#include "tools/options/ToolOptions.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

const char* const kUsage =
    "usage: tumblor-data COMMAND ARGS...\n"
    "  scramble IN OUT     write IN scrambled (as the game stores data/cursor.dat, "
    "data/scene.dat)\n"
    "  unscramble IN OUT   write the plain contents of IN (plain files are copied unchanged)\n"
    "  check-model FILE    read a ragdoll model file with the game's reader and list it\n"
    "  --help              this text; each command takes --help too\n";

// Per-command help texts; main picks one by command word, and a null choice marks an unknown
// command.
const char* const kScrambleHelp =
    "usage: tumblor-data scramble IN OUT\n"
    "Writes OUT as a zero byte followed by IN's bytes masked with the game's data-file seed.\n"
    "  --help  this text\n";
const char* const kUnscrambleHelp =
    "usage: tumblor-data unscramble IN OUT\n"
    "Writes the plain contents of IN to OUT. A file that does not begin with a zero byte is\n"
    "already plain and is copied unchanged.\n"
    "  --help  this text\n";
const char* const kCheckHelp =
    "usage: tumblor-data check-model FILE\n"
    "Reads FILE (plain or scrambled) exactly as the game reads data/cursor.dat, then lists its\n"
    "bodies and joints. On a fault prints the game's message and exits with code 1.\n"
    "  --help  this text\n";

const option kOptions[] = {{"help", no_argument, nullptr, 'h'}, {nullptr, 0, nullptr, 0}};

// Reads IN whole, scrambles or unscrambles it in memory through the DataFile helpers, and writes
// OUT; returns 0 or 1 as the process exit code, and a read failure never touches OUT.
int convert(const char* in, const char* out, bool scramble)
{
    ByteBuffer bytes;
    if (!readWholeFile(in, bytes)) {
        std::fprintf(stderr, "tumblor-data: cannot read %s\n", in);
        return 1;
    }
    const ByteBuffer result = scramble ? scrambleDataFile(bytes) : unscrambleDataFile(bytes);
    if (!writeWholeFile(out, result)) {
        std::fprintf(stderr, "tumblor-data: cannot write %s\n", out);
        return 1;
    }
    return 0;
}

// Any shape value other than box or capsule is named sphere, matching the else branch in
// checkModel's size listing.
const char* shapeName(uint8_t shape)
{
    return shape == SHAPE_BOX ? "box" : shape == SHAPE_CAPSULE ? "capsule" : "sphere";
}

// An id missing from the bodies map prints as "(world)".
std::string bodyName(const RagdollModel& m, uint32_t id)
{
    auto it = m.bodies.find(id);
    return it == m.bodies.end() ? "(world)" : it->second->name;
}

void listJoint(const RagdollModel& m, const char* kind, const RagdollJoint& j)
{
    // The top bit of fileId is masked off before printing; e.g. 0x80000005 prints as 5.
    std::printf("%-9s %5u %-20s %s - %s  anchor (%g, %g, %g)  rotation Y %g P %g R %g", kind,
                j.fileId & 0x7fffffffu, j.name.c_str(), bodyName(m, j.body1).c_str(),
                bodyName(m, j.body2).c_str(), j.position[0], j.position[1], j.position[2], j.yaw,
                j.pitch, j.roll);
    // Stops are printed only for joints with hasLength; a disabled stop is still shown, prefixed
    // with "(off)".
    if (j.hasLength)
        std::printf("  stops %s%g .. %s%g", j.loStopEnabled ? "" : "(off) ", j.loStop,
                    j.hiStopEnabled ? "" : "(off) ", j.hiStop);
    std::printf("\n");
}

int checkModel(const char* path)
{
    ModelReadResult r = readRagdollModelFile(nullptr, path);
    // On failure the reader's own caption and message are printed, and the tool exits with 1.
    if (!r.ok) {
        std::fprintf(stderr, "%s: %s\n", r.caption.c_str(), r.message.c_str());
        return 1;
    }
    // The unique_ptr takes ownership of r.model so the model is deleted on every return below; a
    // successful read can still carry a null model.
    std::unique_ptr<RagdollModel> model(r.model);
    if (!model) {
        std::fprintf(stderr, "%s: the document has no Model element\n", path);
        return 1;
    }
    const RagdollModel& m = *model;
    std::printf("model %s: %zu bodies, %zu revolute joints, %zu spherical joints\n", path,
                m.bodies.size(), m.revoluteJoints.size(), m.sphericalJoints.size());
    // Masses are summed as float, so the total may differ slightly from a double sum.
    float totalMass = 0;
    for (const auto& e : m.bodies) {
        const RagdollBody& b = *e.second;
        totalMass += static_cast<float>(b.mass);
        std::printf("body      %5u %-20s %-7s ", b.fileId & 0x7fffffffu, b.name.c_str(),
                    shapeName(b.shape));
        if (b.shape == SHAPE_BOX)
            std::printf("size (%g, %g, %g)", b.boxSize[0], b.boxSize[1], b.boxSize[2]);
        else if (b.shape == SHAPE_CAPSULE)
            std::printf("radius %g length %g", b.tubeRadius, b.tubeLength);
        else
            std::printf("radius %g", b.ballRadius);
        std::printf("  mass %g  at (%g, %g, %g)  rotation Y %g P %g R %g\n", b.mass, b.position[0],
                    b.position[1], b.position[2], b.yaw, b.pitch, b.roll);
    }
    for (const auto& e : m.revoluteJoints)
        listJoint(m, "hinge", *e.second);
    for (const auto& e : m.sphericalJoints)
        listJoint(m, "universal", *e.second);
    std::printf("total mass %g; all %d part names present\n", totalMass, kPartCount);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Options before the command word, then the command's own (operands and options mixed).
    ToolOptions top("tumblor-data", kOptions);
    // This scan stops at the first operand (stopAtOperand defaults to true), so a --help after the
    // command word is left for the command's own parser.
    for (int c; (c = top.next(argc, argv)) != -1;) {
        if (c != 'h')
            return kUsageExit;
        std::fputs(kUsage, stdout);
        return 0;
    }
    // operandIndex now points at the command word.
    const int at = ToolOptions::operandIndex();
    if (at >= argc) {
        std::fputs(kUsage, stderr);
        return kUsageExit;
    }
    const std::string cmd = argv[at];
    const char* help = cmd == "scramble" ? kScrambleHelp
        : cmd == "unscramble"            ? kUnscrambleHelp
        : cmd == "check-model"           ? kCheckHelp
                                         : nullptr;
    if (!help) {
        std::fprintf(stderr, "tumblor-data: unknown command '%s'\n%s", cmd.c_str(), kUsage);
        return kUsageExit;
    }
    // The sub-parser sees the command word as its argv[0], so getopt begins scanning at the word
    // after it.
    const int cmdArgc = argc - at;
    char** cmdArgv = argv + at;
    // A new ToolOptions resets optind for a fresh scan; without stopAtOperand, operands and --help
    // may come in any order, and getopt moves the operands behind the options.
    ToolOptions sub("tumblor-data " + cmd, kOptions, "h", false);
    for (int c; (c = sub.next(cmdArgc, cmdArgv)) != -1;) {
        if (c != 'h')
            return kUsageExit;
        std::fputs(help, stdout);
        return 0;
    }
    // operandIndex is now relative to cmdArgv: e.g. "scramble a b" gives cmdArgc 3, first 1 and
    // two operands.
    const int first = ToolOptions::operandIndex();
    const int wantOperands = cmd == "check-model" ? 1 : 2;
    if (cmdArgc - first != wantOperands) {
        std::fputs(help, stderr);
        return kUsageExit;
    }
    if (cmd == "check-model")
        return checkModel(cmdArgv[first]);
    // Any command reaching here is scramble or unscramble; the bool selects the direction.
    return convert(cmdArgv[first], cmdArgv[first + 1], cmd == "scramble");
}
