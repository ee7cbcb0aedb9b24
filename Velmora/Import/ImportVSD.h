#pragma once
// Reader for the engine's own binary scene format (".vsd"): transforms,
// polygon and skinned geometries, materials and animation takes, read front to
// back in one pass.
#include <string>

#include "Velmora/Import/ByteReader.h"
#include "Velmora/Math/Vector.h"
#include "Velmora/Memory/Memory.h"
#include "Velmora/Scene/Animation/AttributeSpline.h"
#include "Velmora/Scene/Container.h"
#include "Velmora/Scene/PolygonGeometry.h"
#include "Velmora/Scene/Transform.h"

namespace Velmora
{
namespace Import
{
// Returns the root of the imported scene (reference count 0), named after the
// file, or null when the file cannot be opened, is no scene file or holds a
// record this reader refuses.
Transform* ImportVSD(std::string path);

// Object IDs above this are refused: the object table grows to the largest ID
// registered, and a damaged file must not make it huge.
constexpr int MaxVSDObjectID = 1048575;
// Transforms nested deeper than this hang under the root instead: scene code
// walks and destroys hierarchies recursively.
constexpr int MaxVSDDepth = 256;
} // namespace Import

// The reading state of one ImportVSD call.
class ImportVSD_I
{
public:
    // Reads the records that follow the header in `in`.
    ImportVSD_I(ByteReader const& in, std::string rootName);
    ~ImportVSD_I();
    ImportVSD_I(ImportVSD_I const&) = delete;
    ImportVSD_I& operator=(ImportVSD_I const&) = delete;

    bool DoImport();
    // Hands the root built by DoImport to the caller (reference count 0); a
    // root not taken is destroyed with the importer.
    Transform* TakeRoot();

    bool ImportTransform();
    bool ImportGeometry(PolygonGeometry* geometry);
    bool ImportMaterial();
    bool ImportAnimation();
    bool ImportTake();
    AttributeSpline* ReadCurveTriplet();

    std::string ReadString();
    Vector3T<float> ReadV3();

    // The registered object of the ID as a T, or the fallback (logged).
    template<class T>
    T* GetObjectID(int id, T* fallback) const
    {
        Object* o = LookUp(id);
        if (!o)
            return fallback;
        T* t = o->Cast<T>();
        if (!t)
        {
            LogID("ImportVSD: Object Type Mismatch ID#", id);
            return fallback;
        }
        return t;
    }
    void SetObjectID(int id, Object* object);

private:
    Vector3T<Fixed> ReadFixedV3();
    Object* LookUp(int id) const;
    static void LogID(char const* text, int id);
    int GetDepth(Node* node) const;

    // Reads fail at the end of the file; the fields read as 0 then.
    ByteReader m_In;
    // Not held while importing, so that it can be handed out with a count
    // of 0; nothing in the file can refer to it by ID.
    Transform* m_Root = nullptr;
    std::string m_RootName;
    Array<Ptr<Object>> m_Objects;
    Ptr<Container> m_Animation;
};
} // namespace Velmora
