/*
 * Gives AngelScript a value type "string" that is a QString underneath. Small free functions wrap
 * construction, operators, searching and editing in forms the engine can call, and
 * RegisterStdString_Native binds them to script declarations. String literals take another path:
 * the engine asks one shared CStdStringFactory, which keeps a counted entry per distinct text
 * under a mutex and returns a pointer to the cached QString. Literals cross that border as UTF-8,
 * while lengths and the positions for searching and cutting count UTF-16 code units.
 */
#include "scripting/extensions/scriptqstdstring.h"

#include <QByteArray>
#include <QMutexLocker>

#include <cstring>
#include <new>

namespace krzstring {

namespace {

// Stays null until GetStdStringFactorySingleton is first called; every engine registered here then
// shares the one object.
CStdStringFactory *stringFactory = nullptr;

// At program exit: an empty factory goes; one with entries stays, since an
// engine may still release its constants.
struct CStdStringFactoryCleaner
{
    ~CStdStringFactoryCleaner()
    {
        if (stringFactory != nullptr && stringFactory->IsEmpty()) {
            delete stringFactory;
            stringFactory = nullptr;
        }
    }
} cleaner;

// The engine supplies raw memory of sizeof(QString) bytes, so the object has to be built in place;
// assigning to it would read an unconstructed string.
void ConstructString(QString *thisPointer) { new (thisPointer) QString(); }

void CopyConstructString(const QString &other, QString *thisPointer) { new (thisPointer) QString(other); }

// Ends the object only. The memory belongs to the engine, which frees it itself.
void DestructString(QString *thisPointer) { thisPointer->~QString(); }

// Returns the destination, so that the script expression can be used further.
QString &AddAssignStringToString(const QString &str, QString &dest)
{
    dest += str;
    return dest;
}

bool StringEquals(const QString &lhs, const QString &rhs) { return lhs == rhs; }

// The engine derives <, <=, > and >= from the sign of this result. The order is that of the code
// units, not of a language: "Z" comes before "a".
int StringCmp(const QString &a, const QString &b)
{
    if (a < b) {
        return -1;
    }
    if (b < a) {
        return 1;
    }
    return 0;
}

QString StringAdd(const QString &lhs, const QString &rhs) { return lhs + rhs; }

// Counts UTF-16 code units, not bytes: "é" has length 1 although its UTF-8 form takes 2 bytes.
asUINT StringLength(const QString &str) { return static_cast<asUINT>(str.size()); }

// Added code units are zeros.
void StringResize(asUINT size, QString &str) { str.resize(static_cast<int>(size), QChar(0)); }

bool StringIsEmpty(const QString &str) { return str.isEmpty(); }

// The value keeps no UTF-8 form: the byte lives in per-thread storage, valid
// until this thread's next index call; writing through it changes nothing.
asBYTE *StringCharAt(asUINT i, QString &str)
{
    if (i >= static_cast<asUINT>(str.size())) {
        asIScriptContext *ctx = asGetActiveContext();
        // Outside a running script there is no context to carry the exception, and the null result
        // is the only signal.
        if (ctx != nullptr) {
            ctx->SetException("Out of range");
        }
        return nullptr;
    }
    thread_local asBYTE indexByte = 0;
    // The index was checked against the code units. UTF-8 never has fewer bytes than that, so at()
    // stays in range. For "é", index 0 gives 0xC3, the first of its two bytes.
    indexByte = static_cast<asBYTE>(str.toUtf8().at(static_cast<int>(i)));
    return &indexByte;
}

// One body for the numeric types and bool; the type of value selects the NumberText overload.
template <class T> QString &AssignNumber(T value, QString &dest)
{
    dest = NumberText(value);
    return dest;
}
template <class T> QString &AddAssignNumber(T value, QString &dest)
{
    dest += NumberText(value);
    return dest;
}
template <class T> QString AddStringNumber(const QString &str, T value) { return str + NumberText(value); }
template <class T> QString AddNumberString(T value, const QString &str) { return NumberText(value) + str; }

// The float forms widen to double first, so float and double values go through the same NumberText
// call.
QString &AssignFloatToString(float f, QString &dest) { return AssignNumber(static_cast<double>(f), dest); }
QString &AddAssignFloatToString(float f, QString &dest) { return AddAssignNumber(static_cast<double>(f), dest); }
QString AddStringFloat(const QString &str, float f) { return AddStringNumber(str, static_cast<double>(f)); }
QString AddFloatString(float f, const QString &str) { return AddNumberString(static_cast<double>(f), str); }

QString StringSubString(asUINT start, int count, const QString &str)
{
    const asUINT length = static_cast<asUINT>(str.size());
    // The check comes before the cast to int, so a start too large for int cannot become negative.
    if (start >= length || count == 0) {
        return QString();
    }
    const int begin = static_cast<int>(start);
    // Comparing with the remaining length avoids adding start and count, which could overflow. On
    // "abcdef" with start 2, count 3 gives "cde", while -1 or 10 gives "cdef".
    if (count < 0 || count > str.size() - begin) {
        return str.mid(begin);
    }
    return str.mid(begin, count);
}

int StringFindFirst(const QString &sub, asUINT start, const QString &str)
{
    // A start equal to the length is allowed. Larger values are refused before the cast, because
    // indexOf counts a negative start from the end.
    if (start > static_cast<asUINT>(str.size())) {
        return -1;
    }
    return str.indexOf(sub, static_cast<int>(start), Qt::CaseSensitive);
}

int StringFindLast(const QString &sub, int start, const QString &str)
{
    // A start past the end searches the whole string.
    if (start >= str.size()) {
        start = -1;
    }
    // start is the last position at which a match may begin, and a negative one counts from the
    // end. In "banana", "ana" is found at 3 with start -1 and at 1 with start 2.
    return str.lastIndexOf(sub, start, Qt::CaseSensitive);
}

void StringInsert(asUINT pos, const QString &other, QString &str)
{
    // A position past the end is brought back to the end, so the text is appended and QString does
    // not pad the gap.
    str.insert(static_cast<int>(qMin(pos, static_cast<asUINT>(str.size()))), other);
}

void StringErase(asUINT pos, int count, QString &str)
{
    const asUINT length = static_cast<asUINT>(str.size());
    if (pos >= length) {
        return;
    }
    const int begin = static_cast<int>(pos);
    // Follows the same rule for count as StringSubString: on "abcdef", position 2 with count 3
    // leaves "abf", and with -1 leaves "ab".
    if (count < 0 || count > str.size() - begin) {
        str.truncate(begin);
    } else {
        str.remove(begin, count);
    }
}

} // namespace

const void *CStdStringFactory::GetStringConstant(const char *data, asUINT length)
{
    // The length is passed on, so a literal may contain zero bytes. The conversion needs no lock
    // and is done before taking it.
    const QString text = QString::fromUtf8(data, static_cast<int>(length));
    QMutexLocker lock(&m_CacheMutex);
    auto it = stringCache.find(text);
    if (it == stringCache.end()) {
        // A new entry starts at 0 and is counted just below, so first and repeated requests share
        // one increment. Two requests for the same text return the same pointer with a count of 2.
        it = stringCache.emplace(text, 0).first;
    }
    it->second++;
    // The engine keeps the address of the key itself, so the entry must neither move nor go while
    // its count is above zero.
    return &it->first;
}

int CStdStringFactory::ReleaseStringConstant(const void *str)
{
    if (str == nullptr) {
        return asERROR;
    }
    QMutexLocker lock(&m_CacheMutex);
    // The entry is found by text, not by address, which means str must still point to a live
    // string here.
    auto it = stringCache.find(*static_cast<const QString *>(str));
    if (it == stringCache.end()) {
        return asERROR;
    }
    if (--it->second == 0) {
        // This destroys the very string that str points to; the pointer must not be used after the
        // last release.
        stringCache.erase(it);
    }
    return asSUCCESS;
}

// Either output may be null. The engine can ask for the length first, allocate, and then call
// again for the bytes, so both calls must produce the same UTF-8 form.
int CStdStringFactory::GetRawStringData(const void *str, char *data, asUINT *length) const
{
    if (str == nullptr) {
        return asERROR;
    }
    const QByteArray utf8 = static_cast<const QString *>(str)->toUtf8();
    if (length != nullptr) {
        *length = static_cast<asUINT>(utf8.size());
    }
    if (data != nullptr) {
        // Copies exactly the reported number of bytes, without a terminating zero; the caller's
        // buffer must be at least that large.
        std::memcpy(data, utf8.constData(), static_cast<size_t>(utf8.size()));
    }
    return asSUCCESS;
}

bool CStdStringFactory::IsEmpty() const
{
    QMutexLocker lock(&m_CacheMutex);
    return stringCache.empty();
}

CStdStringFactory *GetStdStringFactorySingleton()
{
    // Made before any engine exists and never replaced while one does.
    static QMutex creation;
    // The lock covers both the test and the creation, so two threads registering at once cannot
    // make two factories.
    QMutexLocker lock(&creation);
    if (stringFactory == nullptr) {
        stringFactory = new CStdStringFactory();
    }
    return stringFactory;
}

// Binds with native calling conventions throughout. The convention must match the position of the
// object parameter in each C++ function: OBJFIRST passes the string as the first argument, OBJLAST
// as the last. Changing one without the other hands the arguments over in the wrong places.
void RegisterStdString_Native(asIScriptEngine *engine)
{
    // The type must exist before the calls below can name it. The size tells the engine how much
    // memory to reserve, and the CDAK flags say that the class has its own constructor,
    // destructor, assignment and copy constructor, which decides how native calls pass it by
    // value.
    engine->RegisterObjectType("string", sizeof(QString), asOBJ_VALUE | asOBJ_APP_CLASS_CDAK);
    engine->RegisterStringFactory("string", GetStdStringFactorySingleton());

    engine->RegisterObjectBehaviour("string", asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(ConstructString),
                                    asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour("string", asBEHAVE_CONSTRUCT, "void f(const string &in)",
                                    asFUNCTION(CopyConstructString), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour("string", asBEHAVE_DESTRUCT, "void f()", asFUNCTION(DestructString),
                                    asCALL_CDECL_OBJLAST);
    // QString has several operator= overloads, so the macro has to name the wanted signature.
    engine->RegisterObjectMethod("string", "string &opAssign(const string &in)",
                                 asMETHODPR(QString, operator=, (const QString &), QString &), asCALL_THISCALL);
    engine->RegisterObjectMethod("string", "string &opAddAssign(const string &in)", asFUNCTION(AddAssignStringToString),
                                 asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "bool opEquals(const string &in) const", asFUNCTION(StringEquals),
                                 asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("string", "int opCmp(const string &in) const", asFUNCTION(StringCmp),
                                 asCALL_CDECL_OBJFIRST);
    // OBJFIRST makes the script's left operand lhs; with OBJLAST, "a" + "b" would give "ba".
    engine->RegisterObjectMethod("string", "string opAdd(const string &in) const", asFUNCTION(StringAdd),
                                 asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("string", "uint length() const", asFUNCTION(StringLength), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "void resize(uint)", asFUNCTION(StringResize), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "bool isEmpty() const", asFUNCTION(StringIsEmpty), asCALL_CDECL_OBJLAST);
    // The writable and the const index share one function, so both have its range check and its
    // per-thread byte.
    engine->RegisterObjectMethod("string", "uint8 &opIndex(uint)", asFUNCTION(StringCharAt), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "const uint8 &opIndex(uint) const", asFUNCTION(StringCharAt),
                                 asCALL_CDECL_OBJLAST);

    engine->RegisterObjectMethod("string", "string &opAssign(double)", asFUNCTION(AssignNumber<double>),
                                 asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "string &opAddAssign(double)", asFUNCTION(AddAssignNumber<double>),
                                 asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "string opAdd(double) const", asFUNCTION(AddStringNumber<double>),
                                 asCALL_CDECL_OBJFIRST);
    // The engine tries opAdd_r when the string is the right operand, as in 1.5 + s. The number is
    // the first C++ parameter and the string the last, hence OBJLAST here and OBJFIRST for opAdd.
    engine->RegisterObjectMethod("string", "string opAdd_r(double) const", asFUNCTION(AddNumberString<double>),
                                 asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "string &opAssign(float)", asFUNCTION(AssignFloatToString),
                                 asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "string &opAddAssign(float)", asFUNCTION(AddAssignFloatToString),
                                 asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "string opAdd(float) const", asFUNCTION(AddStringFloat),
                                 asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("string", "string opAdd_r(float) const", asFUNCTION(AddFloatString),
                                 asCALL_CDECL_OBJLAST);
    // 64-bit forms also serve the narrower integers, which the engine widens implicitly. Signed
    // and unsigned are kept apart so that large uint64 values do not turn negative.
    engine->RegisterObjectMethod("string", "string &opAssign(int64)", asFUNCTION(AssignNumber<asINT64>),
                                 asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "string &opAddAssign(int64)", asFUNCTION(AddAssignNumber<asINT64>),
                                 asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "string opAdd(int64) const", asFUNCTION(AddStringNumber<asINT64>),
                                 asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("string", "string opAdd_r(int64) const", asFUNCTION(AddNumberString<asINT64>),
                                 asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "string &opAssign(uint64)", asFUNCTION(AssignNumber<asQWORD>),
                                 asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "string &opAddAssign(uint64)", asFUNCTION(AddAssignNumber<asQWORD>),
                                 asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "string opAdd(uint64) const", asFUNCTION(AddStringNumber<asQWORD>),
                                 asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("string", "string opAdd_r(uint64) const", asFUNCTION(AddNumberString<asQWORD>),
                                 asCALL_CDECL_OBJLAST);
    // bool needs a set of its own because AngelScript does not convert it to a number implicitly.
    engine->RegisterObjectMethod("string", "string &opAssign(bool)", asFUNCTION(AssignNumber<bool>),
                                 asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "string &opAddAssign(bool)", asFUNCTION(AddAssignNumber<bool>),
                                 asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "string opAdd(bool) const", asFUNCTION(AddStringNumber<bool>),
                                 asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("string", "string opAdd_r(bool) const", asFUNCTION(AddNumberString<bool>),
                                 asCALL_CDECL_OBJLAST);

    // The default count of -1 takes the negative branch of StringSubString, so substr(2) runs to
    // the end of the string.
    engine->RegisterObjectMethod("string", "string substr(uint start = 0, int count = -1) const",
                                 asFUNCTION(StringSubString), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "int findFirst(const string &in, uint start = 0) const",
                                 asFUNCTION(StringFindFirst), asCALL_CDECL_OBJLAST);
    // The default start of -1 makes the search begin at the last character.
    engine->RegisterObjectMethod("string", "int findLast(const string &in, int start = -1) const",
                                 asFUNCTION(StringFindLast), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "void insert(uint pos, const string &in other)", asFUNCTION(StringInsert),
                                 asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("string", "void erase(uint pos, int count = -1)", asFUNCTION(StringErase),
                                 asCALL_CDECL_OBJLAST);

    // Global functions have no object parameter, hence plain CDECL from here on.
    engine->RegisterGlobalFunction("string formatInt(int64 val, const string &in options = \"\", uint width = 0)",
                                   asFUNCTION(formatInt), asCALL_CDECL);
    engine->RegisterGlobalFunction("string formatUInt(uint64 val, const string &in options = \"\", uint width = 0)",
                                   asFUNCTION(formatUInt), asCALL_CDECL);
    engine->RegisterGlobalFunction(
        "string formatFloat(double val, const string &in options = \"\", uint width = 0, uint precision = 0)",
        asFUNCTION(formatFloat), asCALL_CDECL);
    // An &out argument is written to a temporary by the function and assigned to the script's
    // variable after the call; the default lets scripts leave it out.
    engine->RegisterGlobalFunction("int64 parseInt(const string &in, uint base = 10, uint &out byteCount = 0)",
                                   asFUNCTION(parseInt), asCALL_CDECL);
    engine->RegisterGlobalFunction("uint64 parseUInt(const string &in, uint base = 10, uint &out byteCount = 0)",
                                   asFUNCTION(parseUInt), asCALL_CDECL);
    engine->RegisterGlobalFunction("double parseFloat(const string &in, uint &out byteCount = 0)",
                                   asFUNCTION(parseFloat), asCALL_CDECL);
}

void RegisterQStdString(asIScriptEngine *engine) { RegisterStdString_Native(engine); }

} // namespace krzstring
