/*
 * Binds a table to a real CSV file in a temporary folder and follows its content through two
 * assigning operators and one that fails. Each successful call reads the file, changes that
 * content, writes it back and returns it as a new table, while the bound table stays empty.
 */
#include "io/iomanager.h"

#include "common/error/krzerror.h"
#include "io/table/matrixtable.h"
#include "support/messagelog.h"
#include "support/tablerows.h"
#include "support/thrown.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Assigning operators on a table made by SaveThisTable work on the file's
// content and write the result back to the file.
TEST(TableFileBinding, AssigningOperatorsWriteBackToTheFile)
{
    krztest::EnsureLog();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("t.csv");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a,b\n");
    }
    // The directory is global state, so the test resets it at the end.
    SetASDirs(dir.path() + "/");

    testing::internal::CaptureStdout();
    std::unique_ptr<MatrixTable> bound(AS_SaveThisTableToFile("t.csv"));
    testing::internal::GetCapturedStdout();

    testing::internal::CaptureStdout();
    std::unique_ptr<MatrixTable> result(bound->AS_OpAddAssign(QString("x")));
    // Comparing the whole output also shows that the file was written only once.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "write table t.csv\n");
    EXPECT_EQ(ReadAll(path), "ax,bx\n");
    EXPECT_EQ(krztest::RowsOf(*result), (krztest::Rows{{"ax", "bx"}}));
    EXPECT_EQ(bound->GetNumberOfRows(), 0);
    EXPECT_TRUE(bound->AS_writeonassign);

    // A second assignment starts from the file again.
    std::unique_ptr<MatrixTable> again(bound->AS_OpAddAssign(QString("y")));
    EXPECT_EQ(ReadAll(path), "axy,bxy\n");

    // A 2 x 2 table does not fit the file's one row of two cells, so the call must fail before
    // writing.
    MatrixTable other;
    other.SetSize(2, 2);
    testing::internal::CaptureStdout();
    EXPECT_EQ(krztest::ThrownCode([&] { bound->AS_OpAddAssign(&other); }), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(ReadAll(path), "axy,bxy\n");
    // Reads away the messages of the failed call, so they do not reach a later test.
    GetMessagesS();
    GetMessagesSTD();

    SetASDirs(QString());
}

} // namespace
