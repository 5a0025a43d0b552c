/*
 * Builds triangle meshes from code and writes them as OBJ and MTL text. Smooth, textured shapes
 * come from makeLathe: rings of superellipse points joined in strips, closed with fans to pole
 * vertices, and given normals averaged over shared positions. The shadow hulls (box, lathe,
 * capsule, sphere) share one vertex per position so their edges join, and they carry no normals or
 * texture coordinates. Callers can combine and place parts with append, transform and swapAxes
 * before encodeObj converts the frame and winding for the file.
 */
#include "tools/content/Content3DMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

namespace {
constexpr double kPi = 3.14159265358979323846;

// sign(v) * |v|^(2/exponent): the superellipse's parametric form.
double superPow(double v, double exponent)
{
    // The power is taken of the magnitude and the sign put back afterwards, since pow of a
    // negative base with a non-integer power gives NaN. With exponent 2 the power is 1, so
    // superPow(v, 2) is v and the ring is a plain ellipse; with exponent 4, superPow(0.5, 4) is
    // about 0.707.
    const double m = std::pow(std::fabs(v), 2.0 / exponent);
    return v < 0 ? -m : m;
}

std::tuple<long, long, long> positionKey(Vec3d p)
{
    // Positions are rounded to millionths, so copies that differ only by float rounding map to the
    // same key: 0.1234564 and 0.1234561 both become 123456.
    return {std::lround(p.x * 1e6), std::lround(p.y * 1e6), std::lround(p.z * 1e6)};
}

Vec3d ringPoint(const LatheRing& ring, double angle)
{
    // Angle 0 gives (0, b, z), so each ring starts at +Y; angle pi/2 gives (a, 0, z).
    return {ring.a * superPow(std::sin(angle), ring.exponent),
            ring.b * superPow(std::cos(angle), ring.exponent), ring.z};
}

// Flips every triangle whose normal points towards the origin (for shapes star-shaped round it).
void orientOutward(Mesh& mesh)
{
    for (auto& t : mesh.triangles) {
        const Vec3d a = mesh.vertices[t[0]].pos, b = mesh.vertices[t[1]].pos,
                    c = mesh.vertices[t[2]].pos;
        // a + b + c is three times the centroid, so a negative dot means the face normal points
        // back towards the origin; swapping two corners reverses the winding.
        if (dot(cross(b - a, c - a), a + b + c) < 0)
            std::swap(t[1], t[2]);
    }
}

void appendNumber(std::string& out, double v)
{
    char buf[32];
    // Anything that would print as zero at six decimals is set to exact zero first.
    if (std::fabs(v) < 5e-7)
        v = 0; // no "-0.000000"
    std::snprintf(buf, sizeof buf, "%.6f", v);
    out += buf;
}
} // namespace

double length(Vec3d v)
{
    return std::sqrt(dot(v, v));
}

Vec3d normalized(Vec3d v)
{
    const double l = length(v);
    // Returning a zero vector unchanged keeps degenerate normals at zero instead of turning them
    // into NaN.
    return l > 0 ? v * (1.0 / l) : v;
}

uint32_t Mesh::add(const MeshVertex& v)
{
    vertices.push_back(v);
    // The returned value is the new vertex's index, ready for addTriangle.
    return static_cast<uint32_t>(vertices.size() - 1);
}

void Mesh::append(const Mesh& other)
{
    // The other mesh's indices are shifted by the vertex count before insertion: with 8 vertices
    // here, its triangle {0, 1, 2} becomes {8, 9, 10}.
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (const auto& t : other.triangles)
        triangles.push_back({t[0] + base, t[1] + base, t[2] + base});
}

void Mesh::transform(Vec3d scale, Vec3d offset)
{
    for (auto& v : vertices) {
        v.pos = {v.pos.x * scale.x + offset.x, v.pos.y * scale.y + offset.y,
                 v.pos.z * scale.z + offset.z};
        // Normals are divided by the scale, not multiplied, so they stay perpendicular under
        // uneven scaling: doubling x halves the normal's x component before it is renormalised.
        v.normal = normalized({v.normal.x / scale.x, v.normal.y / scale.y, v.normal.z / scale.z});
    }
}

void Mesh::swapAxes(int axisA, int axisB)
{
    auto swapIn = [&](Vec3d& p) {
        double* c[3] = {&p.x, &p.y, &p.z};
        // axisA and axisB index x, y, z as 0, 1, 2.
        std::swap(*c[axisA], *c[axisB]);
    };
    for (auto& v : vertices) {
        swapIn(v.pos);
        swapIn(v.normal);
    }
    for (auto& t : triangles) // a swap mirrors: keep the winding outward
        std::swap(t[1], t[2]);
}

void Mesh::smoothNormals()
{
    // Sums are keyed by rounded position, so vertices duplicated at a seam or a pole all get the
    // same averaged normal.
    std::map<std::tuple<long, long, long>, Vec3d> sums;
    for (const auto& t : triangles) {
        const Vec3d a = vertices[t[0]].pos, b = vertices[t[1]].pos, c = vertices[t[2]].pos;
        // The unnormalised cross product is twice the triangle's area, so larger faces weigh more
        // and degenerate ones add nothing.
        const Vec3d n = cross(b - a, c - a); // area-weighted
        for (uint32_t i : t) {
            Vec3d& s = sums[positionKey(vertices[i].pos)];
            s = s + n;
        }
    }
    // A vertex used by no triangle sums to zero and keeps a zero normal.
    for (auto& v : vertices)
        v.normal = normalized(sums[positionKey(v.pos)]);
}

Vec3d Mesh::boundsMin() const
{
    // For an empty mesh boundsMin stays at 1e30 and boundsMax at -1e30.
    Vec3d m{1e30, 1e30, 1e30};
    for (const auto& v : vertices)
        m = {std::min(m.x, v.pos.x), std::min(m.y, v.pos.y), std::min(m.z, v.pos.z)};
    return m;
}

Vec3d Mesh::boundsMax() const
{
    Vec3d m{-1e30, -1e30, -1e30};
    for (const auto& v : vertices)
        m = {std::max(m.x, v.pos.x), std::max(m.y, v.pos.y), std::max(m.z, v.pos.z)};
    return m;
}

Mesh makeLathe(const std::vector<LatheRing>& rings, int segments, double topPole, double bottomPole)
{
    Mesh mesh;
    const int ringCount = static_cast<int>(rings.size());
    // Seam column duplicated (segments + 1) so that u runs from 0 to 1.
    for (int r = 0; r < ringCount; ++r)
        for (int s = 0; s <= segments; ++s) {
            MeshVertex v;
            // s == segments lands on the same position as s == 0 but with u = 1, so the texture
            // does not wrap back to 0 across the last strip.
            v.pos = ringPoint(rings[r], 2 * kPi * s / segments);
            v.u = static_cast<double>(s) / segments;
            // Rings get v values strictly between 0 and 1, leaving 0 and 1 to the poles: with
            // three rings v is 0.25, 0.5 and 0.75.
            v.v = (r + 1.0) / (ringCount + 1.0);
            mesh.add(v);
        }
    auto at = [&](int r, int s) { return static_cast<uint32_t>(r * (segments + 1) + s); };
    for (int r = 0; r + 1 < ringCount; ++r)
        for (int s = 0; s < segments; ++s) {
            // Each quad between ring r and ring r + 1 is split into two triangles.
            mesh.addTriangle(at(r, s), at(r, s + 1), at(r + 1, s));
            mesh.addTriangle(at(r, s + 1), at(r + 1, s + 1), at(r + 1, s));
        }
    // Each segment gets its own pole vertex with u at the segment's middle, so the cap's texture
    // does not pinch to one u; smoothNormals still gives all of them one shared normal.
    for (int s = 0; s < segments; ++s) {
        const double u = (s + 0.5) / segments;
        const uint32_t top = mesh.add({{0, 0, topPole}, {}, u, 0.0});
        mesh.addTriangle(top, at(0, s + 1), at(0, s));
        const uint32_t bottom = mesh.add({{0, 0, bottomPole}, {}, u, 1.0});
        mesh.addTriangle(bottom, at(ringCount - 1, s), at(ringCount - 1, s + 1));
    }
    mesh.smoothNormals();
    return mesh;
}

Mesh makeEllipsoid(Vec3d half, int segments, int ringCount)
{
    std::vector<LatheRing> rings;
    for (int r = 1; r <= ringCount; ++r) {
        // phi stays strictly between 0 and pi; with three rings it is 45, 90 and 135 degrees, so z
        // is 0.707, 0 and -0.707 times half.z, and the poles at plus and minus half.z close the
        // shape.
        const double phi = kPi * r / (ringCount + 1); // from the top pole
        rings.push_back(
            {half.z * std::cos(phi), half.x * std::sin(phi), half.y * std::sin(phi), 2.0});
    }
    return makeLathe(rings, segments, half.z, -half.z);
}

Mesh makeHullBox(Vec3d h)
{
    Mesh mesh;
    for (int i = 0; i < 8; ++i)
        mesh.add({{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z}, {}, 0, 0});
    // Each quad lists a face's corners in cycle order; orientOutward then flips any triangle that
    // faces inwards.
    const uint32_t quads[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                  {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    for (const auto& q : quads) {
        mesh.addTriangle(q[0], q[1], q[2]);
        mesh.addTriangle(q[0], q[2], q[3]);
    }
    orientOutward(mesh);
    return mesh;
}

Mesh makeHullLathe(const std::vector<LatheRing>& rings, int segments, double topPole,
                   double bottomPole)
{
    Mesh mesh;
    const int ringCount = static_cast<int>(rings.size());
    for (int r = 0; r < ringCount; ++r)
        for (int s = 0; s < segments; ++s)
            mesh.add({ringPoint(rings[r], 2 * kPi * s / segments), {}, 0, 0});
    // s % segments wraps the last column onto the first, so there is no seam copy and every edge
    // is shared by two triangles.
    auto at = [&](int r, int s) { return static_cast<uint32_t>(r * segments + (s % segments)); };
    for (int r = 0; r + 1 < ringCount; ++r)
        for (int s = 0; s < segments; ++s) {
            mesh.addTriangle(at(r, s), at(r, s + 1), at(r + 1, s));
            mesh.addTriangle(at(r, s + 1), at(r + 1, s + 1), at(r + 1, s));
        }
    // A single pole vertex per end is shared by the whole fan.
    const uint32_t top = mesh.add({{0, 0, topPole}, {}, 0, 0});
    const uint32_t bottom = mesh.add({{0, 0, bottomPole}, {}, 0, 0});
    for (int s = 0; s < segments; ++s) {
        mesh.addTriangle(top, at(0, s + 1), at(0, s));
        mesh.addTriangle(bottom, at(ringCount - 1, s), at(ringCount - 1, s + 1));
    }
    return mesh;
}

Mesh makeHullCapsule(double radius, double halfLength, int segments)
{
    // The end rings sit at 45 degrees on each hemisphere: with radius 0.1 and halfLength 0.2 they
    // lie at z = plus or minus 0.2707 with radius 0.0707, and the poles at plus or minus 0.3.
    const double c = radius * std::cos(kPi / 4), s = radius * std::sin(kPi / 4);
    return makeHullLathe({{halfLength + s, c, c, 2},
                          {halfLength, radius, radius, 2},
                          {-halfLength, radius, radius, 2},
                          {-halfLength - s, c, c, 2}},
                         segments, halfLength + radius, -halfLength - radius);
}

Mesh makeHullSphere(double radius)
{
    // Icosahedron, each face split in four, pushed onto the sphere.
    const double t = (1.0 + std::sqrt(5.0)) / 2.0;
    // The 12 corners of an icosahedron, with t the golden ratio.
    std::vector<Vec3d> p = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                            {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                            {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    std::vector<std::array<uint32_t, 3>> faces = {
        {0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
        {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> midpoints;
    // Midpoints are cached by their unordered edge, so both faces on an edge reuse one vertex: the
    // 30 edges add 30 points, 42 in all.
    auto mid = [&](uint32_t a, uint32_t b) {
        const auto key = std::make_pair(std::min(a, b), std::max(a, b));
        auto it = midpoints.find(key);
        if (it != midpoints.end())
            return it->second;
        p.push_back((p[a] + p[b]) * 0.5);
        const uint32_t index = static_cast<uint32_t>(p.size() - 1);
        midpoints[key] = index;
        return index;
    };
    Mesh mesh;
    std::vector<std::array<uint32_t, 3>> split;
    for (const auto& f : faces) {
        const uint32_t a = mid(f[0], f[1]), b = mid(f[1], f[2]), c = mid(f[2], f[0]);
        // Three corner triangles and the middle one, 4 per face, so 20 faces give 80.
        split.push_back({f[0], a, c});
        split.push_back({f[1], b, a});
        split.push_back({f[2], c, b});
        split.push_back({a, b, c});
    }
    for (const Vec3d& q : p)
        mesh.add({normalized(q) * radius, {}, 0, 0});
    mesh.triangles = split;
    orientOutward(mesh);
    return mesh;
}

std::string encodeObj(const Mesh& mesh, const std::string& mtlFile, const std::string& material,
                      bool withUvNormals)
{
    std::string out = "# generated by tumblor-content\n";
    // The mtllib line is written only when a library name is given.
    if (!mtlFile.empty())
        out += "mtllib " + mtlFile + "\n";
    auto line3 = [&](const char* tag, double a, double b, double c) {
        out += tag;
        out += ' ';
        appendNumber(out, a);
        out += ' ';
        appendNumber(out, b);
        out += ' ';
        appendNumber(out, c);
        out += '\n';
    };
    // The file's frame is right-handed: x mirrored, winding reversed, v counted from the bottom.
    for (const auto& v : mesh.vertices)
        line3("v", -v.pos.x, v.pos.y, v.pos.z);
    if (withUvNormals) {
        for (const auto& v : mesh.vertices) {
            out += "vt ";
            appendNumber(out, v.u);
            out += ' ';
            // The file counts v from the bottom, so 1 - v.
            appendNumber(out, 1.0 - v.v);
            out += '\n';
        }
        for (const auto& v : mesh.vertices)
            line3("vn", -v.normal.x, v.normal.y, v.normal.z);
    }
    if (!material.empty())
        out += "usemtl " + material + "\n";
    char buf[96];
    for (const auto& t : mesh.triangles) {
        // Indices are 1-based in OBJ, and the second and third corners are swapped to reverse the
        // winding: triangle {0, 1, 2} is written as "f 1 3 2".
        const uint32_t a = t[0] + 1, b = t[2] + 1, c = t[1] + 1;
        if (withUvNormals)
            std::snprintf(buf, sizeof buf, "f %u/%u/%u %u/%u/%u %u/%u/%u\n", a, a, a, b, b, b, c, c,
                          c);
        else
            std::snprintf(buf, sizeof buf, "f %u %u %u\n", a, b, c);
        out += buf;
    }
    return out;
}

std::string encodeMtl(const std::string& material, const std::string& texture,
                      const std::array<double, 3>& diffuse, double specular, double shininess)
{
    char buf[512];
    // Ka repeats the diffuse colour, and specular is one grey level used for all three channels.
    std::snprintf(
        buf, sizeof buf,
        "# generated by tumblor-content\nnewmtl %s\nKa %.3f %.3f %.3f\nKd %.3f %.3f %.3f\n"
        "Ks %.3f %.3f %.3f\nNs %.1f\nillum 2\nmap_Kd %s\n",
        material.c_str(), diffuse[0], diffuse[1], diffuse[2], diffuse[0], diffuse[1], diffuse[2],
        specular, specular, specular, shininess, texture.c_str());
    return buf;
}
