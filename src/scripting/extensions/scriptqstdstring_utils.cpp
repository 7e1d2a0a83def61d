/*
 * Converts between numbers and text for the script string type, independent of the process's
 * locale. Formatting turns option letters into printf flags, picks a conversion and hands the
 * assembled format to one shared printf wrapper. Integer parsing runs through one shared digit
 * loop, while floating point goes to strtod_l. The parsers report how many bytes of the UTF-8 form
 * they used, so a caller can go on after the number.
 */
#include "scripting/extensions/scriptqstdstring.h"

#include <QByteArray>

#include <cinttypes>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <vector>

namespace krzstring {

namespace {

// One C locale object for the conversions: never the process-wide setting.
locale_t CLocale()
{
    // Made at the first call and shared by all threads; initialising a local static is
    // thread-safe.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// The order of letters in options doesn't matter: "0l" and "l0" both give "-0", where printf lets
// the minus win and pads with spaces on the right.
std::string Flags(const QString &options)
{
    std::string flags;
    if (options.contains('l')) {
        flags += '-';
    }
    if (options.contains('+')) {
        flags += '+';
    }
    if (options.contains(' ')) {
        flags += ' ';
    }
    if (options.contains('0')) {
        flags += '0';
    }
    return flags;
}

// printf in the C locale on this thread only, sized to the whole text.
template <class... Args> QString Print(const std::string &format, Args... args)
{
    const locale_t previous = uselocale(CLocale());
    // This call only measures. The count leaves out the terminator, hence the extra byte below; a
    // negative count means failure and ends as an empty string.
    const int size = std::snprintf(nullptr, 0, format.c_str(), args...);
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 0) + 1);
    std::snprintf(buffer.data(), buffer.size(), format.c_str(), args...);
    // Without this the thread would keep the C locale for whatever it runs next.
    uselocale(previous);
    return QString::fromLatin1(buffer.data(), size > 0 ? size : 0);
}

// A lower case h wins over H. Hex shows the two's complement of a negative value: -1 with "h"
// gives sixteen f digits.
std::string IntConversion(const QString &options, const char *decimal)
{
    if (options.contains('h')) {
        return PRIx64;
    }
    if (options.contains('H')) {
        return PRIX64;
    }
    return decimal;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Digits of base from pos on; value wraps in 64 bits.
asQWORD ParseDigits(const QByteArray &text, int &pos, asUINT base)
{
    asQWORD value = 0;
    while (pos < text.size()) {
        const int digit = HexDigit(text.at(pos));
        // Also stops at digits that are too large for base: "12ab" gives 12 with pos 2 in base 10,
        // but 4779 with pos 4 in base 16.
        if (digit < 0 || static_cast<asUINT>(digit) >= base) {
            break;
        }
        value = value * base + static_cast<asQWORD>(digit);
        pos++;
    }
    return value;
}

} // namespace

QString formatInt(asINT64 value, const QString &options, asUINT width)
{
    const std::string format = "%" + Flags(options) + "*" + IntConversion(options, PRId64);
    return Print(format, static_cast<int>(width), static_cast<int64_t>(value));
}

QString formatUInt(asQWORD value, const QString &options, asUINT width)
{
    const std::string format = "%" + Flags(options) + "*" + IntConversion(options, PRIu64);
    return Print(format, static_cast<int>(width), static_cast<uint64_t>(value));
}

QString formatFloat(double value, const QString &options, asUINT width, asUINT precision)
{
    const char *conversion = options.contains('e') ? "e" : options.contains('E') ? "E" : "f";
    const std::string format = "%" + Flags(options) + "*.*" + conversion;
    return Print(format, static_cast<int>(width), static_cast<int>(precision), value);
}

asINT64 parseInt(const QString &val, asUINT base, asUINT *byteCount)
{
    if (base != 10 && base != 16) {
        if (byteCount != nullptr) {
            *byteCount = 0;
        }
        return 0;
    }
    const QByteArray text = val.toUtf8();
    int pos = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.at(0) == '-' || text.at(0) == '+')) {
        negative = text.at(0) == '-';
        pos = 1;
    }
    const asQWORD value = ParseDigits(text, pos, base);
    if (byteCount != nullptr) {
        *byteCount = static_cast<asUINT>(pos);
    }
    // Negating while still unsigned avoids signed overflow, so the smallest 64-bit value can be
    // read as well.
    return negative ? static_cast<asINT64>(0 - value) : static_cast<asINT64>(value);
}

// Takes no sign: "-5" gives 0 with a byte count of 0.
asQWORD parseUInt(const QString &val, asUINT base, asUINT *byteCount)
{
    if (base != 10 && base != 16) {
        if (byteCount != nullptr) {
            *byteCount = 0;
        }
        return 0;
    }
    const QByteArray text = val.toUtf8();
    int pos = 0;
    const asQWORD value = ParseDigits(text, pos, base);
    if (byteCount != nullptr) {
        *byteCount = static_cast<asUINT>(pos);
    }
    return value;
}

double parseFloat(const QString &val, asUINT *byteCount)
{
    const QByteArray text = val.toUtf8();
    char *end = nullptr;
    // Leading white space is skipped but counted. "2.5abc" gives 2.5 with 3 bytes; without a
    // number, end stays at the start and the count is 0.
    const double value = strtod_l(text.constData(), &end, CLocale());
    if (byteCount != nullptr) {
        *byteCount = static_cast<asUINT>(end - text.constData());
    }
    return value;
}

// %g keeps six significant digits: 1234567.0 becomes 1.23457e+06.
QString NumberText(double value) { return Print("%g", value); }

QString NumberText(asINT64 value) { return QString::number(static_cast<qlonglong>(value)); }

QString NumberText(asQWORD value) { return QString::number(static_cast<qulonglong>(value)); }

QString NumberText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace krzstring
