/*
 * Feeds XML model documents, mostly built from the shared fixture by string replacement, to
 * readRagdollModel and readRagdollModelFile. Each test checks either the parsed RagdollModel or
 * the exact caption and message of the rejection. The read helper wraps each ModelReadResult in a
 * Read whose unique_ptr takes the raw model pointer, so every model the reader returns is freed.
 * The error tables pair a label, a document and the expected message, and one loop checks them
 * all. The last test goes through PhysicsSystem::init to see the same messages arrive in a
 * UserMessage marked fatal, with no world built.
 */
#include "common/UserMessage.h"
#include "physics/PhysicsSystem.h"
#include "physics/Ragdoll.h"
#include "physics/RagdollModel.h"
#include "support/RagdollFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

// Owning copy of a ModelReadResult. model stays null whenever the reader gave no model, and the
// error tests check for that.
struct Read {
    std::unique_ptr<RagdollModel> model;
    bool ok;
    std::string caption, message;
};

// Passes a null first argument and the raw bytes of xml. The returned model pointer goes straight
// into a unique_ptr, so it is deleted when the Read goes out of scope.
Read read(const std::string& xml)
{
    ModelReadResult r = readRagdollModel(nullptr, ByteBuffer(xml.begin(), xml.end()));
    return {std::unique_ptr<RagdollModel>(r.model), r.ok, r.caption, r.message};
}

// Replaces only the first occurrence of from. If from is absent, the test fails with the search
// text in its message and the string comes back unchanged. A fixture edit that removes a target
// therefore shows up here rather than as an odd reader result.
std::string replaced(std::string s, const std::string& from, const std::string& to)
{
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        s.replace(at, from.size(), to);
    return s;
}

// Nests inner inside JuiceFile, Model, Bodies and Body with no FileVersion attributes, which gives
// several error cases the element context they need.
std::string wrapBody(const std::string& inner)
{
    return "<JuiceFile><Model><Bodies><Body>" + inner + "</Body></Bodies></Model></JuiceFile>";
}

// Builds a minimal Body that passes the reader's checks: Shape 3 with BallDiameter 0.1 and Mass 1.
// The text in more goes after Mass inside the same Body. For example, extraBody(50, "First") ends
// up under the key 0x80000000 | 50.
std::string extraBody(int id, const char* name, const std::string& more = "")
{
    return "<Body><ID>" + std::to_string(id) + "</ID><Name>" + name +
        "</Name><Shape>3</Shape><BallDiameter>0.1</BallDiameter><Mass>1</Mass>" + more + "</Body>";
}

// what labels a failure. message is compared whole, not as a prefix.
struct ErrorCase {
    const char* what;
    std::string xml;
    const char* message;
};

// Every entry must fail with the caption XML Parser Error and a null model. The cases cover
// version checks, elements under the wrong parent, character data of 256 bytes (even all blanks,
// while 255 is accepted later), missing names and ragdoll parts, and bad shapes, masses and sizes.
// They also cover non-finite numbers and a joint whose two bodies are the same.
TEST(ModelReader, RejectsBadDocumentsWithTheirMessage)
{
    const std::string fix = fixture::modelXml();
    // Where a replacement deletes an element, the message reports the zero left behind: removing
    // Shape gives Invalid Shape 0, and removing the Head's BallDiameter gives Invalid size. The 1
    // << 20 text fails with the same message as 256 bytes.
    const ErrorCase cases[] = {
        {"root version 2", "<JuiceFile FileVersion=\"2\"><Model/></JuiceFile>",
         "Invalid model file version"},
        {"model version 2", replaced(fix, "<Model FileVersion=\"1\">", "<Model FileVersion=\"2\">"),
         "Invalid model file version"},
        {"Position inside Rotation", wrapBody("<Rotation><Position/></Rotation>"),
         "Unexpected Position"},
        {"X inside Rotation", wrapBody("<Rotation><X>1</X></Rotation>"),
         "Unexpected X outside Position/BoxDimensions"},
        {"Z in Body", wrapBody("<Z>1</Z>"), "Unexpected Z outside Position/BoxDimensions"},
        {"P inside Position", wrapBody("<Position><P>1</P></Position>"),
         "Unexpected Pitch outside Rotation"},
        {"R in Body", wrapBody("<R>1</R>"), "Unexpected Roll outside Rotation"},
        {"Y in Body", wrapBody("<Y>1</Y>"),
         "Unexpected Y/Yaw outside Position/BoxDimensions/Rotation"},
        {"StandardSpeed outside Model", "<JuiceFile><StandardSpeed>1</StandardSpeed></JuiceFile>",
         "Unexpected StandardSpeed outside Model"},
        {"PosePhase in Body", wrapBody("<PosePhase>1</PosePhase>"),
         "Unexpected PosePhase outside Model"},
        {"Bodies outside Model", "<JuiceFile><Bodies/></JuiceFile>", "Unexpected Bodies"},
        {"ID in a PrismaticJoint",
         "<JuiceFile><Model><PrismaticJoint><ID>1</ID>"
         "</PrismaticJoint></Model></JuiceFile>",
         "Unexpected ID"},
        {"Name in Model", "<JuiceFile><Model><Name>x</Name></Model></JuiceFile>",
         "Unexpected Name"},
        {"Length in a SphericalJoint",
         "<JuiceFile><Model><SphericalJoints><SphericalJoint>"
         "<Length>1</Length></SphericalJoint></SphericalJoints>"
         "</Model></JuiceFile>",
         "Unexpected Length"},
        {"Mass in a joint",
         "<JuiceFile><Model><RevoluteJoint><Mass>1</Mass></RevoluteJoint>"
         "</Model></JuiceFile>",
         "Unexpected Mass outside Body"},
        {"BoxDimensions in a joint",
         "<JuiceFile><Model><RevoluteJoint><BoxDimensions/>"
         "</RevoluteJoint></Model></JuiceFile>",
         "Unexpected BoxDimensions outside Body"},
        {"Body1 in a Body", wrapBody("<Body1>1</Body1>"), "Unexpected Body1"},
        {"HiStopFlag in a Body", wrapBody("<HiStopFlag>1</HiStopFlag>"), "Unexpected HiStopFlag"},
        {"256-byte text", wrapBody("<Name>" + std::string(256, 'a') + "</Name>"),
         "Too long character data string"},
        {"256 bytes of blanks", wrapBody(std::string(256, ' ')), "Too long character data string"},
        {"huge text", wrapBody("<Foo>" + std::string(1 << 20, 'x') + "</Foo>"),
         "Too long character data string"},
        {"Body before Model", "<JuiceFile><Body><Name>a</Name></Body></JuiceFile>",
         "Unexpected Body outside Model"},
        {"joint before Model", "<JuiceFile><SphericalJoint/></JuiceFile>",
         "Unexpected SphericalJoint outside Model"},
        {"Body inside Body", wrapBody("<Name>a</Name><Body><Name>b</Name></Body>"),
         "Unexpected Body inside Body/Joint"},
        {"Body without Name", wrapBody("<ID>1</ID>"), "Missing Name in Body"},
        {"joint without Name",
         "<JuiceFile><Model><SphericalJoints><SphericalJoint><ID>1</ID>"
         "</SphericalJoint></SphericalJoints></Model></JuiceFile>",
         "Missing Name in SphericalJoint"},
        {"missing part", replaced(fix, "<Name>Head</Name>", "<Name>Heed</Name>"),
         "Missing ragdoll part Head"},
        {"bad shape", replaced(fix, "<Shape>3</Shape>", "<Shape>4</Shape>"),
         "Invalid Shape 4 in Body Head"},
        {"no shape", replaced(fix, "<Shape>3</Shape>", ""), "Invalid Shape 0 in Body Head"},
        {"zero mass", replaced(fix, "<Mass>10</Mass>", "<Mass>0</Mass>"),
         "Invalid Mass in Body Pelvis"},
        {"zero size", replaced(fix, "<BallDiameter>0.2</BallDiameter>", ""),
         "Invalid size in Body Head"},
        {"infinite number", replaced(fix, "<X>0.32</X>", "<X>inf</X>"), "Invalid number in X"},
        {"NaN", replaced(fix, "<Mass>10</Mass>", "<Mass>nan</Mass>"), "Invalid number in Mass"},
        {"joint on one body",
         fixture::modelXml("",
                           "<SphericalJoint><ID>300</ID><Name>J</Name>"
                           "<Body1>3</Body1><Body2>3</Body2>"
                           "</SphericalJoint>"),
         "Joint J joins a Body to itself"},
    };
    // Each document is read on its own, and the label streamed after each expectation names the
    // failing case.
    for (const ErrorCase& c : cases) {
        const Read r = read(c.xml);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.model, nullptr) << c.what;
        EXPECT_EQ(r.caption, "XML Parser Error") << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
    }
}

// Input that is not well-formed XML gets a different caption, Loading Error, and a message
// starting with Parse error at line. The cases are empty input, the fixture cut at 300 bytes,
// control and high bytes with a NUL, 200000 open brackets, and a mismatched close tag.
TEST(ModelReader, SyntaxErrorsGiveLineAndExpatMessage)
{
    const std::string truncated = fixture::modelXml().substr(0, 300);
    // The explicit length 13 keeps the bytes after the embedded NUL, where a C-string constructor
    // would stop.
    const std::string binary("\x01\xff\xfe<\x00\x13garbage", 13);
    const std::string deep = std::string(200000, '<');
    for (const std::string& doc : {std::string(), truncated, binary, deep,
                                   std::string("<JuiceFile>\n<Model>\n</JuiceFile>")}) {
        const Read r = read(doc);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.caption, "Loading Error");
        EXPECT_EQ(r.message.rfind("Parse error at line ", 0), 0u) << r.message;
    }
    EXPECT_EQ(read("<JuiceFile>\n<Model>\n</JuiceFile>").message,
              "Parse error at line 3:\nmismatched tag\n");
}

// Each accepted variant must still give the fixture's 21 bodies, 6 revolute and 14 spherical
// joints, and gravity -9.8, so none of the changes alters what the reader keeps.
TEST(ModelReader, AcceptsTheFixtureAndItsVariants)
{
    const std::string fix = fixture::modelXml();
    // 20000 nested Behaviors elements, 40000 tags in all, placed through modelXml's first
    // argument.
    std::string deep;
    for (int i = 0; i < 20000; ++i)
        deep += "<Behaviors>";
    for (int i = 0; i < 20000; ++i)
        deep += "</Behaviors>";
    // The root's FileVersion 2 is accepted when another attribute comes first, unlike the rejected
    // root version 2 case. Gravity before Model is accepted, although StandardSpeed outside Model
    // is not. A lower-case mass element does not stop the read.
    const std::pair<const char*, std::string> cases[] = {
        {"fixture", fix},
        {"MODEL in capitals",
         replaced(replaced(fix, "<Model FileVersion", "<MODEL FileVersion"), "</Model>",
                  "</MODEL>")},
        {"FileVersion not first",
         replaced(fix, "<JuiceFile FileVersion=\"1\">",
                  "<JuiceFile Other=\"x\" FileVersion=\"2\">")},
        {"255-byte text", fixture::modelXml("<Unknown>" + std::string(255, 'a') + "</Unknown>")},
        {"Gravity outside Model",
         replaced(fix, "<Model FileVersion=\"1\">",
                  "<Gravity>3</Gravity><Model FileVersion=\"1\">")},
        {"deep nesting", fixture::modelXml(deep)},
        {"lower-case element names", replaced(fix, "<Mass>10</Mass>", "<mass>10</mass>")},
    };
    for (const auto& c : cases) {
        const Read r = read(c.second);
        EXPECT_TRUE(r.ok) << c.first << ": " << r.message;
        ASSERT_NE(r.model, nullptr) << c.first;
        EXPECT_EQ(r.model->bodies.size(), 21u) << c.first;
        EXPECT_EQ(r.model->revoluteJoints.size(), 6u) << c.first;
        EXPECT_EQ(r.model->sphericalJoints.size(), 14u) << c.first;
        EXPECT_FLOAT_EQ(r.model->gravity, -9.8f) << c.first;
    }
}

// Missing scalars stay zero and file IDs become keys with the top bit set. Diameters are stored
// halved, while box dimensions are kept whole. Blanks around names and numbers do not reach the
// stored values.
TEST(ModelReader, StoresValuesAsTheFileGivesThem)
{
    // Two bodies share ID 50, and body 60 carries an unknown X2 element between Position and
    // Rotation.
    const Read r = read(fixture::modelXml(
        extraBody(50, "First") + extraBody(50, "Second") +
        "<Body><ID>60</ID><Name>  Tube</Name><Twin>61</Twin><Shape> 2 </Shape>"
        "<TubeDiameter>0.2</TubeDiameter><TubeLength>0.5</TubeLength><Mass>1</Mass>"
        "<Position><X> 1.5 </X><Y>2</Y><Z>-3</Z></Position><X2/>"
        "<Rotation><Y>10</Y><P>20</P><R>30</R></Rotation>"
        "<BoxDimensions><X>0.4</X><Y>0.6</Y><Z>0.8</Z></BoxDimensions></Body>"));
    ASSERT_TRUE(r.ok) << r.message;
    const RagdollModel& m = *r.model;
    EXPECT_FLOAT_EQ(m.standardSpeed, 1.5f);
    EXPECT_FLOAT_EQ(m.erp, 0.2f);
    // Missing scalar elements leave zeros.
    EXPECT_EQ(m.friction, 0.0f);
    EXPECT_EQ(m.cfm, 0.0f);
    EXPECT_EQ(m.speedFactor, 0.0f);
    EXPECT_EQ(m.poseDelay, 0.0f);
    EXPECT_EQ(m.posePhase, 0.0f);

    // ID 7 gives the key 2147483655; the later of two equal IDs wins.
    ASSERT_EQ(m.bodies.count(2147483655u), 1u);
    EXPECT_EQ(m.bodies.at(2147483655u)->fileName, "RightShoulder");
    EXPECT_EQ(m.bodies.at(2147483655u)->id, 2147483655u);
    // Second was read after First, so it replaced the earlier body under key 0x80000032.
    EXPECT_EQ(m.bodies.at(0x80000000u | 50)->fileName, "Second");
    // 23 is the fixture's 21 plus keys 50 and 60; the repeated 50 adds no entry.
    EXPECT_EQ(m.bodies.size(), 23u);

    const RagdollBody* tube = m.bodies.at(0x80000000u | 60);
    EXPECT_EQ(tube->name, "Tube"); // leading blanks skipped
    EXPECT_EQ(tube->twin, 0x80000000u | 61);
    EXPECT_EQ(tube->shape, 2);
    // TubeDiameter 0.2 is stored halved as the radius, but TubeLength 0.5 is kept whole.
    EXPECT_DOUBLE_EQ(tube->tubeRadius, 0.1);
    EXPECT_DOUBLE_EQ(tube->tubeLength, 0.5);
    EXPECT_DOUBLE_EQ(tube->position[0], 1.5);
    EXPECT_DOUBLE_EQ(tube->position[2], -3);
    EXPECT_DOUBLE_EQ(tube->yaw, 10);
    EXPECT_DOUBLE_EQ(tube->pitch, 20);
    EXPECT_DOUBLE_EQ(tube->roll, 30);
    EXPECT_DOUBLE_EQ(tube->boxSize[0], 0.4); // not halved
    EXPECT_DOUBLE_EQ(tube->boxSize[2], 0.8);
    EXPECT_DOUBLE_EQ(m.bodies.at(0x80000005u)->ballRadius, 0.1); // Head: diameter 0.2

    const RagdollJoint* knee = m.revoluteJoints.at(0x80000000u | 103);
    EXPECT_EQ(knee->name, "LeftKnee");
    EXPECT_EQ(knee->body1, 0x80000000u | 14);
    EXPECT_EQ(knee->body2, 0x80000000u | 16);
    EXPECT_DOUBLE_EQ(knee->loStop, -5);
    EXPECT_DOUBLE_EQ(knee->hiStop, 110);
    EXPECT_EQ(knee->loStopEnabled, 1);
    EXPECT_TRUE(knee->hasLength);
    // hasLength is set per joint: the knee hinge has a length, while the first entry of the
    // spherical-joint map does not.
    EXPECT_FALSE(m.sphericalJoints.begin()->second->hasLength);
}

// Within an element, the first chunk of character data that is not all blanks is the value, and
// later chunks split off by a comment are dropped. Twin reads 5, not 56, from blank lines, 5, a
// comment and 6. In the same way, X reads 1, not 12.
TEST(ModelReader, OnlyTheFirstNonBlankChunkCountsAndBytesTruncate)
{
    const Read r = read(fixture::modelXml(extraBody(
        70, "Chunks", "<Twin>\n  \n 5<!-- c -->6</Twin><Position><X>1<!-- c -->2</X></Position>")));
    ASSERT_TRUE(r.ok) << r.message;
    const RagdollBody* b = r.model->bodies.at(0x80000000u | 70);
    EXPECT_EQ(b->twin, 0x80000005u);
    EXPECT_DOUBLE_EQ(b->position[0], 1);
    // A Shape of 259 keeps its low 8 bits: 3.
    const Read s = read(replaced(fixture::modelXml(), "<Shape>3</Shape>", "<Shape>259</Shape>"));
    ASSERT_TRUE(s.ok) << s.message;
    EXPECT_EQ(findPart(s.model.get(), "Head")->shape, 3);
}

// The 3000 extra bodies cycle through the 1500 IDs from 1000 to 2499, each used twice. Repeats
// replace earlier entries, so the map grows by 1500 and none of these IDs collides with the
// fixture's.
TEST(ModelReader, ThousandsOfBodiesAndRepeatedIds)
{
    std::string extra;
    for (int i = 0; i < 3000; ++i)
        extra += extraBody(1000 + i % 1500, "Extra");
    const Read r = read(fixture::modelXml(extra));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.model->bodies.size(), 21u + 1500u);
}

// A well-formed document with no Model counts as a success with a null model, so callers must
// check the pointer as well as ok.
TEST(ModelReader, DocumentWithoutModelYieldsNoModel)
{
    const Read r = read("<JuiceFile FileVersion=\"1\"><Gravity>1</Gravity></JuiceFile>");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.model, nullptr);
}

// scrambleDataFile output is one byte longer and starts with a zero byte. The reader accepts both
// forms, and the bodies match key by key in iteration order: names, masses and heights alike.
TEST(ModelReader, PlainAndScrambledFilesReadAlike)
{
    const std::string xml = fixture::modelXml();
    const ByteBuffer plain(xml.begin(), xml.end());
    const ByteBuffer scrambled = scrambleDataFile(plain);
    ASSERT_EQ(scrambled.size(), plain.size() + 1);
    ASSERT_EQ(scrambled[0], 0);
    ModelReadResult a = readRagdollModel(nullptr, plain);
    ModelReadResult b = readRagdollModel(nullptr, scrambled);
    // Both raw model pointers are owned here before any ASSERT can leave the test.
    std::unique_ptr<RagdollModel> ma(a.model), mb(b.model);
    ASSERT_TRUE(a.ok && b.ok) << b.message;
    ASSERT_EQ(ma->bodies.size(), mb->bodies.size());
    // Stepping both iterators together relies on the equal sizes asserted above.
    for (auto ia = ma->bodies.begin(), ib = mb->bodies.begin(); ia != ma->bodies.end();
         ++ia, ++ib) {
        EXPECT_EQ(ia->first, ib->first);
        EXPECT_EQ(ia->second->name, ib->second->name);
        EXPECT_EQ(ia->second->mass, ib->second->mass);
        EXPECT_EQ(ia->second->position[1], ib->second->position[1]);
    }
}

// Scratch files go in the directory named by TUMBLOR_BINARY_DIR.
std::string tempPath(const char* name)
{
    return std::string(TUMBLOR_BINARY_DIR) + "/" + name;
}

// A missing file gets the caption Disk Loading Error. A scrambled file written to disk reads back,
// and the lower-case lookup of pelvis finds its part.
TEST(ModelReader, FileErrorsAndTheFileForm)
{
    // Builds a Read in place, since read() only accepts document text.
    const Read missing = [] {
        ModelReadResult r = readRagdollModelFile(nullptr, tempPath("no-such-model.dat"));
        return Read{std::unique_ptr<RagdollModel>(r.model), r.ok, r.caption, r.message};
    }();
    EXPECT_EQ(missing.caption, "Disk Loading Error");
    EXPECT_EQ(missing.message, "Unable to load model data.");

    const std::string path = tempPath("physics-test-model.dat");
    const std::string xml = fixture::modelXml();
    ASSERT_TRUE(writeWholeFile(path, scrambleDataFile(ByteBuffer(xml.begin(), xml.end()))));
    ModelReadResult r = readRagdollModelFile(nullptr, path);
    std::unique_ptr<RagdollModel> m(r.model);
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_NE(findPart(m.get(), "pelvis"), nullptr);
    // Removes the scratch file so later runs start without it.
    std::remove(path.c_str());
}

// The game's own start-up path: a file that cannot be read or holds a bad model comes back to the
// caller as the player's message, marked fatal, and no world is made. Nothing is shown, nothing
// ends the program (the application does that).
TEST(ModelReader, PhysicsInitHandsTheReadersErrorUp)
{
    // A lone Body with Shape 9 and no Head. The expected text is the missing-part message, not the
    // shape message.
    const std::string path = tempPath("physics-bad-model.dat");
    const std::string bad = "<JuiceFile><Model><Bodies><Body><Shape>9</Shape><Name>x</Name>"
                            "</Body></Bodies></Model></JuiceFile>";
    ASSERT_TRUE(writeWholeFile(path, ByteBuffer(bad.begin(), bad.end())));
    struct Case {
        std::string file;
        const char* caption;
        const char* text;
    };
    const Case cases[] = {
        {tempPath("no-such-model.dat"), "Disk Loading Error", "Unable to load model data."},
        {path, "XML Parser Error", "Missing ragdoll part Head"},
    };
    // Each case gets a fresh PhysicsSystem. stderr is captured to show that init writes nothing
    // there on failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PhysicsSystem physics;
        UserMessage error;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(physics.init(error, c.file));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(error.caption, c.caption);
        // Only a prefix of the text is compared, so anything init appends after the reader's
        // message is allowed.
        EXPECT_EQ(error.text.rfind(c.text, 0), 0u) << error.text;
        EXPECT_TRUE(error.fatal);
        EXPECT_EQ(physics.world, nullptr);
        EXPECT_EQ(physics.model, nullptr);
    }
    std::remove(path.c_str());

    // A good file: no message, a world.
    const std::string good = tempPath("physics-good-model.dat");
    const std::string xml = fixture::modelXml();
    ASSERT_TRUE(writeWholeFile(good, ByteBuffer(xml.begin(), xml.end())));
    PhysicsSystem physics;
    // error starts out holding a stale message, so the test shows that a successful init clears
    // it.
    UserMessage error = formatUserMessage("stale", "from before");
    EXPECT_TRUE(physics.init(error, good));
    EXPECT_TRUE(error.empty());
    EXPECT_NE(physics.world, nullptr);
    std::remove(good.c_str());
}

} // namespace
