/*
 * Checks the functions that move values, lists and nested objects between C++ variables and a
 * QJsonObject. The reader tests run tables of cases: WithValue puts one kind of JSON value under
 * "Key", the reader runs on that object, and its variable must end up with the value or the
 * fallback expected. The list tests pin the storage scheme, in which each element is a string
 * under its own numbered key and reading counts up from 0. The writer tests look at the JSON types
 * stored, and the last test sends values of each sort through JSON text and back.
 */
#include "io/serialization/krzserialize.h"
#include "math/krzinterval.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>
#include <limits>

using namespace KRZSerialize;

namespace {

// The kinds of value a reader can meet under its key.
enum class Kind { Absent, True, False, Zero, One, Fraction, Huge, Negative, Text, NumberText, Empty, Array, Object, Null };

// "Other" is there for each kind, so even for Absent the object is not empty and a reader has to
// go by its key.
QJsonObject WithValue(Kind kind)
{
    QJsonObject obj;
    obj.insert("Other", QJsonValue(QStringLiteral("untouched")));
    const QString key = QStringLiteral("Key");
    switch (kind) {
    // Absent leaves the key out, while Null stores the key with a JSON null. The reader for types
    // with fromString tells the two apart.
    case Kind::Absent: break;
    case Kind::True: obj.insert(key, true); break;
    case Kind::False: obj.insert(key, false); break;
    case Kind::Zero: obj.insert(key, 0); break;
    case Kind::One: obj.insert(key, 1); break;
    case Kind::Fraction: obj.insert(key, 2.5); break;
    // 3e10 is above the largest int, 2147483647, but well inside the float range, so ToInt must
    // refuse it and ToFloat must take it.
    case Kind::Huge: obj.insert(key, 3e10); break;
    // The smallest int, right on the edge of the range: ToInt must still accept it.
    case Kind::Negative: obj.insert(key, -2147483648.0); break;
    case Kind::Text: obj.insert(key, QStringLiteral("abc")); break;
    // Text that looks like a number stays text: ToInt and ToFloat give their default for it,
    // ToString gives "1.5".
    case Kind::NumberText: obj.insert(key, QStringLiteral("1.5")); break;
    case Kind::Empty: obj.insert(key, QString()); break;
    case Kind::Array: obj.insert(key, QJsonArray{1, 2}); break;
    case Kind::Object: obj.insert(key, QJsonObject{{"a", 1}}); break;
    case Kind::Null: obj.insert(key, QJsonValue(QJsonValue::Null)); break;
    }
    return obj;
}

// A value saved as a nested object.
struct Nested
{
    int value = 0;
    // Counts the calls of Restore, so a test can tell a skipped restore from one that changed
    // nothing.
    int restores = 0;
    void Save(QJsonObject *obj) { FromInt(obj, "Value", value); }
    void Restore(QJsonObject *obj)
    {
        // The default -1 differs from the initial 0 and from the 9 set in the ToObject test, so a
        // value of -1 proves that Restore ran on an object without "Value".
        ToInt(obj, "Value", value, -1);
        obj->insert("Scribble", 1); // must not reach the caller's object
        restores++;
    }
};

} // namespace

TEST(KRZSerializeReaders, ToBool)
{
    struct Case { Kind kind; bool def; bool expected; };
    // Numbers are not converted to bool. The defaults are picked to show it: 1 with default false
    // stays false, and 0 with default true stays true.
    const Case cases[] = {
        {Kind::Absent, true, true},   {Kind::Absent, false, false}, {Kind::True, false, true},
        {Kind::False, true, false},   {Kind::One, false, false},    {Kind::Zero, true, true},
        {Kind::Text, true, true},     {Kind::Array, true, true},    {Kind::Object, false, false},
        {Kind::Null, true, true},
    };
    for (const Case &c : cases) {
        const QJsonObject obj = WithValue(c.kind);
        // Starts as the opposite of the expected result, so a reader that leaves x alone fails in
        // each case.
        bool x = !c.expected;
        ToBool(&obj, "Key", x, c.def);
        EXPECT_EQ(x, c.expected) << "kind " << int(c.kind);
    }
}

TEST(KRZSerializeReaders, ToInt)
{
    // A number that is not a whole number inside the int range gives the default.
    struct Case { Kind kind; int expected; };
    // 2.5 gives the default and is not cut to 2; true is not read as 1, nor the text "1.5" as a
    // number.
    const Case cases[] = {
        {Kind::Absent, -7},   {Kind::True, -7},   {Kind::Zero, 0},        {Kind::One, 1},
        {Kind::Fraction, -7}, {Kind::Huge, -7},   {Kind::Negative, std::numeric_limits<int>::min()},
        {Kind::NumberText, -7}, {Kind::Array, -7}, {Kind::Object, -7},     {Kind::Null, -7},
    };
    for (const Case &c : cases) {
        const QJsonObject obj = WithValue(c.kind);
        // 12345 is no expected result, so an x that was never assigned shows up.
        int x = 12345;
        ToInt(&obj, "Key", x, -7);
        EXPECT_EQ(x, c.expected) << "kind " << int(c.kind);
    }
}

TEST(KRZSerializeReaders, ToFloat)
{
    struct Case { Kind kind; float expected; };
    // Unlike ToInt, this reader takes 2.5 and 3e10. Bools and text still give the default.
    const Case cases[] = {
        {Kind::Absent, -7.0f}, {Kind::True, -7.0f},       {Kind::Zero, 0.0f},   {Kind::One, 1.0f},
        {Kind::Fraction, 2.5f}, {Kind::Huge, 3e10f},      {Kind::NumberText, -7.0f},
        {Kind::Array, -7.0f},  {Kind::Object, -7.0f},     {Kind::Null, -7.0f},
    };
    for (const Case &c : cases) {
        const QJsonObject obj = WithValue(c.kind);
        float x = 12345.0f;
        ToFloat(&obj, "Key", x, -7.0f);
        EXPECT_EQ(x, c.expected) << "kind " << int(c.kind);
    }

    // A number beyond the float range reads as an infinity of its sign.
    QJsonObject big{{"Up", 1e300}, {"Down", -1e300}};
    // Start value and default are both 0, so only a real conversion of 1e300, far above the float
    // maximum of about 3.4e38, can give an infinity.
    float up = 0.0f, down = 0.0f;
    ToFloat(&big, "Up", up, 0.0f);
    ToFloat(&big, "Down", down, 0.0f);
    EXPECT_EQ(up, std::numeric_limits<float>::infinity());
    EXPECT_EQ(down, -std::numeric_limits<float>::infinity());
}

TEST(KRZSerializeReaders, ToString)
{
    struct Case { Kind kind; QString expected; };
    // A number is not turned into text: 1 gives "dflt", not "1".
    const Case cases[] = {
        {Kind::Absent, "dflt"}, {Kind::True, "dflt"},      {Kind::One, "dflt"},  {Kind::Text, "abc"},
        {Kind::NumberText, "1.5"}, {Kind::Empty, ""},      {Kind::Array, "dflt"}, {Kind::Object, "dflt"},
        {Kind::Null, "dflt"},
    };
    for (const Case &c : cases) {
        const QJsonObject obj = WithValue(c.kind);
        QString x = "before";
        ToString(&obj, "Key", x, "dflt");
        EXPECT_EQ(x, c.expected) << "kind " << int(c.kind);
    }
}

TEST(KRZSerializeReaders, ToStringOfStringable)
{
    // Absent: unchanged; a string: fromString of it; any other value: fromString of "".
    struct Case { Kind kind; float min; float max; };
    // "abc" is no interval and ends as 0 and 0, just like the values that are not strings. Only
    // the absent key keeps 3 and 4.
    const Case cases[] = {
        {Kind::Absent, 3.0f, 4.0f}, {Kind::Text, 0.0f, 0.0f}, {Kind::One, 0.0f, 0.0f},
        {Kind::True, 0.0f, 0.0f},   {Kind::Array, 0.0f, 0.0f}, {Kind::Object, 0.0f, 0.0f},
        {Kind::Null, 0.0f, 0.0f},
    };
    for (const Case &c : cases) {
        const QJsonObject obj = WithValue(c.kind);
        KRZInterval x;
        // Neither bound is 0, so an interval that was kept differs from one that was reset.
        x.Set(3.0f, 4.0f);
        ToString(&obj, "Key", x);
        EXPECT_EQ(x.GetMin(), c.min) << "kind " << int(c.kind);
        EXPECT_EQ(x.GetMax(), c.max) << "kind " << int(c.kind);
    }

    // The text form is minimum, semicolon, maximum, and exponents are allowed: "-1.5;2e+06" gives
    // -1.5 and 2000000.
    const QJsonObject obj{{"Key", "-1.5;2e+06"}};
    KRZInterval x;
    To(&obj, "Key", x);
    EXPECT_EQ(x.GetMin(), -1.5f);
    EXPECT_EQ(x.GetMax(), 2e6f);
}

TEST(KRZSerializeReaders, ToObject)
{
    // Only a JSON object restores; the caller's object stays as it was.
    struct Case { Kind kind; int value; int restores; };
    // The object stored by WithValue is {"a": 1}. It has no "Value", so the one Restore call sets
    // x.value to its default -1; in the other cases x keeps its 9.
    const Case cases[] = {
        {Kind::Absent, 9, 0}, {Kind::Text, 9, 0},  {Kind::Array, 9, 0},
        {Kind::One, 9, 0},    {Kind::Object, -1, 1}, {Kind::Null, 9, 0},
    };
    for (const Case &c : cases) {
        const QJsonObject obj = WithValue(c.kind);
        // QJsonObject shares its data until one copy is written to, so this copy keeps the old
        // content whatever happens to obj.
        const QJsonObject before = obj;
        Nested x;
        x.value = 9;
        ToObject(&obj, "Key", x);
        EXPECT_EQ(x.value, c.value) << "kind " << int(c.kind);
        EXPECT_EQ(x.restores, c.restores) << "kind " << int(c.kind);
        // Restore inserts "Scribble" into the object it is given. Equality here means it worked on
        // a copy of the nested object.
        EXPECT_EQ(obj, before);
    }
}

TEST(KRZSerializeReaders, ToDefaultsOfTo)
{
    // To uses 0, 0, false and "" as defaults.
    const QJsonObject obj{{"Text15", "1.5"}, {"True", true}, {"One", 1}};
    float f = 9.0f;
    To(&obj, "Text15", f);
    EXPECT_EQ(f, 0.0f);
    // Set again because the check before left f at 0, which is also the next expected result.
    f = 9.0f;
    To(&obj, "True", f);
    EXPECT_EQ(f, 0.0f);
    bool b = true;
    To(&obj, "One", b);
    EXPECT_FALSE(b);
    int i = 9;
    To(&obj, "Missing", i);
    EXPECT_EQ(i, 0);
    QString s = "x";
    To(&obj, "One", s);
    EXPECT_EQ(s, QString());
    // Keys are compared with case.
    i = 9;
    // "One" holds 1, so a lookup that ignored case would give 1 instead of 0.
    To(&obj, "one", i);
    EXPECT_EQ(i, 0);
}

TEST(KRZSerializeLists, ToQListString)
{
    struct Case { const char *name; QJsonObject obj; QList<QString> expected; };
    // Reading stops at the first missing index: with 0 and 2 present, key 1 is not found and "c"
    // is never reached. An element of the wrong type does not stop it: the 5 becomes "" and "b"
    // still follows.
    const Case cases[] = {
        {"empty object", QJsonObject{}, {}},
        {"three elements",
         QJsonObject{{"L_internalarray_0", "a"}, {"L_internalarray_1", "b"}, {"L_internalarray_2", "c"}},
         {"a", "b", "c"}},
        {"gap at 1 ends the list", QJsonObject{{"L_internalarray_0", "a"}, {"L_internalarray_2", "c"}}, {"a"}},
        {"no element 0", QJsonObject{{"L_internalarray_1", "b"}}, {}},
        {"number element reads as empty text",
         QJsonObject{{"L_internalarray_0", 5}, {"L_internalarray_1", "b"}}, {"", "b"}},
        {"the key itself is no element", QJsonObject{{"L", "x"}}, {}},
        {"other case is another key", QJsonObject{{"l_internalarray_0", "x"}}, {}},
        {"index without leading zeros",
         QJsonObject{{"L_internalarray_0", "a"}, {"L_internalarray_01", "z"}}, {"a"}},
    };
    for (const Case &c : cases) {
        // The old entry must be gone afterwards, even when no element is found.
        QList<QString> l{"stale"};
        ToQListString(&c.obj, "L", l);
        EXPECT_EQ(l, c.expected) << c.name;
    }
}

TEST(KRZSerializeLists, StringListRoundTrip)
{
    // Twelve elements reach two-digit indexes. QJsonObject sorts its keys as text, which puts
    // index 10 before index 2, so a reader that walked the object in key order would mix up the
    // list.
    QList<QString> twelve;
    for (int i = 0; i < 12; i++) {
        twelve.append(QString("e%1").arg(i));
    }
    QJsonObject obj{{"Other", 1}};
    FromQListString(&obj, "L", twelve);
    EXPECT_TRUE(obj.contains("L_internalarray_10"));
    EXPECT_TRUE(obj.contains("L_internalarray_11"));
    EXPECT_FALSE(obj.contains("L"));
    // Twelve elements plus "Other".
    EXPECT_EQ(obj.size(), 13);
    QList<QString> back;
    ToQListString(&obj, "L", back);
    EXPECT_EQ(back, twelve);

    // An empty list writes nothing.
    QJsonObject none;
    FromQListString(&none, "L", {});
    EXPECT_TRUE(none.isEmpty());
    // back still holds the twelve texts from above, so this also checks that reading an empty list
    // clears the target.
    ToQListString(&none, "L", back);
    EXPECT_TRUE(back.isEmpty());
}

TEST(KRZSerializeLists, ShorterListLeavesOldTail)
{
    QJsonObject obj;
    FromQListString(&obj, "L", {"a", "b", "c", "d", "e"});
    // Writing replaces indexes 0 to 2 and leaves 3 and 4 alone. The reader finds no gap and
    // returns five elements, so a shorter list needs an object without the old keys.
    FromQListString(&obj, "L", {"x", "y", "z"});
    QList<QString> back;
    ToQListString(&obj, "L", back);
    EXPECT_EQ(back, (QList<QString>{"x", "y", "z", "d", "e"}));
}

TEST(KRZSerializeLists, FromQListFloatText)
{
    // The text must not follow the default locale.
    const QLocale saved;
    // German uses a decimal comma, so text made with the default locale would read "0,725".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QJsonObject obj;
    FromQListFloat(&obj, "F", {0.725f, 0.001f, 1e-05f, 2.0f, -1234567.0f, 0.1f, 100000.0f});
    // Restored before the checks: a failing ASSERT_TRUE returns from the test at once and would
    // leave the German locale set for the tests after it.
    QLocale::setDefault(saved);

    // The texts carry six significant digits, so -1234567 is rounded to -1.23457e+06. Exponents
    // appear below 0.0001 and from a million up, which leaves 0.001 and 100000 plain.
    const QStringList expected = {"0.725", "0.001", "1e-05", "2", "-1.23457e+06", "0.1", "100000"};
    for (int i = 0; i < expected.size(); i++) {
        const QJsonValue v = obj.value(QString("F_internalarray_%1").arg(i));
        ASSERT_TRUE(v.isString()) << i;
        EXPECT_EQ(v.toString(), expected.at(i)) << i;
    }
    EXPECT_EQ(obj.size(), expected.size());
}

TEST(KRZSerializeLists, ToQListFloat)
{
    struct Case { const char *name; QJsonValue element; float expected; };
    // Text that is not wholly a number reads as 0: "1,5" gives 0, not 1. A JSON number gives 0
    // too, since elements have to be strings.
    const Case cases[] = {
        {"plain", "0.725", 0.725f},
        {"exponent", "1e-05", 1e-05f},
        {"negative", "-1.23457e+06", -1234570.0f},
        {"comma is no decimal point", "1,5", 0.0f},
        {"not a number", "abc", 0.0f},
        {"empty", "", 0.0f},
        {"number instead of text", 3.0, 0.0f},
        {"beyond float range", "1e40", std::numeric_limits<float>::infinity()},
    };
    for (const Case &c : cases) {
        // The second element must still arrive as 2, which shows that a bad element keeps its
        // place as 0 and does not end the list.
        const QJsonObject obj{{"F_internalarray_0", c.element}, {"F_internalarray_1", "2"}};
        // Three old entries against two stored ones: a reader that overwrote in place would leave
        // a third.
        QList<float> l{9.0f, 9.0f, 9.0f};
        ToQListFloat(&obj, "F", l);
        // ASSERT, because the at() calls below need both entries to exist.
        ASSERT_EQ(l.size(), 2) << c.name;
        EXPECT_EQ(l.at(0), c.expected) << c.name;
        EXPECT_EQ(l.at(1), 2.0f) << c.name;
    }
}

TEST(KRZSerializeWriters, ValuesAndTypes)
{
    // The four keys start with a value of another type, so each writer has to replace the type
    // along with the value. Only "R" is new, which makes six members in the end.
    QJsonObject obj{{"Other", "untouched"}, {"B", "old"}, {"I", "old"}, {"F", "old"}, {"S", 1}};
    KRZInterval range;
    // The first bound is larger than the second; the text keeps them in the order given, "1;0.5".
    range.Set(1.0f, 0.5f);
    FromBool(&obj, "B", true);
    FromInt(&obj, "I", -42);
    FromFloat(&obj, "F", 0.1f);
    FromString(&obj, "S", QString("text"));
    FromString(&obj, "R", range);

    EXPECT_EQ(obj.value("Other"), QJsonValue("untouched"));
    EXPECT_EQ(obj.value("B"), QJsonValue(true));
    EXPECT_EQ(obj.value("I"), QJsonValue(-42));
    ASSERT_TRUE(obj.value("F").isDouble());
    // 0.1f widened to double. The number is stored with the float's exact value and is not rounded
    // to 0.1.
    EXPECT_EQ(obj.value("F").toDouble(), 0.10000000149011612);
    EXPECT_EQ(obj.value("S"), QJsonValue("text"));
    EXPECT_EQ(obj.value("R"), QJsonValue("1;0.5"));
    EXPECT_EQ(obj.size(), 6);
}

TEST(KRZSerializeWriters, FromDispatchesByType)
{
    KRZInterval range;
    range.Set(-2.0f, 3.5f);
    QJsonObject obj;
    From(&obj, "I", 7);
    From(&obj, "F", 0.5f);
    From(&obj, "B", true);
    From(&obj, "S", QString("s"));
    // A float inside a list is stored as text under a numbered key, while the single float "F"
    // above is stored as a JSON number.
    From(&obj, "L", QList<float>{1.5f});
    From(&obj, "R", range);
    EXPECT_TRUE(obj.value("I").isDouble());
    EXPECT_TRUE(obj.value("F").isDouble());
    EXPECT_TRUE(obj.value("B").isBool());
    EXPECT_TRUE(obj.value("S").isString());
    EXPECT_EQ(obj.value("L_internalarray_0"), QJsonValue("1.5"));
    EXPECT_EQ(obj.value("R"), QJsonValue("-2;3.5"));
}

TEST(KRZSerializeWriters, NestedObject)
{
    Nested n;
    n.value = 5;
    QJsonObject obj{{"Other", 1}};
    FromObject(&obj, "N", n);
    ASSERT_TRUE(obj.value("N").isObject());
    // Comparing the whole object shows that Save was given an empty one: "Other" from the outer
    // object is not in it.
    EXPECT_EQ(obj.value("N").toObject(), (QJsonObject{{"Value", 5}}));
    EXPECT_EQ(obj.value("Other"), QJsonValue(1));
}

// What a scene file goes through: save, write as JSON text, parse, restore.
TEST(KRZSerializeRoundTrip, ThroughDocumentText)
{
    // Values that are easily damaged on the way through text: a very small one, one near the float
    // maximum, 16777217, which no float can hold and which becomes 16777216, and a third, which
    // needs all the digits of a float.
    const float values[] = {0.1f, 1e-05f, 3.4e38f, -0.0f, 16777217.0f, 1.0f / 3.0f};
    KRZInterval range;
    range.Set(0.1f, 1e6f);
    Nested n;
    n.value = -3;

    QJsonObject obj;
    for (int i = 0; i < 6; i++) {
        FromFloat(&obj, QString("F%1").arg(i), values[i]);
    }
    FromInt(&obj, "I", std::numeric_limits<int>::min());
    FromBool(&obj, "B", false);
    // The bytes are UTF-8 for a letter outside ASCII, and the quotes have to be escaped in JSON
    // text. The semicolon separates bounds only in an interval and is plain text here.
    FromString(&obj, "S", QString::fromUtf8("\xc3\xa4;\"x\""));
    FromString(&obj, "R", range);
    FromQListFloat(&obj, "L", {0.725f, 2.0f});
    FromObject(&obj, "N", n);

    // If parsing failed, object() would be empty and the readers would return their defaults. The
    // defaults below therefore differ from the saved values, such as 9 for the floats and true for
    // the bool.
    const QJsonObject back = QJsonDocument::fromJson(QJsonDocument(obj).toJson()).object();
    for (int i = 0; i < 6; i++) {
        float f = 9.0f;
        ToFloat(&back, QString("F%1").arg(i), f, 9.0f);
        EXPECT_EQ(f, values[i]) << i;
    }
    int iv = 0;
    ToInt(&back, "I", iv, 0);
    EXPECT_EQ(iv, std::numeric_limits<int>::min());
    bool bv = true;
    ToBool(&back, "B", bv, true);
    EXPECT_FALSE(bv);
    QString sv;
    ToString(&back, "S", sv, QString());
    EXPECT_EQ(sv, QString::fromUtf8("\xc3\xa4;\"x\""));
    KRZInterval r;
    ToString(&back, "R", r);
    EXPECT_EQ(r.GetMin(), 0.1f);
    EXPECT_EQ(r.GetMax(), 1e6f);
    QList<float> l;
    ToQListFloat(&back, "L", l);
    // Both numbers fit in the six digits that list texts carry, so they return exactly. -1234567
    // would come back as -1234570.
    EXPECT_EQ(l, (QList<float>{0.725f, 2.0f}));
    Nested m;
    ToObject(&back, "N", m);
    EXPECT_EQ(m.value, -3);
}
