#pragma once

#include "common/error/krzerror.h"
#include "support/messagelog.h"

#include <gtest/gtest.h>

#include <omp.h>

namespace krztest {

// Runs a test once per thread count (the parameter), the log set up and empty: results must not
// depend on the count. The count before the test is restored after it.
class ThreadCountTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        EnsureLog();
        GetMessages();
        GetMessagesS();
        GetMessagesSTD();
        m_Saved = omp_get_max_threads();
        omp_set_num_threads(GetParam());
    }
    void TearDown() override { omp_set_num_threads(m_Saved); }

private:
    int m_Saved = 1;
};

} // namespace krztest
