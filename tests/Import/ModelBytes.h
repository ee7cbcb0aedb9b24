/*
 * Builds byte-exact test fixtures by chaining ByteWriter calls. The VSD helpers each append one
 * record (transform, material, geometry, joints or curves) to a writer the caller owns, so records
 * land in the order the calls are made. MS3DModel holds a whole model, and Bytes() writes it in
 * one pass. The sections come in a fixed order: header, vertices, triangles, groups, materials,
 * joints, comments and extras. The write* flags and extraVersion cut the file short after any of
 * the later sections.
 */
#pragma once
// Byte-by-byte builders for scene (VSD) and MilkShape (MS3D) fixtures, shared
// by the import tests and the fuzz seed writer.
#include <array>
#include <string>
#include <vector>

#include "tests/Import/ByteWriter.h"

namespace TestFiles
{
// ---- VSD records ----------------------------------------------------------

struct VSDVertex
{
    // PutVSDGeometry writes each vertex as eight consecutive floats: position, then normal, then
    // uv.
    float position[3];
    float normal[3];
    float uv[2];
};

// Writes the tag, the two IDs and the name, then twelve floats as four triplets (translation,
// rotation, scaling, orientation), then order; the defaults describe an identity transform.
inline void PutVSDTransform(ByteWriter& w, int parentID, int objectID, std::string const& name,
                            std::array<float, 3> translation = {0, 0, 0},
                            std::array<float, 3> rotation = {0, 0, 0},
                            std::array<float, 3> scaling = {1, 1, 1},
                            std::array<float, 3> orientation = {0, 0, 0}, int order = 0)
{
    w.Tag("TRNS").I32(parentID).I32(objectID).String(name);
    for (auto const* v : {&translation, &rotation, &scaling, &orientation})
        w.F32s({(*v)[0], (*v)[1], (*v)[2]});
    w.I32(order);
}

// The default shininessRaw, 16 << 16 = 1048576, goes out as a raw 32-bit integer, not a float.
inline void PutVSDMaterial(ByteWriter& w, int objectID, std::string const& name,
                           std::array<float, 3> ambient = {0.1f, 0.2f, 0.3f},
                           std::array<float, 3> diffuse = {0.4f, 0.5f, 0.6f},
                           std::array<float, 3> emission = {0.7f, 0.8f, 0.9f},
                           std::array<float, 3> specular = {0.25f, 0.5f, 0.75f}, int shininessRaw = 16 << 16)
{
    w.Tag("MATL").I32(objectID).String(name);
    for (auto const* c : {&ambient, &diffuse, &emission, &specular})
        w.F32s({(*c)[0], (*c)[1], (*c)[2]});
    // Three floats of 9 and the trailing 12345 are the same in every record; only shininessRaw
    // between them comes from the caller.
    w.F32s({9.0f, 9.0f, 9.0f}).I32(shininessRaw).I32(12345);
}

// The common part of "POLY" and "SKIN" records.
inline void PutVSDGeometry(ByteWriter& w, char const (&tag)[5], int parentID, int objectID,
                           std::string const& name, int materialID, std::vector<VSDVertex> const& vertices,
                           std::vector<int> const& indices)
{
    // Layout: tag, parent, object, name, material, vertex count, vertices, index count, indices;
    // indices are written as given, unchecked against the vertex count.
    w.Tag(tag).I32(parentID).I32(objectID).String(name).I32(materialID);
    w.I32(static_cast<int>(vertices.size()));
    for (VSDVertex const& v : vertices)
    {
        w.F32s({v.position[0], v.position[1], v.position[2], v.normal[0], v.normal[1], v.normal[2]});
        w.F32s({v.uv[0], v.uv[1]});
    }
    w.I32(static_cast<int>(indices.size()));
    for (int i : indices)
        w.I32(i);
}

// Each joint's vertexIndices and weights are written with separate counts, so their lengths may
// differ.
struct VSDJoint
{
    int jointID;
    std::array<float, 16> bind;
    std::vector<int> vertexIndices;
    std::vector<float> weights;
};

// Writes no tag of its own: a joint count, then per joint its ID, sixteen bind floats, and the two
// counted lists.
inline void PutVSDJoints(ByteWriter& w, std::vector<VSDJoint> const& joints)
{
    w.I32(static_cast<int>(joints.size()));
    for (VSDJoint const& j : joints)
    {
        w.I32(j.jointID);
        for (float f : j.bind)
            w.F32(f);
        w.I32(static_cast<int>(j.vertexIndices.size()));
        for (int i : j.vertexIndices)
            w.I32(i);
        w.I32(static_cast<int>(j.weights.size()));
        for (float f : j.weights)
            w.F32(f);
    }
}

// Written as four floats in this field order.
struct VSDKey
{
    float value, tangentIn, tangentOut, time;
};

// A curve triplet: the kind tag, then x, y and z curves.
inline void PutVSDCurves(ByteWriter& w, char const (&kind)[5], std::vector<VSDKey> const& x,
                         std::vector<VSDKey> const& y, std::vector<VSDKey> const& z)
{
    // Each curve is its key count, then four floats per key; for example, x with two keys and
    // empty y and z give the tag, 2, eight floats, 0, 0.
    w.Tag(kind);
    for (auto const* curve : {&x, &y, &z})
    {
        w.I32(static_cast<int>(curve->size()));
        for (VSDKey const& k : *curve)
            w.F32s({k.value, k.tangentIn, k.tangentOut, k.time});
    }
}

// A right triangle in the z = 0 plane, with every normal +z and each uv equal to the position's x
// and y.
inline std::vector<VSDVertex> VSDTriangle()
{
    return {{{0, 0, 0}, {0, 0, 1}, {0, 0}}, {{1, 0, 0}, {0, 0, 1}, {1, 0}}, {{0, 1, 0}, {0, 0, 1}, {0, 1}}};
}

// ---- MS3D model -----------------------------------------------------------

struct MS3DVertex
{
    float position[3];
    int joint = -1;
};

struct MS3DTriangle
{
    // Indices into MS3DModel::vertices, written as 16-bit values.
    unsigned vertex[3];
    // One normal per corner, nine floats in all.
    float normal[3][3];
    float s[3];
    float t[3];
};

struct MS3DGroup
{
    std::string name;
    // Indices into MS3DModel::triangles, written as 16-bit values.
    std::vector<unsigned> triangles;
    int material = -1;
};

struct MS3DMaterial
{
    std::string name;
    float ambient[4], diffuse[4], specular[4], emissive[4];
    float shininess = 0;
    std::string texture;
};

struct MS3DKey
{
    float time;
    float value[3];
};

struct MS3DJoint
{
    std::string name;
    std::string parent;
    float rotation[3];
    float position[3];
    std::vector<MS3DKey> rotationKeys;
    std::vector<MS3DKey> positionKeys;
};

struct MS3DExtra
{
    int joints[3] = {-1, -1, -1};
    unsigned weights[3] = {0, 0, 0};
};

struct MS3DModel
{
    int version = 4;
    std::vector<MS3DVertex> vertices;
    std::vector<MS3DTriangle> triangles;
    std::vector<MS3DGroup> groups;
    // Sections after the groups; a section left out ends the file there.
    bool writeMaterials = true;
    std::vector<MS3DMaterial> materials;
    bool writeJoints = true;
    int totalFrames = 30;
    std::vector<MS3DJoint> joints;
    bool writeComments = true;
    int extraVersion = 0; // 0: no extra section
    std::vector<MS3DExtra> extras;

    // Each section's count is written as a 16-bit value, followed by its elements in list order.
    std::vector<unsigned char> Bytes() const
    {
        ByteWriter w;
        w.Raw("MS3D000000", 10).I32(version);
        w.U16(static_cast<unsigned>(vertices.size()));
        for (MS3DVertex const& v : vertices)
            w.U8(0)
                .F32s({v.position[0], v.position[1], v.position[2]})
                .U8(static_cast<unsigned>(v.joint))
                .U8(1);
        w.U16(static_cast<unsigned>(triangles.size()));
        for (MS3DTriangle const& t : triangles)
        {
            // A leading 16-bit 0 and the three indices, then nine normal floats, three s and three
            // t floats, and fixed bytes 1 and 0.
            w.U16(0).U16(t.vertex[0]).U16(t.vertex[1]).U16(t.vertex[2]);
            for (auto const& n : t.normal)
                w.F32s({n[0], n[1], n[2]});
            w.F32s({t.s[0], t.s[1], t.s[2], t.t[0], t.t[1], t.t[2]}).U8(1).U8(0);
        }
        w.U16(static_cast<unsigned>(groups.size()));
        for (MS3DGroup const& g : groups)
        {
            // A 0 byte, the name in a 32-wide text field, the triangle count and indices, then the
            // material as a byte.
            w.U8(0).Text(g.name, 32).U16(static_cast<unsigned>(g.triangles.size()));
            for (unsigned t : g.triangles)
                w.U16(t);
            w.U8(static_cast<unsigned>(g.material));
        }
        // With writeMaterials false, the bytes end right after the groups, and materials, joints,
        // comments and extras are all left out.
        if (!writeMaterials)
            return w.Bytes();
        w.U16(static_cast<unsigned>(materials.size()));
        for (MS3DMaterial const& m : materials)
        {
            w.Text(m.name, 32);
            for (float const* c : {m.ambient, m.diffuse, m.specular, m.emissive})
                w.F32s({c[0], c[1], c[2], c[3]});
            // After shininess come a fixed 1.0f, a 0 byte, the texture in a 128-wide field and an
            // empty 128-wide field.
            w.F32(m.shininess).F32(1.0f).U8(0).Text(m.texture, 128).Text("", 128);
        }
        if (!writeJoints)
            return w.Bytes();
        // Two fixed floats (24 and 0) precede totalFrames and the joint count.
        w.F32(24.0f).F32(0.0f).I32(totalFrames).U16(static_cast<unsigned>(joints.size()));
        for (MS3DJoint const& j : joints)
        {
            w.U8(0).Text(j.name, 32).Text(j.parent, 32);
            w.F32s(
                {j.rotation[0], j.rotation[1], j.rotation[2], j.position[0], j.position[1], j.position[2]});
            // Both key counts come before any keys; all rotation keys follow, then all position
            // keys, each as time plus three values.
            w.U16(static_cast<unsigned>(j.rotationKeys.size()))
                .U16(static_cast<unsigned>(j.positionKeys.size()));
            for (auto const* keys : {&j.rotationKeys, &j.positionKeys})
                for (MS3DKey const& k : *keys)
                    w.F32s({k.time, k.value[0], k.value[1], k.value[2]});
        }
        if (!writeComments)
            return w.Bytes();
        // Sub-version 1; one group comment, no others.
        w.I32(1).I32(1).I32(0).I32(5).Raw("hello", 5).I32(0).I32(0).I32(0);
        if (extraVersion == 0)
            return w.Bytes();
        // No count precedes the extras; their number comes only from the size of extras.
        w.I32(extraVersion);
        for (MS3DExtra const& e : extras)
        {
            w.U8(static_cast<unsigned>(e.joints[0])).U8(static_cast<unsigned>(e.joints[1]));
            w.U8(static_cast<unsigned>(e.joints[2]));
            w.U8(e.weights[0]).U8(e.weights[1]).U8(e.weights[2]);
            // Version 1 writes six bytes per extra, version 2 adds one int, and version 3 and
            // above add two; for example, extraVersion 3 gives six bytes and two zero ints per
            // record.
            if (extraVersion >= 2)
                w.I32(0);
            if (extraVersion >= 3)
                w.I32(0);
        }
        return w.Bytes();
    }
};

// One triangle in the x-y plane, one group, no material or joints.
inline MS3DModel MS3DSingleTriangle()
{
    MS3DModel m;
    m.vertices = {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}};
    // The s and t triplets pair up per corner as uv (0,0), (1,0) and (0,1), matching the x-y
    // positions.
    MS3DTriangle t = {{0, 1, 2}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, {0, 1, 0}, {0, 0, 1}};
    m.triangles = {t};
    m.groups = {{"Body", {0}, -1}};
    return m;
}
} // namespace TestFiles
