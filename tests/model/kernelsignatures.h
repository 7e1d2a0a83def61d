/*
 * Keeps a fixed table with one row per kernel entry point and two lookups over it. Signature finds
 * a row by the entry's name, and Indices turns that row's compact index text into a set of numbers
 * that can be compared one by one.
 */
#pragma once

// The argument counts of the 26 kernel entry points and the image arguments each writes, shared
// by the kernel tests.

#include <QString>
#include <QStringList>

#include <set>
#include <string>

namespace krztest {

struct SignatureRow
{
    const char *entry;
    int count;
    // Zero-based argument indices, as single numbers and inclusive ranges: the last of the 89
    // arguments of sediment is 88. An empty text means that no image argument is written.
    const char *written;
};

inline const SignatureRow kSignatures[] = {
    {"flow", 38, "17-23,27-35"},
    {"flow2", 23, "7-12,21,22"},
    {"InfilOnly", 18, "11-15"},
    {"InfilOnly2", 10, "6,7"},
    {"hydrology", 39, "27-36"},
    {"hydrology2", 20, "6-12"},
    {"sediment", 89, "44-56,58,59,62-72,86-88"},
    {"sediment2", 76, "6-15,18-22,31,32,36-43,57,59"},
    {"GroundWaterFlow", 15, "14"},
    {"GroundWaterFlow2", 9, "7"},
    {"SlopeFailure", 36, "22-33"},
    {"SlopeFailureExtended", 39, "25-36"},
    {"SlopeFailure2", 30, "7-15,26,29"},
    {"SlopeFailureP2", 30, "7-15,26,29"},
    {"SlopeStability", 22, "16,17,19"},
    {"SlopeStabilityExtended", 25, "17-20,22"},
    {"flowsolid", 63, "28-45,49,51,52,56-62"},
    {"flowsolid2", 49, "7-23,43,44,47,48"},
    {"flowsolidparticle", 67, "28-45,49,51,52,57,60-66"},
    {"flowsolidparticle2", 50, "7-23,43,44,47,48"},
    {"_kbitonic_stl_sort", 6, ""},
    {"_storeindices", 6, "2"},
    {"_particledynamics", 22, ""},
    {"_particledynamics2", 14, ""},
    {"_particletomaps", 25, "14-21,23,24"},
    {"_particlefrommaps", 20, ""},
};

inline const SignatureRow &Signature(const std::string &entry)
{
    for (const SignatureRow &row : kSignatures) {
        if (entry == row.entry) {
            return row;
        }
    }
    // The name itself is thrown, a std::string and not a std::exception, so a handler for
    // std::exception does not catch it.
    throw entry;
}

// "3-5,8" as {3, 4, 5, 8}.
inline std::set<int> Indices(const std::string &ranges)
{
    std::set<int> out;
    for (const QString &part : QString::fromStdString(ranges).split(',', Qt::SkipEmptyParts)) {
        const QStringList ends = part.split('-');
        // A part without a dash is both first and last, so 8 adds just 8.
        for (int i = ends.first().toInt(); i <= ends.last().toInt(); ++i) {
            out.insert(i);
        }
    }
    return out;
}

} // namespace krztest
