/*
 * Declares an engine wrapper that can stand wherever an asIScriptEngine is expected and that also
 * answers questions about the functions and operators scripts can use. The catalogue members are
 * filled from a description file by RegisterFunctionDescriptions, the operator members by the
 * constructor. The catalogue lists run in parallel: one header index k, found through
 * m_DescriptionMap, selects the matching entry in each of them. The members are public and carry
 * no lock, so code that changes them must not run while another thread reads them.
 */
#pragma once

#include <angelscript.h>

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "scripting/scriptcatalogue.h"

// The engine object of the whole program: every operation goes on to the
// wrapped engine unchanged. A refused registration or global property is
// logged at level 0, since after one the engine refuses every later build.
// Besides, it keeps the function catalogue (scriptcatalogue.cpp) and the
// operator tables.
class KRZScriptEngine : public asIScriptEngine
{
public:
    // Does not own engine.
    explicit KRZScriptEngine(asIScriptEngine *engine);
    // Neither shuts down nor releases the wrapped engine.
    ~KRZScriptEngine() override = default;

    // Set in the constructor and left in place by the destructor and ShutDownAndRelease. Whoever
    // owns the engine has to release it through the wrapper before deleting the wrapper, or keep
    // the pointer elsewhere.
    asIScriptEngine *m_ASEngine = nullptr;

    // Name -> header index k; a name that heads several blocks has several entries.
    QMultiMap<QString, int> m_DescriptionMap;
    // One entry per header k.
    QStringList m_FunctionNames;
    // Shares its index with m_FunctionNames: adding or removing a header must change these lists
    // together, or later entries describe the wrong function.
    QStringList m_FunctionDescriptions;
    // For a header without a return value an entry is still needed, to keep the later indexes in
    // step.
    QStringList m_ReturnNames;
    QStringList m_ReturnDescriptions;
    // The outer index is the header k and the inner one counts the entries within that header. The
    // three parameter lists are parallel at both levels.
    QList<QStringList> m_ParameterTypes;
    QList<QStringList> m_ParameterNames;
    QList<QStringList> m_ParameterDescriptions;
    // Operator method name -> symbol, and -> readable name.
    QMap<QString, QString> m_Operators;
    // Has the same keys as m_Operators. Read with value(), which gives an empty string for an
    // unknown method; operator[] on a map that is not const would insert one.
    QMap<QString, QString> m_OperatorNames;

    // Fills the catalogue anew from the lines of a description file.
    void RegisterFunctionDescriptions(QStringList lines);
    // The three lists split the callable functions by how a script reaches them: by plain name, on
    // an object, or by constructing one.
    QList<ScriptFunctionInfo> GetGlobalFunctionList();
    QList<ScriptFunctionInfo> GetMemberFunctionList();
    QList<ScriptFunctionInfo> GetConstructorFunctionList();

    // Type ids are given out by the engine at run time, so these lookups need an id from this same
    // engine and not one stored from an earlier run.
    QString GetTypeName(int typeId);
    QString GetBaseCodeTypeName(int typeId);
    QString GetBaseTypeName(int typeId);
    QString GetUITypeName(int typeId);
    QString GetTypeNameFromUIName(QString name);

    // The symbol does not tell the operand order: "opSub" and "opSub_r" both have "-" in the
    // table. GetOperatorIsReverseFromMemberFunctionName answers that separately.
    QString GetOperatorFromMemberFunctionName(QString name);
    QString GetOperatorNameFromMemberFunctionName(QString name);
    bool GetOperatorIsReverseFromMemberFunctionName(QString name);
    QStringList GetNumberUnaryOperators();
    QStringList GetNumberBinaryOperators();
    QStringList GetNumberCompareOperators();
    QStringList GetBoolUnaryOperators();
    QStringList GetBoolBinaryOperators();

    // The engine interface, in its slot order.
    int AddRef() const override;
    // These two counts concern the wrapped engine. Dropping its last reference here leaves the
    // wrapper alive with a pointer that can no longer be used.
    int Release() const override;
    int ShutDownAndRelease() override;
    // The override keyword guards the whole list: a signature that changes in the library stops
    // the build here. A new pure virtual method in the interface would make this class abstract,
    // and creating one would no longer compile.
    int SetEngineProperty(asEEngineProp property, asPWORD value) override;
    asPWORD GetEngineProperty(asEEngineProp property) const override;
    int SetMessageCallback(const asSFuncPtr &callback, void *obj, asDWORD callConv) override;
    int ClearMessageCallback() override;
    int WriteMessage(const char *section, int row, int col, asEMsgType type, const char *message) override;
    int SetJITCompiler(asIJITCompiler *compiler) override;
    asIJITCompiler *GetJITCompiler() const override;
    // Default arguments are picked by the static type of the pointer in use. Those declared here
    // must equal the ones in asIScriptEngine, or one call would mean different things through the
    // wrapper type and through the base type.
    int RegisterGlobalFunction(const char *declaration, const asSFuncPtr &funcPointer, asDWORD callConv,
                               void *auxiliary = nullptr) override;
    asUINT GetGlobalFunctionCount() const override;
    asIScriptFunction *GetGlobalFunctionByIndex(asUINT index) const override;
    asIScriptFunction *GetGlobalFunctionByDecl(const char *declaration) const override;
    // The pointer's type is lost here, so nothing checks that the variable has the type the
    // declaration names.
    int RegisterGlobalProperty(const char *declaration, void *pointer) override;
    asUINT GetGlobalPropertyCount() const override;
    // The name is the one output without a default; a caller that wants only the type still has to
    // pass a pointer for it.
    int GetGlobalPropertyByIndex(asUINT index, const char **name, const char **nameSpace = nullptr,
                                 int *typeId = nullptr, bool *isConst = nullptr, const char **configGroup = nullptr,
                                 void **pointer = nullptr, asDWORD *accessMask = nullptr) const override;
    int GetGlobalPropertyIndexByName(const char *name) const override;
    int GetGlobalPropertyIndexByDecl(const char *decl) const override;
    int RegisterObjectType(const char *obj, int byteSize, asDWORD flags) override;
    int RegisterObjectProperty(const char *obj, const char *declaration, int byteOffset, int compositeOffset = 0,
                               bool isCompositeIndirect = false) override;
    // The last two parameters matter only for methods of a member object: its offset within the
    // registered type, and whether the member is a pointer to follow.
    int RegisterObjectMethod(const char *obj, const char *declaration, const asSFuncPtr &funcPointer, asDWORD callConv,
                             void *auxiliary = nullptr, int compositeOffset = 0,
                             bool isCompositeIndirect = false) override;
    int RegisterObjectBehaviour(const char *obj, asEBehaviours behaviour, const char *declaration,
                                const asSFuncPtr &funcPointer, asDWORD callConv, void *auxiliary = nullptr,
                                int compositeOffset = 0, bool isCompositeIndirect = false) override;
    int RegisterInterface(const char *name) override;
    int RegisterInterfaceMethod(const char *intf, const char *declaration) override;
    asUINT GetObjectTypeCount() const override;
    asITypeInfo *GetObjectTypeByIndex(asUINT index) const override;
    int RegisterStringFactory(const char *datatype, asIStringFactory *factory) override;
    int GetStringFactoryReturnTypeId(asDWORD *flags = nullptr) const override;
    int RegisterDefaultArrayType(const char *type) override;
    int GetDefaultArrayTypeId() const override;
    int RegisterEnum(const char *type) override;
    int RegisterEnumValue(const char *type, const char *name, int value) override;
    asUINT GetEnumCount() const override;
    asITypeInfo *GetEnumByIndex(asUINT index) const override;
    int RegisterFuncdef(const char *decl) override;
    asUINT GetFuncdefCount() const override;
    asITypeInfo *GetFuncdefByIndex(asUINT index) const override;
    int RegisterTypedef(const char *type, const char *decl) override;
    asUINT GetTypedefCount() const override;
    asITypeInfo *GetTypedefByIndex(asUINT index) const override;
    int BeginConfigGroup(const char *groupName) override;
    int EndConfigGroup() override;
    int RemoveConfigGroup(const char *groupName) override;
    asDWORD SetDefaultAccessMask(asDWORD defaultMask) override;
    int SetDefaultNamespace(const char *nameSpace) override;
    const char *GetDefaultNamespace() const override;
    // By default this only looks the module up and may return null. Code that needs the module to
    // exist has to pass asGM_CREATE_IF_NOT_EXISTS.
    asIScriptModule *GetModule(const char *module, asEGMFlags flag = asGM_ONLY_IF_EXISTS) override;
    int DiscardModule(const char *module) override;
    asUINT GetModuleCount() const override;
    asIScriptModule *GetModuleByIndex(asUINT index) const override;
    asIScriptFunction *GetFunctionById(int funcId) const override;
    int GetTypeIdByDecl(const char *decl) const override;
    // Without the namespace, two types of the same name in different namespaces give the same
    // text.
    const char *GetTypeDeclaration(int typeId, bool includeNamespace = false) const override;
    int GetSizeOfPrimitiveType(int typeId) const override;
    asITypeInfo *GetTypeInfoById(int typeId) const override;
    asITypeInfo *GetTypeInfoByName(const char *name) const override;
    asITypeInfo *GetTypeInfoByDecl(const char *decl) const override;
    asIScriptContext *CreateContext() override;
    void *CreateScriptObject(const asITypeInfo *type) override;
    void *CreateScriptObjectCopy(void *obj, const asITypeInfo *type) override;
    void *CreateUninitializedScriptObject(const asITypeInfo *type) override;
    asIScriptFunction *CreateDelegate(asIScriptFunction *func, void *obj) override;
    int AssignScriptObject(void *dstObj, void *srcObj, const asITypeInfo *type) override;
    void ReleaseScriptObject(void *obj, const asITypeInfo *type) override;
    void AddRefScriptObject(void *obj, const asITypeInfo *type) override;
    // By default explicit conversions are tried too; pass true to allow just those a script would
    // make without a cast.
    int RefCastObject(void *obj, asITypeInfo *fromType, asITypeInfo *toType, void **newPtr,
                      bool useOnlyImplicitCast = false) override;
    asILockableSharedBool *GetWeakRefFlagOfScriptObject(void *obj, const asITypeInfo *type) const override;
    asIScriptContext *RequestContext() override;
    void ReturnContext(asIScriptContext *ctx) override;
    int SetContextCallbacks(asREQUESTCONTEXTFUNC_t requestCtx, asRETURNCONTEXTFUNC_t returnCtx,
                            void *param = nullptr) override;
    asETokenClass ParseToken(const char *string, size_t stringLength = 0, asUINT *tokenLength = nullptr) const override;
    // Without arguments this runs one full collection cycle, which may take long with many live
    // objects.
    int GarbageCollect(asDWORD flags = asGC_FULL_CYCLE, asUINT numIterations = 1) override;
    void GetGCStatistics(asUINT *currentSize, asUINT *totalDestroyed = nullptr, asUINT *totalDetected = nullptr,
                         asUINT *newObjects = nullptr, asUINT *totalNewDestroyed = nullptr) const override;
    int NotifyGarbageCollectorOfNewObject(void *obj, asITypeInfo *type) override;
    int GetObjectInGC(asUINT idx, asUINT *seqNbr = nullptr, void **obj = nullptr,
                      asITypeInfo **type = nullptr) override;
    void GCEnumCallback(void *reference) override;
    void ForwardGCEnumReferences(void *ref, asITypeInfo *type) override;
    void ForwardGCReleaseReferences(void *ref, asITypeInfo *type) override;
    void SetCircularRefDetectedCallback(asCIRCULARREFFUNC_t callback, void *param = nullptr) override;
    void *SetUserData(void *data, asPWORD type = 0) override;
    void *GetUserData(asPWORD type = 0) const override;
    void SetEngineUserDataCleanupCallback(asCLEANENGINEFUNC_t callback, asPWORD type = 0) override;
    void SetModuleUserDataCleanupCallback(asCLEANMODULEFUNC_t callback, asPWORD type = 0) override;
    void SetContextUserDataCleanupCallback(asCLEANCONTEXTFUNC_t callback, asPWORD type = 0) override;
    void SetFunctionUserDataCleanupCallback(asCLEANFUNCTIONFUNC_t callback, asPWORD type = 0) override;
    void SetTypeInfoUserDataCleanupCallback(asCLEANTYPEINFOFUNC_t callback, asPWORD type = 0) override;
    void SetScriptObjectUserDataCleanupCallback(asCLEANSCRIPTOBJECTFUNC_t callback, asPWORD type = 0) override;
    // Unlike the registration calls this takes the function pointer by value; the override has to
    // repeat that exactly.
    int SetTranslateAppExceptionCallback(asSFuncPtr callback, void *param, int callConv) override;
};
