// Runs with kernels of the test's own: erosion that only passes the state through leaves
// the flow as it is, and the failure passes' accumulation reaches SLOPEFAILURE from the last pass.

#include "model/flowrun.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

namespace {

using krztest::Catchment;
using krztest::FlowResult;
using krztest::FlowSetUp;
using krztest::KernelCopy;

using ModelKernelCopy = krztest::FlowRunTest;

Catchment Slope() { return Catchment(krztest::Grid(6, 8, [](int r, int col) { return float(0.2 * col + 0.1 * r); }, 2.0)); }

FlowSetUp Water()
{
    FlowSetUp s;
    s.water = [](int r, int col) { return r < 3 && col > 4 ? 0.4f : 0.0f; };
    s.n = 0.03f;
    s.end = "0.1"; // 6 steps
    return s;
}

// The statements of a kernel that only passes the state through, from its arguments: the first
// kernel of a pair copies each field X it reads into its written partner XN, the second copies XN
// back into X.
QString PassThroughBody(const QString &arguments, bool first)
{
    QSet<QString> in, out;
    QRegularExpressionMatchIterator it = QRegularExpression("FIELD_(IN|OUT)\\((\\w+)\\)").globalMatch(arguments);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        (m.captured(1) == "IN" ? in : out).insert(m.captured(2));
    }
    QString body = "int c, r;\nif (!cell_of_work_item(T_LOCR, T_LOCC, cols, rows, &c, &r)) {\n    return;\n}\n";
    for (const QString &to : out) {
        const QString from = first ? (to.endsWith('N') ? to.chopped(1) : QString()) : to + "N";
        if (in.contains(from)) {
            body += QString("FIELD_WRITE(%1, c, r, FIELD_READ(%2, c, r));\n").arg(to, from);
        }
    }
    return body;
}

TEST_F(ModelKernelCopy, ErosionThatPassesTheStateThroughLeavesTheFlowAsItIs)
{
    Catchment plain = Slope();
    FlowSetUp s = Water();
    s.extra = {{"Include Hydrology", "1"}};
    const FlowResult without = Run(plain, s);

    KernelCopy kernels;
    for (const bool first : {true, false}) {
        const QString kernel = first ? "sediment" : "sediment2";
        ASSERT_TRUE(kernels.ReplaceBody("model_sediment.cl", kernel,
                                        PassThroughBody(kernels.Arguments("model_sediment.cl", kernel), first)));
    }
    Catchment eroding = Slope();
    s.extra.append(qMakePair(QString("Include Erosion"), QString("1")));
    s.before = [&](KRZModel &m) { m.m_KernelDir = kernels.Dir(); };
    const FlowResult with = Run(eroding, s);

    EXPECT_TRUE(without.finished && with.finished);
    EXPECT_FALSE(without.error || with.error);
    ASSERT_EQ(without.steps.size(), 6u);
    ASSERT_EQ(with.steps.size(), 6u);
    for (size_t k = 0; k < 6; k++) {
        EXPECT_EQ(with.steps[k].hf, without.steps[k].hf) << "step " << k;
        EXPECT_EQ(with.steps[k].vx, without.steps[k].vx) << "step " << k;
    }
    EXPECT_NE(with.steps.back().hf, with.steps.front().hf) << "the water moves";
}

TEST_F(ModelKernelCopy, SlopeFailureHoldsWhatTheStepsLastFailurePassAccumulated)
{
    struct Case
    {
        const char *what;
        const char *value; // T_SFHCUMN of a pass
        float expected;
    };
    // Passes stop when the failed volume grows by less than 0.1 cell, or after pass 24.
    const Case cases[] = {
        {"grows by 1 each pass: all 25 passes", "(first_pass != 0 ? 0.0f : FIELD_READ(T_SFHCUM, c, r)) + 1.0f", 25.0f},
        {"falls in pass 1: two passes", "first_pass != 0 ? 2.0f : 1.0f", 1.0f},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        KernelCopy kernels;
        ASSERT_TRUE(kernels.ReplaceBody("model_slopestability.cl", "SlopeFailure2",
                                        QString("int c, r;\n"
                                                "if (!cell_of_work_item(T_LOCR, T_LOCC, cols, rows, &c, &r)) {\n"
                                                "    return;\n"
                                                "}\n"
                                                "FIELD_WRITE(T_SFHCUMN, c, r, %1);")
                                            .arg(k.value)));
        Catchment c = Slope();
        FlowSetUp s = Water();
        s.end = "0.05"; // 3 steps
        s.extra = {{"Include Hydrology", "1"}, {"Include Slope Stability", "1"}, {"Include Slope Failure", "1"}};
        s.before = [&](KRZModel &m) { m.m_KernelDir = kernels.Dir(); };
        std::vector<float> failures;
        const FlowResult r = Run(c, s, [&](KRZModel &m) {
            const cTMap &dem = *m.DEM;
            for (size_t i = 0; i < dem.data.nr_cells(); i++) {
                if (!dem.data.is_mv(i)) {
                    failures.push_back(m.SLOPEFAILURE->data.cell(i));
                }
            }
        });
        EXPECT_TRUE(r.finished);
        EXPECT_FALSE(r.error);
        ASSERT_EQ(r.steps.size(), 3u);
        ASSERT_EQ(failures.size(), 3u * 48u);
        for (float f : failures) {
            ASSERT_EQ(f, k.expected);
        }
    }
}

} // namespace
