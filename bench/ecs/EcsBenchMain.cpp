// bench_ecs: the entity framework against the reference framework (when built with it), row by
// row in one run. Each row is one benchmark that holds a world of each side and, on every
// iteration, times one pass of each, alternating which goes first, on this thread's CPU clock, so
// that both see the same machine state. Per row it reports the time per entity of each side
// ("deflect_ns", "reference_ns") and their ratio (below 1: this framework is quicker); at the end a
// table gives, per row, the median and the range over the repetitions (--benchmark_repetitions).

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EcsBenchRecords.h"

namespace ecsbench {
namespace {

struct Row {
  const char* name;
  const char* deflect;    // case of EcsBench.cpp
  const char* reference;  // case of ReferenceBench.cpp
};

// Where the reference has two ways (a view, which keeps nothing, and a group, which is kept up to
// date like a filter), each is a row of its own, against the same case of this framework.
constexpr Row kRows[] = {
    {"Create", "create", "create"},
    {"CreateWithComponent", "create_with_position", "create_with_position"},
    {"Destroy", "destroy", "destroy"},
    {"DestroyTwoFilters/half_in_each_vs_no_groups", "destroy_half_in_each_filter", "destroy_half_with_velocity"},
    {"DestroyTwoFilters/half_in_each_vs_two_groups", "destroy_half_in_each_filter", "destroy_half_in_each_group"},
    {"DestroyTwoFilters/in_both_vs_no_groups", "destroy_in_both_filters", "destroy_all_types"},
    {"DestroyTwoFilters/in_both_vs_two_groups", "destroy_in_both_filters", "destroy_in_both_groups"},
    {"DestroyPackedFilter/vs_owning_group", "destroy_packed", "destroy_owning_group"},
    {"AddComponent", "add", "add"},
    {"RemoveComponent", "remove", "remove"},
    {"AddComponentTwoFilters/vs_two_groups", "add_two_filters", "add_two_groups"},
    {"RemoveComponentTwoFilters/vs_two_groups", "remove_two_filters", "remove_two_groups"},
    {"AddComponentPackedFilter/vs_owning_group", "add_packed", "add_owning_group"},
    {"RemoveComponentPackedFilter/vs_owning_group", "remove_packed", "remove_owning_group"},
    {"IterateOneType", "iterate_one_type", "view_one"},
    {"IterateOneType/range_for_lookups", "iterate_one_type_lookups", "view_one_lookups"},
    {"IterateOneTypePool", "iterate_one_type_pool", "view_one"},
    {"IterateAExcX/filter_vs_view", "iterate_one_excluded", "view_one_excluded"},
    {"IterateAExcX/packed_vs_group", "iterate_one_excluded_packed", "group_one_excluded"},
    {"IterateABExcX/filter_vs_view", "iterate_two_excluded", "view_two_excluded"},
    {"IterateABExcX/packed_vs_group", "iterate_two_excluded_packed", "group_two_excluded"},
    {"IterateABCExcX/filter_vs_view", "iterate_three_excluded", "view_three_excluded"},
    {"IterateABCExcX/packed_vs_group", "iterate_three_excluded_packed", "group_three_excluded"},
};

double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double TimedRun(Case& c) {
  c.Prepare();
  const double start = ThreadSeconds();
  c.Run();
  return ThreadSeconds() - start;
}

void RunRow(benchmark::State& state, const Row& row) {
  const auto deflect = MakeDeflectCase(row.deflect);
  const auto reference = MakeReferenceCase(row.reference);
  double deflectSeconds = 0.0;
  double referenceSeconds = 0.0;
  bool referenceFirst = false;
  for (auto _ : state) {
    double r = 0.0;
    if (reference && referenceFirst) r = TimedRun(*reference);
    const double d = TimedRun(*deflect);
    if (reference && !referenceFirst) r = TimedRun(*reference);
    referenceFirst = !referenceFirst;
    state.SetIterationTime(d + r);
    deflectSeconds += d;
    referenceSeconds += r;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["deflect_ns"] = 1e9 * deflectSeconds / runs / deflect->count;
  if (reference) {
    state.counters["reference_ns"] = 1e9 * referenceSeconds / runs / reference->count;
    state.counters["ratio"] = (deflectSeconds / deflect->count) / (referenceSeconds / reference->count);
  }
}

// The console output, and a closing table of every row's repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      Samples& samples = rows_[run.run_name.function_name];
      for (const char* counter : {"deflect_ns", "reference_ns", "ratio"}) {
        const auto found = run.counters.find(counter);
        if (found != run.counters.end()) samples[counter].push_back(found->second.value);
      }
      if (std::find(order_.begin(), order_.end(), run.run_name.function_name) == order_.end())
        order_.push_back(run.run_name.function_name);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    const char* version = ReferenceVersion();
    std::printf("\nPer entity, median [min-max] over %s; reference: %s\n", "the repetitions",
                version ? version : "not built in");
    std::printf("%-48s %-24s %-24s %s\n", "row", "deflect ns", "reference ns", "ratio");
    for (const std::string& name : order_) {
      Samples& samples = rows_[name];
      std::printf("%-48s %-24s %-24s %s\n", name.c_str(), Range(samples["deflect_ns"], 2).c_str(),
                  Range(samples["reference_ns"], 2).c_str(), Range(samples["ratio"], 3).c_str());
    }
  }

 private:
  using Samples = std::map<std::string, std::vector<double>>;

  static std::string Range(std::vector<double> values, int digits) {
    if (values.empty()) return "-";
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f [%.*f-%.*f]", digits, median, digits, values.front(), digits,
                  values.back());
    return text;
  }

  std::map<std::string, Samples> rows_;
  std::vector<std::string> order_;
};

}  // namespace
}  // namespace ecsbench

int main(int argc, char** argv) {
  using namespace ecsbench;
  for (const Row& row : kRows) {
    benchmark::RegisterBenchmark(row.name, [&row](benchmark::State& state) { RunRow(state, row); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
