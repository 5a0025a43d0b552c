// Inputs the fuzzer found to break the model reader, kept small. Under ASan (the fuzz build) the
// old faults show as use-after-free; here they must read through to the game's messages.
#include "physics/RagdollModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct HostileCase {
    const char* what;
    const char* xml;
    const char* message;
};

TEST(ModelReaderRegression, ModelReplacedWhileAValueOrItemIsOpen)
{
    const HostileCase cases[] = {
        // Text after the inner Model used to land in the freed first model.
        {"Model inside a scalar",
         "<JuiceFile><Model><PoseDelay><Model/>1</PoseDelay></Model></JuiceFile>",
         "Missing ragdoll part Head"},
        // The state stack returned to Position after the inner Model's Bodies freed the body.
        {"Model inside a Body's Position",
         "<JuiceFile><Model><Bodies><Body><Position><Model><Bodies/></Model><X>1</X>"
         "</Position></Body></Bodies></Model></JuiceFile>",
         "Unexpected Model inside Body/Joint"},
        {"Model inside a joint",
         "<JuiceFile><Model><SphericalJoints><SphericalJoint><Model/>"
         "</SphericalJoint></SphericalJoints></Model></JuiceFile>",
         "Unexpected Model inside Body/Joint"},
    };
    for (const HostileCase& c : cases) {
        const std::string xml = c.xml;
        for (bool scrambled : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (scrambled ? " (scrambled)" : ""));
            ByteBuffer bytes(xml.begin(), xml.end());
            if (scrambled)
                bytes = scrambleDataFile(bytes);
            ModelReadResult r = readRagdollModel(nullptr, bytes);
            std::unique_ptr<RagdollModel> model(r.model);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.message, c.message);
        }
    }
}

} // namespace
