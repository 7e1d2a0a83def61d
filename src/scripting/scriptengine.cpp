/*
 * Wraps an AngelScript engine behind the same interface, so code written for asIScriptEngine works
 * on the wrapper without change. Calls go straight to m_ASEngine and results come straight back;
 * the five registration calls at the top also pass their result through Checked, which logs a
 * refusal. The constructor fills two operator tables from one static list. Modules, contexts and
 * type objects obtained here belong to the wrapped engine, so asking one of them for its engine
 * gives that engine and not the wrapper.
 */
#include "scripting/scriptengine.h"

#include "common/error/krzerror.h"

namespace {

// One operator method with its symbol and its display name. Symbols repeat: "-" stands for opSub,
// opSub_r and opNeg, so a lookup has to start from the method name.
struct OperatorRow
{
    const char *method;
    const char *symbol;
    const char *name;
};

// Names as written, "Smaller then" for "opShl" included.
const OperatorRow operatorRows[] = {
    {"opAdd", "+", "Add"},
    {"opSub", "-", "Subtract"},
    {"opMul", "*", "Multiply"},
    {"opDiv", "/", "Divide"},
    {"opMod", "%", "Modulus"},
    {"opPow", "**", "Power"},
    {"opAnd", "&", "AND"},
    {"opOr", "|", "OR"},
    {"opXor", "^", "XOR"},
    {"opShl", "<<", "Smaller then"},
    {"opShr", ">>", "Larger then"},
    {"opUShr", ">>>", ""},
    {"opAdd_r", "+", "Add"},
    {"opSub_r", "-", "Subtract"},
    {"opMul_r", "*", "Multiply"},
    {"opDiv_r", "/", "Divide"},
    {"opMod_r", "%", "Modulus"},
    {"opPow_r", "**", "Power"},
    {"opAnd_r", "&", "AND"},
    {"opOr_r", "|", "OR"},
    {"opXor_r", "^", "XOR"},
    {"opShl_r", "<<", "Smaller then"},
    {"opShr_r", ">>", "Bigger then"},
    {"opUShr_r", ">>>", ""},
    {"opCmp", "<", "Smaller then"},
    {"opCmp2", ">", "Greater then"},
    {"opCmp3", "<=", "Smaller then or equal to"},
    {"opCmp4", ">=", "Greater then or equal to"},
    {"opNeg", "-", "Negate"},
    {"opCom", "~", "Complement"},
    {"opEquals", "==", "Equal to"},
    {"opEqualsnot", "!=", "Not equal to"},
};

// The result goes back unchanged.
int Checked(int result, const char *operation, const QString &declaration)
{
    // AngelScript reports errors as negative numbers; zero and positive results, such as a
    // function id, are successes. A result of -10 for "void print()" logs "Script engine refused
    // RegisterGlobalFunction: void print() (-10)".
    if (result < 0) {
        AddMessage(QStringLiteral("Script engine refused ") + QString::fromLatin1(operation) + QStringLiteral(": ") +
                       declaration + QStringLiteral(" (") + QString::number(result) + QStringLiteral(")"),
                   0);
    }
    // Callers can still test the code themselves, since logging does not replace the engine's own
    // error result.
    return result;
}

} // namespace

// Stores the pointer without adding a reference. It must not be null, because the forwarding
// methods use it unchecked.
KRZScriptEngine::KRZScriptEngine(asIScriptEngine *engine) : m_ASEngine(engine)
{
    // Both maps get the same keys, so a method found in one is found in the other. A QMap sorts by
    // key, so walking it does not give the order of the list. AngelScript itself has one opCmp for
    // the four order comparisons; opCmp2, opCmp3, opCmp4 and opEqualsnot are extra keys that give
    // the remaining symbols an entry.
    for (const OperatorRow &row : operatorRows) {
        m_Operators.insert(row.method, row.symbol);
        m_OperatorNames.insert(row.method, row.name);
    }
}

// The engine parses the declaration at once, so a type it names has to be registered before this
// call.
int KRZScriptEngine::RegisterGlobalFunction(const char *declaration, const asSFuncPtr &funcPointer, asDWORD callConv,
                                            void *auxiliary)
{
    return Checked(m_ASEngine->RegisterGlobalFunction(declaration, funcPointer, callConv, auxiliary),
                   "RegisterGlobalFunction", QString::fromUtf8(declaration));
}

// The engine keeps the address and not a copy of the value: the variable must stay where it is for
// as long as scripts can run.
int KRZScriptEngine::RegisterGlobalProperty(const char *declaration, void *pointer)
{
    return Checked(m_ASEngine->RegisterGlobalProperty(declaration, pointer), "RegisterGlobalProperty",
                   QString::fromUtf8(declaration));
}

// The name alone identifies the type in the log, as there is no declaration yet.
int KRZScriptEngine::RegisterObjectType(const char *obj, int byteSize, asDWORD flags)
{
    return Checked(m_ASEngine->RegisterObjectType(obj, byteSize, flags), "RegisterObjectType", QString::fromUtf8(obj));
}

// The log text joins type and declaration, since a method's declaration does not say whose it is:
// "Map Map &opAssign(const Map &in)".
int KRZScriptEngine::RegisterObjectMethod(const char *obj, const char *declaration, const asSFuncPtr &funcPointer,
                                          asDWORD callConv, void *auxiliary, int compositeOffset,
                                          bool isCompositeIndirect)
{
    return Checked(m_ASEngine->RegisterObjectMethod(obj, declaration, funcPointer, callConv, auxiliary, compositeOffset,
                                                    isCompositeIndirect),
                   "RegisterObjectMethod",
                   QString::fromUtf8(obj) + QStringLiteral(" ") + QString::fromUtf8(declaration));
}

// The log text holds the type and declaration but not the behaviour. Add-reference and release are
// both declared "void f()", so for one type their entries differ at most in the result code.
int KRZScriptEngine::RegisterObjectBehaviour(const char *obj, asEBehaviours behaviour, const char *declaration,
                                             const asSFuncPtr &funcPointer, asDWORD callConv, void *auxiliary,
                                             int compositeOffset, bool isCompositeIndirect)
{
    return Checked(m_ASEngine->RegisterObjectBehaviour(obj, behaviour, declaration, funcPointer, callConv, auxiliary,
                                                       compositeOffset, isCompositeIndirect),
                   "RegisterObjectBehaviour",
                   QString::fromUtf8(obj) + QStringLiteral(" ") + QString::fromUtf8(declaration));
}

// Everything else is passed on as it stands.
int KRZScriptEngine::AddRef() const { return m_ASEngine->AddRef(); }
// Changes the count of the wrapped engine only; this wrapper is an ordinary C++ object and has to
// be deleted on its own.
int KRZScriptEngine::Release() const { return m_ASEngine->Release(); }
// Contexts and modules must no longer be in use here. The pointer in m_ASEngine is kept, so the
// wrapper must not be called again after the last reference has gone.
int KRZScriptEngine::ShutDownAndRelease() { return m_ASEngine->ShutDownAndRelease(); }
int KRZScriptEngine::SetEngineProperty(asEEngineProp property, asPWORD value)
{
    return m_ASEngine->SetEngineProperty(property, value);
}
asPWORD KRZScriptEngine::GetEngineProperty(asEEngineProp property) const
{
    return m_ASEngine->GetEngineProperty(property);
}
// The engine stores obj as a bare pointer, so the object has to outlive the callback or be
// replaced by ClearMessageCallback first.
int KRZScriptEngine::SetMessageCallback(const asSFuncPtr &callback, void *obj, asDWORD callConv)
{
    return m_ASEngine->SetMessageCallback(callback, obj, callConv);
}
int KRZScriptEngine::ClearMessageCallback() { return m_ASEngine->ClearMessageCallback(); }
// The message takes the same path as the engine's own ones, through the callback that was set
// above.
int KRZScriptEngine::WriteMessage(const char *section, int row, int col, asEMsgType type, const char *message)
{
    return m_ASEngine->WriteMessage(section, row, col, type, message);
}
int KRZScriptEngine::SetJITCompiler(asIJITCompiler *compiler) { return m_ASEngine->SetJITCompiler(compiler); }
asIJITCompiler *KRZScriptEngine::GetJITCompiler() const { return m_ASEngine->GetJITCompiler(); }
asUINT KRZScriptEngine::GetGlobalFunctionCount() const { return m_ASEngine->GetGlobalFunctionCount(); }
// Valid indexes run from 0 to the count less one. The function is borrowed: a caller that keeps it
// must add a reference, and one that only looks must not release it.
asIScriptFunction *KRZScriptEngine::GetGlobalFunctionByIndex(asUINT index) const
{
    return m_ASEngine->GetGlobalFunctionByIndex(index);
}
// The whole declaration has to match, return type and parameters included, so overloads can be
// told apart here.
asIScriptFunction *KRZScriptEngine::GetGlobalFunctionByDecl(const char *declaration) const
{
    return m_ASEngine->GetGlobalFunctionByDecl(declaration);
}
asUINT KRZScriptEngine::GetGlobalPropertyCount() const { return m_ASEngine->GetGlobalPropertyCount(); }
// The output pointers may be null where a value is not wanted. The names are strings of the engine
// and must not be freed.
int KRZScriptEngine::GetGlobalPropertyByIndex(asUINT index, const char **name, const char **nameSpace, int *typeId,
                                              bool *isConst, const char **configGroup, void **pointer,
                                              asDWORD *accessMask) const
{
    return m_ASEngine->GetGlobalPropertyByIndex(index, name, nameSpace, typeId, isConst, configGroup, pointer,
                                                accessMask);
}
// A negative index means that there is no such property, so test it before using it as an unsigned
// index.
int KRZScriptEngine::GetGlobalPropertyIndexByName(const char *name) const
{
    return m_ASEngine->GetGlobalPropertyIndexByName(name);
}
int KRZScriptEngine::GetGlobalPropertyIndexByDecl(const char *decl) const
{
    return m_ASEngine->GetGlobalPropertyIndexByDecl(decl);
}
// The offset is that of the C++ member, so it must be computed from the class and not written by
// hand. A refusal shows only in the return value here, as Checked is not involved.
int KRZScriptEngine::RegisterObjectProperty(const char *obj, const char *declaration, int byteOffset,
                                            int compositeOffset, bool isCompositeIndirect)
{
    return m_ASEngine->RegisterObjectProperty(obj, declaration, byteOffset, compositeOffset, isCompositeIndirect);
}
int KRZScriptEngine::RegisterInterface(const char *name) { return m_ASEngine->RegisterInterface(name); }
// The interface must have been registered under this name before its methods are added.
int KRZScriptEngine::RegisterInterfaceMethod(const char *intf, const char *declaration)
{
    return m_ASEngine->RegisterInterfaceMethod(intf, declaration);
}
asUINT KRZScriptEngine::GetObjectTypeCount() const { return m_ASEngine->GetObjectTypeCount(); }
asITypeInfo *KRZScriptEngine::GetObjectTypeByIndex(asUINT index) const
{
    return m_ASEngine->GetObjectTypeByIndex(index);
}
// The engine keeps the factory's address and calls it for string literals, so the factory must
// outlive the engine's modules.
int KRZScriptEngine::RegisterStringFactory(const char *datatype, asIStringFactory *factory)
{
    return m_ASEngine->RegisterStringFactory(datatype, factory);
}
int KRZScriptEngine::GetStringFactoryReturnTypeId(asDWORD *flags) const
{
    return m_ASEngine->GetStringFactoryReturnTypeId(flags);
}
// Decides which registered template the short form T[] stands for; RegisterScriptArray makes this
// call when its second argument is true.
int KRZScriptEngine::RegisterDefaultArrayType(const char *type) { return m_ASEngine->RegisterDefaultArrayType(type); }
int KRZScriptEngine::GetDefaultArrayTypeId() const { return m_ASEngine->GetDefaultArrayTypeId(); }
int KRZScriptEngine::RegisterEnum(const char *type) { return m_ASEngine->RegisterEnum(type); }
// The enum has to exist already; values are added to it one at a time.
int KRZScriptEngine::RegisterEnumValue(const char *type, const char *name, int value)
{
    return m_ASEngine->RegisterEnumValue(type, name, value);
}
asUINT KRZScriptEngine::GetEnumCount() const { return m_ASEngine->GetEnumCount(); }
asITypeInfo *KRZScriptEngine::GetEnumByIndex(asUINT index) const { return m_ASEngine->GetEnumByIndex(index); }
int KRZScriptEngine::RegisterFuncdef(const char *decl) { return m_ASEngine->RegisterFuncdef(decl); }
asUINT KRZScriptEngine::GetFuncdefCount() const { return m_ASEngine->GetFuncdefCount(); }
asITypeInfo *KRZScriptEngine::GetFuncdefByIndex(asUINT index) const { return m_ASEngine->GetFuncdefByIndex(index); }
// The new name stands for a primitive type given in decl.
int KRZScriptEngine::RegisterTypedef(const char *type, const char *decl)
{
    return m_ASEngine->RegisterTypedef(type, decl);
}
asUINT KRZScriptEngine::GetTypedefCount() const { return m_ASEngine->GetTypedefCount(); }
asITypeInfo *KRZScriptEngine::GetTypedefByIndex(asUINT index) const { return m_ASEngine->GetTypedefByIndex(index); }
// Registrations from here to EndConfigGroup belong to the group and can be withdrawn together.
// Groups do not nest.
int KRZScriptEngine::BeginConfigGroup(const char *groupName) { return m_ASEngine->BeginConfigGroup(groupName); }
int KRZScriptEngine::EndConfigGroup() { return m_ASEngine->EndConfigGroup(); }
// Refused while a module still uses something from the group, so discard such modules first.
int KRZScriptEngine::RemoveConfigGroup(const char *groupName) { return m_ASEngine->RemoveConfigGroup(groupName); }
// Returns the previous mask, which lets a caller put it back after a few registrations.
asDWORD KRZScriptEngine::SetDefaultAccessMask(asDWORD defaultMask)
{
    return m_ASEngine->SetDefaultAccessMask(defaultMask);
}
// Stays in force for later registrations and lookups by declaration until it is set again.
int KRZScriptEngine::SetDefaultNamespace(const char *nameSpace) { return m_ASEngine->SetDefaultNamespace(nameSpace); }
const char *KRZScriptEngine::GetDefaultNamespace() const { return m_ASEngine->GetDefaultNamespace(); }
// With asGM_ONLY_IF_EXISTS the result is null for an unknown name, while asGM_ALWAYS_CREATE
// discards a module already using it. The engine owns the module, so the pointer is not to be
// deleted.
asIScriptModule *KRZScriptEngine::GetModule(const char *module, asEGMFlags flag)
{
    return m_ASEngine->GetModule(module, flag);
}
// Pointers to the module that were fetched earlier must not be used after this.
int KRZScriptEngine::DiscardModule(const char *module) { return m_ASEngine->DiscardModule(module); }
asUINT KRZScriptEngine::GetModuleCount() const { return m_ASEngine->GetModuleCount(); }
asIScriptModule *KRZScriptEngine::GetModuleByIndex(asUINT index) const { return m_ASEngine->GetModuleByIndex(index); }
asIScriptFunction *KRZScriptEngine::GetFunctionById(int funcId) const { return m_ASEngine->GetFunctionById(funcId); }
// A declaration that names no known type gives a negative number and not a type id.
int KRZScriptEngine::GetTypeIdByDecl(const char *decl) const { return m_ASEngine->GetTypeIdByDecl(decl); }
// The text is held by the engine and may be overwritten by a later call, so copy it at once, as
// ListVariables does by turning it into a QString.
const char *KRZScriptEngine::GetTypeDeclaration(int typeId, bool includeNamespace) const
{
    return m_ASEngine->GetTypeDeclaration(typeId, includeNamespace);
}
// Gives 0 for a type id that is not a primitive.
int KRZScriptEngine::GetSizeOfPrimitiveType(int typeId) const { return m_ASEngine->GetSizeOfPrimitiveType(typeId); }
asITypeInfo *KRZScriptEngine::GetTypeInfoById(int typeId) const { return m_ASEngine->GetTypeInfoById(typeId); }
asITypeInfo *KRZScriptEngine::GetTypeInfoByName(const char *name) const { return m_ASEngine->GetTypeInfoByName(name); }
asITypeInfo *KRZScriptEngine::GetTypeInfoByDecl(const char *decl) const { return m_ASEngine->GetTypeInfoByDecl(decl); }
// The caller owns one reference and must release it; StartJob does so after its script has ended.
asIScriptContext *KRZScriptEngine::CreateContext() { return m_ASEngine->CreateContext(); }
// The new object comes with a reference for the caller, to be given back through
// ReleaseScriptObject with the same type.
void *KRZScriptEngine::CreateScriptObject(const asITypeInfo *type) { return m_ASEngine->CreateScriptObject(type); }
void *KRZScriptEngine::CreateScriptObjectCopy(void *obj, const asITypeInfo *type)
{
    return m_ASEngine->CreateScriptObjectCopy(obj, type);
}
// No constructor has run on the object, so its members must be filled before a script sees it.
void *KRZScriptEngine::CreateUninitializedScriptObject(const asITypeInfo *type)
{
    return m_ASEngine->CreateUninitializedScriptObject(type);
}
// The delegate keeps its own reference to obj; the caller owns a reference to the returned
// function.
asIScriptFunction *KRZScriptEngine::CreateDelegate(asIScriptFunction *func, void *obj)
{
    return m_ASEngine->CreateDelegate(func, obj);
}
int KRZScriptEngine::AssignScriptObject(void *dstObj, void *srcObj, const asITypeInfo *type)
{
    return m_ASEngine->AssignScriptObject(dstObj, srcObj, type);
}
void KRZScriptEngine::ReleaseScriptObject(void *obj, const asITypeInfo *type)
{
    m_ASEngine->ReleaseScriptObject(obj, type);
}
// Each call needs a matching ReleaseScriptObject, or the object is never freed.
void KRZScriptEngine::AddRefScriptObject(void *obj, const asITypeInfo *type)
{
    m_ASEngine->AddRefScriptObject(obj, type);
}
// The outcome of the cast is in *newPtr, which can be null although the call itself did not fail.
// When it is not null it holds a reference that the caller has to release.
int KRZScriptEngine::RefCastObject(void *obj, asITypeInfo *fromType, asITypeInfo *toType, void **newPtr,
                                   bool useOnlyImplicitCast)
{
    return m_ASEngine->RefCastObject(obj, fromType, toType, newPtr, useOnlyImplicitCast);
}
asILockableSharedBool *KRZScriptEngine::GetWeakRefFlagOfScriptObject(void *obj, const asITypeInfo *type) const
{
    return m_ASEngine->GetWeakRefFlagOfScriptObject(obj, type);
}
// A context taken here goes back through ReturnContext and not through a plain Release, so that a
// pool installed with SetContextCallbacks can take it back.
asIScriptContext *KRZScriptEngine::RequestContext() { return m_ASEngine->RequestContext(); }
void KRZScriptEngine::ReturnContext(asIScriptContext *ctx) { m_ASEngine->ReturnContext(ctx); }
// The two callbacks work as a pair: one supplies a context, the other receives it again.
int KRZScriptEngine::SetContextCallbacks(asREQUESTCONTEXTFUNC_t requestCtx, asRETURNCONTEXTFUNC_t returnCtx,
                                         void *param)
{
    return m_ASEngine->SetContextCallbacks(requestCtx, returnCtx, param);
}
// A length of 0 means that the text ends at its null character.
asETokenClass KRZScriptEngine::ParseToken(const char *string, size_t stringLength, asUINT *tokenLength) const
{
    return m_ASEngine->ParseToken(string, stringLength, tokenLength);
}
int KRZScriptEngine::GarbageCollect(asDWORD flags, asUINT numIterations)
{
    return m_ASEngine->GarbageCollect(flags, numIterations);
}
void KRZScriptEngine::GetGCStatistics(asUINT *currentSize, asUINT *totalDestroyed, asUINT *totalDetected,
                                      asUINT *newObjects, asUINT *totalNewDestroyed) const
{
    m_ASEngine->GetGCStatistics(currentSize, totalDestroyed, totalDetected, newObjects, totalNewDestroyed);
}
// For objects that C++ code creates of a garbage-collected type; without this the collector does
// not know of them and cannot break their cycles.
int KRZScriptEngine::NotifyGarbageCollectorOfNewObject(void *obj, asITypeInfo *type)
{
    return m_ASEngine->NotifyGarbageCollectorOfNewObject(obj, type);
}
int KRZScriptEngine::GetObjectInGC(asUINT idx, asUINT *seqNbr, void **obj, asITypeInfo **type)
{
    return m_ASEngine->GetObjectInGC(idx, seqNbr, obj, type);
}
// Meant to be called from within an object's enumerate-references behaviour, once for each
// reference it holds.
void KRZScriptEngine::GCEnumCallback(void *reference) { m_ASEngine->GCEnumCallback(reference); }
void KRZScriptEngine::ForwardGCEnumReferences(void *ref, asITypeInfo *type)
{
    m_ASEngine->ForwardGCEnumReferences(ref, type);
}
void KRZScriptEngine::ForwardGCReleaseReferences(void *ref, asITypeInfo *type)
{
    m_ASEngine->ForwardGCReleaseReferences(ref, type);
}
void KRZScriptEngine::SetCircularRefDetectedCallback(asCIRCULARREFFUNC_t callback, void *param)
{
    m_ASEngine->SetCircularRefDetectedCallback(callback, param);
}
// Returns the pointer stored before under the same type key. Separate keys let independent users
// store data side by side.
void *KRZScriptEngine::SetUserData(void *data, asPWORD type) { return m_ASEngine->SetUserData(data, type); }
void *KRZScriptEngine::GetUserData(asPWORD type) const { return m_ASEngine->GetUserData(type); }
// The cleanup callback is tied to a type key, so it must be set with the same key that SetUserData
// uses.
void KRZScriptEngine::SetEngineUserDataCleanupCallback(asCLEANENGINEFUNC_t callback, asPWORD type)
{
    m_ASEngine->SetEngineUserDataCleanupCallback(callback, type);
}
void KRZScriptEngine::SetModuleUserDataCleanupCallback(asCLEANMODULEFUNC_t callback, asPWORD type)
{
    m_ASEngine->SetModuleUserDataCleanupCallback(callback, type);
}
void KRZScriptEngine::SetContextUserDataCleanupCallback(asCLEANCONTEXTFUNC_t callback, asPWORD type)
{
    m_ASEngine->SetContextUserDataCleanupCallback(callback, type);
}
void KRZScriptEngine::SetFunctionUserDataCleanupCallback(asCLEANFUNCTIONFUNC_t callback, asPWORD type)
{
    m_ASEngine->SetFunctionUserDataCleanupCallback(callback, type);
}
void KRZScriptEngine::SetTypeInfoUserDataCleanupCallback(asCLEANTYPEINFOFUNC_t callback, asPWORD type)
{
    m_ASEngine->SetTypeInfoUserDataCleanupCallback(callback, type);
}
void KRZScriptEngine::SetScriptObjectUserDataCleanupCallback(asCLEANSCRIPTOBJECTFUNC_t callback, asPWORD type)
{
    m_ASEngine->SetScriptObjectUserDataCleanupCallback(callback, type);
}
// The callback runs when a registered C++ function throws during script execution, and may turn
// that into a script exception text.
int KRZScriptEngine::SetTranslateAppExceptionCallback(asSFuncPtr callback, void *param, int callConv)
{
    return m_ASEngine->SetTranslateAppExceptionCallback(callback, param, callConv);
}
