/*
 * Registers four application classes with the AngelScript engine as counted reference types and
 * supplies the functions the engine calls on them. A script object starts in Factory, lives while
 * AddRef and Release keep AS_refcount above zero, and ends in the Dispose overload for its class.
 * Assign replaces the content through CopyContent, which leaves the target's own binding in place,
 * and only then lets WriteOnAssign use that binding.
 */
#include "scripting/scriptdatatypes.h"

#include "io/table/matrixtable.h"
#include "spatial/geo/pointcloud/pointcloud.h"
#include "spatial/geo/raster/ctmap.h"
#include "spatial/geo/shapes/shapefile.h"

#include <functional>
#include <string>

namespace {

// The fields that bind an object to its script and file; an assignment
// copies content only.
template <class T> struct ScriptBinding
{
    QString fileName;
    bool writeOnAssign;
    std::function<void(T *, QString)> writeFunc;
    std::function<T *(QString)> readFunc;
    bool created;
    int refcount;

    explicit ScriptBinding(const T &t)
        : fileName(t.AS_FileName), writeOnAssign(t.AS_writeonassign), writeFunc(t.AS_writefunc),
          readFunc(t.AS_readfunc), created(t.AS_Created), refcount(t.AS_refcount)
    {
    }

    void RestoreInto(T &t) const
    {
        t.AS_FileName = fileName;
        t.AS_writeonassign = writeOnAssign;
        t.AS_writefunc = writeFunc;
        t.AS_readfunc = readFunc;
        t.AS_Created = created;
        t.AS_refcount = refcount;
    }
};

// Content copies that keep the target's binding.
void CopyContent(cTMap &to, const cTMap &from)
{
    // Taken before the assignment, so a target held by 3 handles still counts 3 after copying from
    // an object counted once.
    const ScriptBinding<cTMap> binding(to);
    to = from;
    binding.RestoreInto(to);
}

void CopyContent(PointCloud &to, const PointCloud &from)
{
    const ScriptBinding<PointCloud> binding(to);
    to = from;
    binding.RestoreInto(to);
}

void CopyContent(MatrixTable &to, const MatrixTable &from) { to.CopyFrom(&from); }

// CopyFrom appends layers and takes the source's file name and flag.
void CopyContent(ShapeFile &to, const ShapeFile &from)
{
    const ScriptBinding<ShapeFile> binding(to);
    to.Destroy();
    to.CopyFrom(&from);
    binding.RestoreInto(to);
}

template <class T> void WriteOnAssign(T &t)
{
    if (t.AS_writeonassign) {
        // Cleared before the write, so one binding writes once and a later assignment to the same
        // object only copies.
        t.AS_writeonassign = false;
        if (t.AS_writefunc) {
            t.AS_writefunc(&t, t.AS_FileName);
        }
    }
}

// A table writes itself back (and into its parent) in one step.
void WriteOnAssign(MatrixTable &t) { t.AS_UpdateParent(); }

void Dispose(cTMap *m) { delete m; }
void Dispose(PointCloud *c) { delete c; }
void Dispose(MatrixTable *t) { delete t; }
void Dispose(ShapeFile *s)
{
    s->Destroy();
    delete s;
}

template <class T> T *Factory() { return new T(); }

template <class T> void AddRef(T *t) { t->AS_refcount++; }

template <class T> void Release(T *t)
{
    // A count of 2 drops to 1 and the object stays; a count of 1 drops to 0 and it is disposed of.
    if (--t->AS_refcount <= 0) {
        Dispose(t);
    }
}

template <class T> T *Assign(const T &other, T *self)
{
    // Copying a shape file onto itself would destroy the source first. The write below still
    // happens for a self-assignment.
    if (&other != self) {
        CopyContent(*self, other);
    }
    WriteOnAssign(*self);
    return self;
}

template <class T> void RegisterType(asIScriptEngine *engine, const char *name)
{
    const std::string type(name);
    engine->RegisterObjectType(name, 0, asOBJ_REF);
    engine->RegisterObjectBehaviour(name, asBEHAVE_FACTORY, (type + "@ f()").c_str(), asFUNCTION(Factory<T>),
                                    asCALL_CDECL);
    engine->RegisterObjectBehaviour(name, asBEHAVE_ADDREF, "void f()", asFUNCTION(AddRef<T>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(name, asBEHAVE_RELEASE, "void f()", asFUNCTION(Release<T>), asCALL_CDECL_OBJLAST);
    // The engine passes the object as the last argument under this convention, which is why Assign
    // takes self second.
    engine->RegisterObjectMethod(name, (type + " &opAssign(const " + type + " &in)").c_str(), asFUNCTION(Assign<T>),
                                 asCALL_CDECL_OBJLAST);
}

} // namespace

void RegisterScriptDataTypes(asIScriptEngine *engine)
{
    RegisterType<cTMap>(engine, "Map");
    RegisterType<MatrixTable>(engine, "Table");
    RegisterType<ShapeFile>(engine, "Shapes");
    RegisterType<PointCloud>(engine, "PointCloud");
}
