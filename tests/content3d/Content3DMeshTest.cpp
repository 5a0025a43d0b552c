// The figure's meshes: closed clean shadow hulls, visual meshes that load through the engine's
// OBJ loader and cover their part's physics shape, and the face on the head's front.
#include "support/SaunaFixture.h"

#include "tools/content/Content3DModel.h"
#include "tools/content/Content3DRagdoll.h"

#include <gtest/gtest.h>

#include <map>

using namespace irr;

// Checks that each of the 13 shadow hulls is closed, consistently wound and free of degenerate
// triangles, and stays under 120 triangles.
TEST(RagdollMeshes, ShadowHullsAreClosedAndClean)
{
    const auto hulls = ragdollShadowMeshes();
    ASSERT_EQ(hulls.size(), 13u);
    for (const NamedMesh& h : hulls) {
        // Counts each directed edge a→b over all triangles, so the checks below can tell flipped
        // neighbours from holes.
        std::map<std::pair<uint32_t, uint32_t>, int> edges;
        double volume = 0;
        for (const auto& t : h.mesh.triangles) {
            const Vec3d a = h.mesh.vertices[t[0]].pos, b = h.mesh.vertices[t[1]].pos,
                        c = h.mesh.vertices[t[2]].pos;
            // The cross product's length is twice the triangle's area; below 1e-6 the triangle has
            // collapsed to a line or point.
            EXPECT_GT(length(cross(b - a, c - a)), 1e-6) << h.name << " degenerate triangle";
            // Signed volume of the tetrahedron from the origin to this triangle; over a closed
            // mesh these sum to the enclosed volume wherever the origin lies, with a sign set by
            // the winding.
            volume += dot(a, cross(b, c)) / 6;
            for (int e = 0; e < 3; ++e)
                ++edges[{t[e], t[(e + 1) % 3]}];
        }
        // A count of 2 for a→b means two neighbouring triangles run the shared edge the same way,
        // so one of them is flipped; a missing b→a means no triangle lies on the other side, so
        // there is a hole.
        for (const auto& [edge, count] : edges) {
            EXPECT_EQ(count, 1) << h.name << " edge used twice in one direction";
            EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << h.name << " open edge";
        }
        // Outward winding in the engine's convention gives a positive volume.
        EXPECT_GT(volume, 0) << h.name;
        EXPECT_LE(h.mesh.triangles.size(), 120u) << h.name << " is low-polygon";
    }
}

// Loads each visual mesh through the scene manager, requires a texture on its first buffer, and
// checks that its bounding box matches the physics shape of the part it belongs to.
TEST(RagdollMeshes, VisualMeshesLoadAndCoverTheirParts)
{
    sauna::LoadedScene scene;
    ASSERT_TRUE(scene.ok);
    for (const NamedMesh& m : ragdollVisualMeshes()) {
        scene::IAnimatedMesh* mesh = scene.smgr()->getMesh((m.name + ".obj").c_str());
        ASSERT_NE(mesh, nullptr) << m.name;
        ASSERT_GE(mesh->getMesh(0)->getMeshBufferCount(), 1u);
        EXPECT_NE(mesh->getMesh(0)->getMeshBuffer(0)->getMaterial().getTexture(0), nullptr)
            << m.name;
        const core::aabbox3df box = mesh->getBoundingBox();
        const PartDef* part = findPartDef(m.part);
        ASSERT_NE(part, nullptr);
        // Half extents of the physics shape: half the box lengths, the radius on every axis for a
        // sphere, and otherwise the radius across with radius plus half the tube length along Z
        // (radius 0.05 and tube 0.2 give 0.15).
        core::vector3df half;
        if (part->shape == PartShape::Box)
            half = core::vector3df(f32(part->box[0]), f32(part->box[1]), f32(part->box[2])) * 0.5f;
        else if (part->shape == PartShape::Sphere)
            half = core::vector3df(f32(part->radius));
        else
            half = core::vector3df(f32(part->radius), f32(part->radius),
                                   f32(part->radius + part->tubeLength / 2));
        const core::vector3df lo = box.MinEdge, hi = box.MaxEdge;
        // On each axis the mesh must reach beyond 85% of the half extent on both sides and span
        // less than 2.6 half extents; for h = 0.1 that means min < -0.085, max > 0.085 and span <
        // 0.26.
        for (int k = 0; k < 3; ++k) {
            const float h = k == 0 ? half.X : (k == 1 ? half.Y : half.Z);
            const float a = k == 0 ? lo.X : (k == 1 ? lo.Y : lo.Z),
                        b = k == 0 ? hi.X : (k == 1 ? hi.Y : hi.Z);
            EXPECT_LT(a, -0.85f * h) << m.name << " axis " << k;
            EXPECT_GT(b, 0.85f * h) << m.name << " axis " << k;
            EXPECT_LT(b - a, 2.6f * h) << m.name << " axis " << k << " far larger than its part";
        }
    }
    // Shadow hulls load too.
    for (const NamedMesh& m : ragdollShadowMeshes())
        EXPECT_NE(scene.smgr()->getMesh((m.name + ".obj").c_str()), nullptr) << m.name;
}

// Checks that the face mesh lies in front of the head centre, closer than 0.13 along +Y and
// centred in X within 0.01, that it has a texture, and that the face image is mostly transparent.
TEST(RagdollMeshes, FaceSitsOnTheHeadFrontWithACutOutTexture)
{
    sauna::LoadedScene scene;
    ASSERT_TRUE(scene.ok);
    scene::IAnimatedMesh* face = scene.smgr()->getMesh("data/pvo_face.obj");
    ASSERT_NE(face, nullptr);
    const core::aabbox3df box = face->getBoundingBox();
    EXPECT_GT(box.MinEdge.Y, 0.0f) << "in front of the head centre (+Y)";
    EXPECT_LT(box.MaxEdge.Y, 0.13f);
    EXPECT_NEAR(box.getCenter().X, 0.0f, 0.01f);
    video::ITexture* texture = face->getMesh(0)->getMeshBuffer(0)->getMaterial().getTexture(0);
    ASSERT_NE(texture, nullptr);
    // Mostly transparent, with opaque features.
    video::IImage* image = scene.device->getVideoDriver()->createImageFromFile("face.png");
    ASSERT_NE(image, nullptr);
    // A pixel counts as opaque when its alpha exceeds 127; a 256×256 image (65536 pixels) would
    // need more than 1310 and fewer than 21845 opaque pixels.
    int opaque = 0, total = 0;
    for (u32 y = 0; y < image->getDimension().Height; ++y)
        for (u32 x = 0; x < image->getDimension().Width; ++x, ++total)
            opaque += image->getPixel(x, y).getAlpha() > 127;
    image->drop();
    EXPECT_GT(opaque, total / 50);
    EXPECT_LT(opaque, total / 3);
    EXPECT_NE(scene.device->getVideoDriver()->getTexture("data/vihta.png"), nullptr);
}
