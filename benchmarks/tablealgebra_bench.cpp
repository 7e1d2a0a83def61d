#include "io/table/matrixtable.h"

#include <benchmark/benchmark.h>

#include <omp.h>

#include <memory>

namespace
{

constexpr int Rows = 100000;
constexpr int Cols = 10;

// About a million cells of one column type: 1 integer, 3 real, 5 text.
std::unique_ptr<MatrixTable> TableOfType(int type)
{
    auto t = std::make_unique<MatrixTable>();
    t->SetSize(Rows, Cols);
    for (int r = 0; r < Rows; r++) {
        for (int c = 0; c < Cols; c++) {
            if (type == 3) {
                t->SetValue(r, c, r * 0.25 + c);
            } else {
                t->SetValue(r, c, r + c);
            }
        }
    }
    for (int c = 0; c < Cols; c++) {
        t->SetColumnType(c, type);
    }
    return t;
}

// Cells per second of one operator over about a million cells. Arguments: the
// column type and the thread count (0: all cores).
template <typename Run>
void RunOperator(benchmark::State &state, Run run)
{
    const std::unique_ptr<MatrixTable> t = TableOfType(int(state.range(0)));
    const int saved = omp_get_max_threads();
    omp_set_num_threads(state.range(1) > 0 ? int(state.range(1)) : omp_get_num_procs());
    for (auto _ : state) {
        run(*t);
    }
    omp_set_num_threads(saved);
    state.SetItemsProcessed(state.iterations() * int64_t(Rows) * Cols);
    state.SetLabel(state.range(0) == 1 ? "integer" : state.range(0) == 3 ? "real" : "text");
}

// A new table each time: the copy and its release, which are serial, count.
void BM_TableAdd(benchmark::State &state)
{
    RunOperator(state, [](MatrixTable &t) {
        std::unique_ptr<MatrixTable> sum(t.AS_OpAdd(5));
        benchmark::DoNotOptimize(sum.get());
    });
}

// In place; times 1 keeps the cells as they are from one run to the next.
void BM_TableMulAssign(benchmark::State &state)
{
    RunOperator(state, [](MatrixTable &t) { benchmark::DoNotOptimize(t.AS_OpMulAssign(1)); });
}

BENCHMARK(BM_TableAdd)
    ->ArgNames({"type", "threads"})
    ->ArgsProduct({{1, 3, 5}, {1, 4, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_TableMulAssign)
    ->ArgNames({"type", "threads"})
    ->ArgsProduct({{1, 3, 5}, {1, 4, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
