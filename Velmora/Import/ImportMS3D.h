#pragma once
// Reader for MilkShape 3D binary models (".ms3d", version 4): one transform
// per joint and one polygon or skinned geometry per group, each with its own
// shader, material and texture.
#include <cstdio>
#include <string>

#include "Velmora/Memory/Memory.h"
#include "Velmora/Scene/Transform.h"
#include "Velmora/Types.h"

namespace Velmora
{
namespace Import
{
// Returns the root (reference count 0), named after the path, or null when
// the file is missing, damaged in its first four sections or has no groups.
Transform* ImportMS3D(std::string path);
} // namespace Import

// The records of the file as read.
struct ms3d_vertex_t
{
    U8 flags = 0;
    float vertex[3] = {0, 0, 0};
    // The vertex's own joint, then the three of the extra section (-1: none).
    signed char boneIds[4] = {-1, -1, -1, -1};
    U8 referenceCount = 0;
    // Percentages of the first three joints (extra section; 0 when absent).
    U8 weights[3] = {0, 0, 0};
};

struct ms3d_triangle_t
{
    U16 flags = 0;
    U16 vertexIndices[3] = {0, 0, 0};
    float vertexNormals[3][3] = {};
    float s[3] = {0, 0, 0};
    float t[3] = {0, 0, 0};
    U8 smoothingGroup = 0;
    U8 groupIndex = 0;
};

struct ms3d_group_t
{
    U8 flags = 0;
    char name[33] = {};
    Array<U16> triangleIndices;
    signed char materialIndex = -1;
};

struct ms3d_material_t
{
    char name[33] = {};
    float ambient[4] = {0, 0, 0, 0};
    float diffuse[4] = {0, 0, 0, 0};
    float specular[4] = {0, 0, 0, 0};
    float emissive[4] = {0, 0, 0, 0};
    float shininess = 0;
    float transparency = 0;
    U8 mode = 0;
    char texture[129] = {};
    char alphamap[129] = {};
};

struct ms3d_keyframe_t
{
    float time = 0;
    float key[3] = {0, 0, 0};
};

struct ms3d_joint_t
{
    U8 flags = 0;
    char name[33] = {};
    char parentName[33] = {};
    float rotation[3] = {0, 0, 0};
    float position[3] = {0, 0, 0};
    U16 numKeyFramesRot = 0;
    U16 numKeyFramesTrans = 0;
    Array<ms3d_keyframe_t> keyFramesRot;
    Array<ms3d_keyframe_t> keyFramesTrans;

    // Makes room for the key counts read, but never for more keys than the
    // bytes left in the file can hold (16 bytes a key).
    void allocateFrames(long bytesLeft);
};

// Reads one file into the records above.
class MS3D_I
{
public:
    MS3D_I() = default;
    ~MS3D_I();
    MS3D_I(MS3D_I const&) = delete;
    MS3D_I& operator=(MS3D_I const&) = delete;

    // Reads every section; false when the header, vertex, triangle or group
    // section is damaged (later sections are logged and kept as far as read).
    bool Import(char const* path);
    bool ImportMaterials();
    bool ImportJoints();
    bool SkipComments();
    bool ImportExtra();

    Array<ms3d_vertex_t> m_Vertices;
    Array<ms3d_triangle_t> m_Triangles;
    Array<ms3d_group_t> m_Groups;
    Array<ms3d_material_t> m_Materials;
    Array<ms3d_joint_t> m_Joints;
    float m_AnimationFPS = 0;
    float m_CurrentTime = 0;
    I32 m_TotalFrames = 0;

private:
    bool ReadBytes(void* out, std::size_t size);
    bool ReadU8(U8& v);
    bool ReadS8(signed char& v);
    bool ReadU16(U16& v);
    bool ReadI32(I32& v);
    bool ReadFloats(float* out, int count);
    bool ReadText(char* out, std::size_t size);
    long BytesLeft();
    bool ImportHeader();
    bool ImportVertices();
    bool ImportTriangles();
    bool ImportGroups();

    FILE* m_File = nullptr;
    long m_FileSize = 0;
};
} // namespace Velmora
