#pragma once
// Triangle meshes the content tool builds from code and writes as Wavefront OBJ for the engine's
// OBJ loader. Meshes are built in the engine's own frame (left-handed, y up) with the engine's
// winding: seen from outside, (b - a) x (c - a) of a triangle points outwards. The OBJ writer
// converts to the file's right-handed frame (x mirrored, winding reversed, v flipped), which the
// engine's loader undoes, so a mesh comes back exactly as built.
#include "common/DataFile.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct Vec3d {
    double x = 0, y = 0, z = 0;
};
inline Vec3d operator+(Vec3d a, Vec3d b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3d operator-(Vec3d a, Vec3d b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3d operator*(Vec3d a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}
inline double dot(Vec3d a, Vec3d b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3d cross(Vec3d a, Vec3d b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(Vec3d v);
Vec3d normalized(Vec3d v); // unchanged when zero

struct MeshVertex {
    Vec3d pos;
    Vec3d normal;
    double u = 0, v = 0; // texture coordinates, v = 0 at the image's top row
};

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<std::array<uint32_t, 3>> triangles;

    uint32_t add(const MeshVertex& v);
    void addTriangle(uint32_t a, uint32_t b, uint32_t c) { triangles.push_back({a, b, c}); }
    void append(const Mesh& other);
    void transform(Vec3d scale, Vec3d offset); // every position scaled, then moved
    void swapAxes(int axisA, int axisB);       // exchanges two coordinates (keeps winding outward)
    void smoothNormals();                      // averaged face normals per shared position
    Vec3d boundsMin() const;
    Vec3d boundsMax() const;
};

// A surface of revolution round local Z made of rings from the top (first) to the bottom (last).
// Each ring: height z, half-widths a (x) and b (y) of a superellipse with the given exponent
// (2 = ellipse, larger = squarer). The ends are closed with a pole vertex each. u runs round the
// ring starting at +Y (the front), v from 0 at the top ring to 1 at the bottom ring.
struct LatheRing {
    double z, a, b, exponent;
};
Mesh makeLathe(const std::vector<LatheRing>& rings, int segments, double topPole,
               double bottomPole);

// An ellipsoid with the given half-axes as a lathe.
Mesh makeEllipsoid(Vec3d halfAxes, int segments, int rings);

// Closed low-polygon hulls for stencil shadows: one vertex per position, every edge shared by
// exactly two triangles, no degenerate triangles.
Mesh makeHullBox(Vec3d half);
Mesh makeHullCapsule(double radius, double halfLength, int segments); // along local Z
Mesh makeHullSphere(double radius);                                   // icosphere, 80 faces
Mesh makeHullLathe(const std::vector<LatheRing>& rings, int segments, double topPole,
                   double bottomPole);

// OBJ text of the mesh with the material library and material name; withUvNormals false writes
// positions and faces only (shadow meshes).
std::string encodeObj(const Mesh& mesh, const std::string& mtlFile, const std::string& material,
                      bool withUvNormals = true);
// MTL text of one material with a diffuse texture.
std::string encodeMtl(const std::string& material, const std::string& texture,
                      const std::array<double, 3>& diffuse, double specular, double shininess);
