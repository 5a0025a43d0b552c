#pragma once
// The figure's look: one textured visual mesh per visual name (modelled in its part's local
// frame, Z up, front at +Y, covering the physics shape), one closed low-polygon shadow hull per
// shadow name, and the face cut-out that sits on the head's front.
#include "tools/content/ContentIO.h"
#include "tools/content/Content3DMesh.h"

#include <string>
#include <vector>

struct NamedMesh {
    std::string name;    // base file name without ".obj"
    std::string part;    // the part whose shape it covers (the left one of a pair)
    std::string texture; // diffuse texture file, empty for shadow hulls
    Mesh mesh;
};

std::vector<NamedMesh> ragdollVisualMeshes(); // the 13 visual names
std::vector<NamedMesh> ragdollShadowMeshes(); // the 13 "shadow_" names
NamedMesh faceMesh();                         // "pvo_face"

// Archive entries: "ragdoll.zip", "ragdoll_shadow.zip", "ragdoll_face.zip".
std::vector<ZipEntry> ragdollArchive();
std::vector<ZipEntry> ragdollShadowArchive();
std::vector<ZipEntry> ragdollFaceArchive();
