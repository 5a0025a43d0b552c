/*
 * Runs one ragdoll throw in a forked child and reads its end back in the parent, and rewrites
 * model documents through TinyXML. throwInChild makes a pipe, forks, sends the child's standard
 * output and error into the pipe and arms an alarm. The child runs runThrow, which never returns
 * and reports through one verdict line and its exit code. The parent reads the pipe to end of
 * file, reaps the child, parses the verdict with readVerdict and maps the exit status or signal to
 * a ThrowEnd. scaledModelXml and modelXmlWithBodyValue parse the document, overwrite numbers with
 * setNumber and print it back.
 */
#include "support/ChildThrow.h"

#include "physics/Ragdoll.h"
#include "support/TestRoom.h"

#include <tinyxml.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The elapsed times passed to step run from 0 to 599 × 17 = 10183 ms.
constexpr int kSteps = 600;
// Kept apart from 0 (clean) and from 1, which the parent reads as ODE's error handler ending the
// child.
constexpr int kRefusedCode = 3, kNonFiniteCode = 4;
// Armed in the child with alarm; unless a handler is set, SIGALRM ends the child and the parent
// reports Killed with that signal.
constexpr unsigned kTimeLimitSeconds = 120; // a throw takes well under a second

// The child: build, shove, step; the verdict on standard output, then the exit code.
[[noreturn]] void runThrow(const ThrowSetup& setup)
{
    // When the room cannot be made, the reader runs again on the same bytes only to get its
    // refusal message; its model is deleted unused.
    TestRoom room(nullptr, setup.xml, setup.adjust);
    if (!room.ok) {
        const ByteBuffer bytes(setup.xml.begin(), setup.xml.end());
        const ModelReadResult r = readRagdollModel(nullptr, bytes);
        delete r.model;
        std::printf("refused: %s\n", r.message.c_str());
        std::fflush(stdout);
        // _Exit skips atexit handlers and static destructors copied from the parent; the explicit
        // flush before it is what gets the line into the pipe.
        std::_Exit(kRefusedCode);
    }
    // Reset at clock 0, then a force of 3000 along z at the part's own centre, so the shove adds
    // no torque, before the first step.
    room.physics.reset(0);
    RagdollBody* shoved = room.part(setup.shovedPart);
    const dReal* p = dBodyGetPosition(shoved->physics.body);
    applyForceAt(&shoved->physics, 0, 0, 3000, p[0], p[1], p[2]);
    double reach = 0;
    // Every step checks each part's position, linear and angular velocity and quaternion; the
    // first non-finite value ends the child with that step and the reach so far.
    for (int step = 0; step < kSteps; ++step) {
        room.physics.step(static_cast<uint32_t>(step) * 17);
        for (int i = 0; i < kPartCount; ++i) {
            const RagdollBody* part = ragdollPart(&room.physics, i);
            const dBodyID b = part->physics.body;
            const dReal* values[] = {dBodyGetPosition(b), dBodyGetLinearVel(b),
                                     dBodyGetAngularVel(b), dBodyGetQuaternion(b)};
            // Only the quaternion, the fourth array, has four components; the others are read as
            // three.
            for (const dReal* v : values)
                for (int k = 0; k < (v == values[3] ? 4 : 3); ++k)
                    if (!std::isfinite(v[k])) {
                        std::printf("non-finite: step %d reach %.17g\n", step, reach);
                        std::fflush(stdout);
                        std::_Exit(kNonFiniteCode);
                    }
            // Reach is the largest absolute coordinate on any axis: a centre at (0.5, -2.25, 1)
            // raises it to 2.25. A part counts only after all its values passed.
            for (int k = 0; k < 3; ++k)
                reach = std::max(reach, std::fabs(double(values[0][k])));
        }
    }
    std::printf("clean: reach %.17g\n", reach);
    std::fflush(stdout);
    std::_Exit(0);
}

// "KEY: ... reach R" / "KEY: step S reach R" from the child's verdict line.
void readVerdict(const std::string& output, ThrowOutcome& out)
{
    // A step form fills step and reach; for the clean form the first sscanf matches nothing and
    // the second fills reach. With neither key, step stays -1 and reach 0.
    for (const char* key : {"clean: ", "non-finite: "}) {
        const size_t at = output.find(key);
        if (at == std::string::npos)
            continue;
        const char* s = output.c_str() + at + std::strlen(key);
        if (std::sscanf(s, "step %d reach %lf", &out.step, &out.reach) != 2)
            std::sscanf(s, "reach %lf", &out.reach);
    }
}

} // namespace

const char* describe(ThrowEnd end)
{
    switch (end) {
    case ThrowEnd::Clean: return "clean";
    case ThrowEnd::NonFinite: return "non-finite";
    case ThrowEnd::PhysicsError: return "physics error";
    case ThrowEnd::Killed: return "killed";
    case ThrowEnd::Refused: return "refused";
    }
    return "?";
}

ThrowOutcome throwInChild(const ThrowSetup& setup)
{
    ThrowOutcome out;
    int fds[2];
    // On a failed pipe or fork the outcome keeps its default end, Killed, with the cause in
    // output.
    if (pipe(fds) != 0) {
        out.output = "pipe failed";
        return out;
    }
    // Flushed before fork so buffered parent output is not written a second time by the child,
    // which inherits the stdio buffers.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[1]);
        setenv("DISPLAY", "", 1); // the handler's message on stderr only, no box
        alarm(kTimeLimitSeconds);
        runThrow(setup);
    }
    // The parent closes its write end, or read would never see end of file.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        out.output = "fork failed";
        return out;
    }
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        out.output.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {}
    // The verdict is read whatever the status, so a step or reach the child printed is kept.
    readVerdict(out.output, out);
    if (WIFSIGNALED(status)) {
        out.end = ThrowEnd::Killed;
        out.signal = WTERMSIG(status);
        return out;
    }
    switch (WEXITSTATUS(status)) {
    case 0: out.end = ThrowEnd::Clean; break;
    // Exit code 1 counts as PhysicsError only with the game's message in the output; any other
    // exit 1 is reported as Killed.
    case 1:
        out.end = out.output.find("Physics Error: The simulation cannot go on") != std::string::npos
            ? ThrowEnd::PhysicsError
            : ThrowEnd::Killed;
        break;
    case kRefusedCode: out.end = ThrowEnd::Refused; break;
    case kNonFiniteCode: out.end = ThrowEnd::NonFinite; break;
    default: out.end = ThrowEnd::Killed; break;
    }
    return out;
}

namespace {

// The element's children become one text node with 17 significant digits, so the number reads back
// exactly.
void setNumber(TiXmlElement* e, double value)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", value);
    e->Clear();
    e->LinkEndChild(new TiXmlText(buf));
}

// Elements without text stay untouched; text that does not start with a number reads as 0 in
// strtod.
void scaleText(TiXmlElement* e, double factor)
{
    if (const char* text = e->GetText())
        setNumber(e, std::strtod(text, nullptr) * factor);
}

std::string printed(const TiXmlDocument& doc)
{
    TiXmlPrinter printer;
    doc.Accept(&printer);
    return printer.Str();
}

// Position and BoxDimensions axes and the listed sizes are scaled by length, Mass by mass;
// Rotation and DynamicsConstants are skipped whole, any other element is searched. Length 2 turns
// an X of 0.25 into 0.5.
void scaleTree(TiXmlElement* parent, double length, double mass)
{
    for (TiXmlElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string name = e->ValueStr();
        if (name == "Position" || name == "BoxDimensions") {
            for (TiXmlElement* axis = e->FirstChildElement(); axis;
                 axis = axis->NextSiblingElement())
                scaleText(axis, length);
        } else if (name == "TubeLength" || name == "TubeDiameter" || name == "BallDiameter" ||
                   name == "Diameter" || name == "Length") {
            scaleText(e, length);
        } else if (name == "Mass") {
            scaleText(e, mass);
        } else if (name != "Rotation" && name != "DynamicsConstants") {
            scaleTree(e, length, mass);
        }
    }
}

} // namespace

// An empty string when the document does not parse or has no root.
std::string scaledModelXml(const std::string& xml, double lengthFactor, double massFactor)
{
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    if (doc.Error() || !doc.RootElement())
        return {};
    scaleTree(doc.RootElement(), lengthFactor, massFactor);
    return printed(doc);
}

std::string modelXmlWithBodyValue(const std::string& xml, const std::string& body,
                                  const std::string& element, double value)
{
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    // The handle yields null when any step of the path is missing, and then the loop does not run.
    TiXmlHandle bodies =
        TiXmlHandle(&doc).FirstChild("JuiceFile").FirstChild("Model").FirstChild("Bodies");
    for (TiXmlElement* b = bodies.FirstChild("Body").ToElement(); b;
         b = b->NextSiblingElement("Body")) {
        const TiXmlElement* name = b->FirstChildElement("Name");
        TiXmlElement* target = b->FirstChildElement(element);
        // Only the first Body whose Name matches and that has the element is changed; no match
        // gives an empty string.
        if (name && name->GetText() && body == name->GetText() && target) {
            setNumber(target, value);
            return printed(doc);
        }
    }
    return {};
}
