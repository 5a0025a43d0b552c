#pragma once
// The figure's visible side: one scene node per ragdoll part (a mesh from "data/ragdoll.zip",
// with a stencil shadow volume from "data/ragdoll_shadow.zip" where one exists), the textured
// face hung on the head, and the pick marker billboard. The physics moves the part nodes at
// every pose copy and tints their meshes by glow, so the two parts of a pair never share a
// visual mesh: one side gets an independent copy. The two sides share one shadow mesh.
#include <irrlicht.h>

class PlayState;

// One row of the part table: the part, its mesh file (empty: none), whether the part gets an
// independent copy of that mesh, and its shadow mesh file (empty: none).
struct PartVisual {
    const char* part;
    const char* mesh;
    bool copy;
    const char* shadowMesh;
};

constexpr int kPartVisualCount = 21;
extern const PartVisual kPartVisuals[kPartVisualCount];

// Builds the nodes of every row (rows in table order), the face and the pick marker; sets each
// part's scene node and the state's pickMarker. Needs the ragdoll built
// (a physics reset) and the archives mounted. A missing mesh gives the part a 0.5 cube without
// shadow.
void buildRagdollVisuals(PlayState& state, const PartVisual* table = kPartVisuals,
                         int count = kPartVisualCount);
