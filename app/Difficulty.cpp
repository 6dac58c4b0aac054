/*
 * Plays each cell of level, profile and rate over a row of seeds in parallel worker processes and
 * turns the outcomes into a CSV file, a chart and a printed table. RunDifficulty first lays out
 * the whole table and a list of tasks that refer to it by index, then keeps up to `jobs` workers
 * busy: Spawn starts one, poll waits for output, Count adds a finished run to its cell. Counting
 * is plain summing, so the order in which workers finish does not change the table.
 */
#include "app/Difficulty.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "app/Startup.h"
#include "app/Workers.h"
#include "engine/assets/BuildList.h"
#include "game/bot/Person.h"

namespace deflect {

namespace fs = std::filesystem;

namespace {

// One run of the table: a cell and a seed.
struct Task {
  // An index and not a pointer, because the table still grows while the tasks are made.
  size_t cell = 0;
  uint64_t seed = 1;
};

// A worker playing one task.
struct TaskWorker {
  Worker worker;
  size_t task = 0;
};

// Starts a worker on task `index`; false when the system refuses a process or a pipe.
bool Spawn(const AppOptions& options, const DifficultyTable& table, const std::vector<Task>& tasks, size_t index,
           TaskWorker& worker) {
  const DifficultyCell& cell = table[tasks[index].cell];
  AppOptions o = BotRunOptions(options, cell.profile, cell.hz, tasks[index].seed);
  o.scene = std::to_string(cell.level);
  o.assetsDir = options.assetsDir;
  o.width = options.width;
  o.height = options.height;
  worker.task = index;
  return StartWorker(o, worker.worker);
}

// Adds a finished run's line to its cell.
void Count(DifficultyCell& cell, const std::string& line) {
  ++cell.runs;
  nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("state")) {
    ++cell.broken;
    return;
  }
  if (j["state"] == "won") {
    ++cell.wins;
    cell.hpWhenWon += j.value("hp", 0);
  } else {
    cell.framesWhenLost += j.value("level_frames", 0L);
  }
}

std::string Clock(double seconds) {
  // Rounds to the nearest second before splitting, so 59.6 s becomes 1:00 and not 0:60.
  const long s = static_cast<long>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  return text;
}

void Progress(std::ostream& err, size_t done, size_t total, double elapsed) {
  constexpr int kWidth = 40;
  const int filled = static_cast<int>(kWidth * done / std::max<size_t>(total, 1));
  // Assumes the remaining runs take as long as those done: with 30 of 120 done in 20 s, 20 * 90 /
  // 30 gives 1:00 left, and 10 of the 40 marks are filled. Before the first run has ended there is
  // no rate to go by.
  const double left = done ? elapsed * static_cast<double>(total - done) / static_cast<double>(done) : 0;
  err << "\rdifficulty: [" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] " << done << "/"
      << total << " runs, " << (done ? Clock(left) + " left " : std::string("      ")) << std::flush;
}

// The table for people: one row a level, a column a profile and rate, win rates in per cent.
void PrintTable(const DifficultyTable& table, std::ostream& out) {
  std::map<int, std::vector<const DifficultyCell*>> byLevel;
  // Cells keep the table's order within a level. The header below is taken from the first level
  // and fits the others because RunDifficulty gives every level the same profiles and rates; the
  // table must not be empty.
  for (const DifficultyCell& c : table) byLevel[c.level].push_back(&c);
  out << "level";
  for (const DifficultyCell* c : byLevel.begin()->second) out << "  " << c->profile << "@" << c->hz;
  out << "\n";
  for (const auto& [level, cells] : byLevel) {
    char head[16];
    std::snprintf(head, sizeof head, "%5d", level);
    out << head;
    for (const DifficultyCell* c : cells) {
      const std::string name = c->profile + "@" + std::to_string(c->hz);
      char rate[16];
      std::snprintf(rate, sizeof rate, "%*.0f%%", static_cast<int>(name.size()) + 1, 100 * c->winRate());
      out << " " << rate;
    }
    out << "\n";
  }
}

}  // namespace

std::string DifficultyCsv(const DifficultyTable& table) {
  std::string csv = "level,profile,hz,runs,wins,win_rate,mean_hp_won,mean_frames_lost,broken_runs\n";
  for (const DifficultyCell& c : table) {
    const int lost = c.runs - c.wins;
    char row[160];
    // A mean over no runs is written as 0 to avoid a division by zero. With 8 runs, 3 of them won
    // with 7 hit points in all, the row has 0.375 and 2.33.
    std::snprintf(row, sizeof row, "%d,%s,%d,%d,%d,%.3f,%.2f,%.0f,%d\n", c.level, c.profile.c_str(), c.hz, c.runs,
                  c.wins, c.winRate(), c.wins ? static_cast<double>(c.hpWhenWon) / c.wins : 0.0,
                  lost ? static_cast<double>(c.framesWhenLost) / lost : 0.0, c.broken);
    csv += row;
  }
  return csv;
}

int RunDifficulty(const AppOptions& options, std::ostream& out, std::ostream& err) {
  const std::string assets = FindAssetsDir(options);
  if (assets.empty()) {
    err << "deflect: --difficulty: no build.json found; name the assets folder with --assets\n";
    return kExitUsage;
  }
  engine::BuildList build;
  std::string error;
  if (!engine::ReadBuildList((fs::path(assets) / "build.json").string(), build, &error)) {
    err << "deflect: " << error << "\n";
    return kExitFailure;
  }
  // Scene 0 is not a level: a list of 10 scenes has levels 1 to 9, and an empty list gives -1,
  // which the check below refuses.
  const int levels = static_cast<int>(build.scenes.size()) - 1;
  const int first = options.levels ? options.levels->first : 1;
  const int last = options.levels ? options.levels->second : levels;
  if (levels < 1 || last > levels) {
    err << "deflect: --difficulty: the build has level scenes 1 to " << levels << ", not " << first << " to " << last
        << "\n";
    return kExitUsage;
  }
  std::error_code ec;
  fs::create_directories(options.outDir, ec);
  // This test decides, not ec, and it comes before the long part so that a bad folder does not
  // cost the runs.
  if (!fs::is_directory(options.outDir, ec)) {
    err << "deflect: --out: cannot make the folder " << options.outDir << "\n";
    return kExitFailure;
  }

  DifficultyTable table;
  std::vector<Task> tasks;
  for (int level = first; level <= last; ++level)
    for (const Dravent::Person& profile : Dravent::Profiles())
      for (int hz : kDifficultyRates) {
        table.push_back({level, profile.name, hz});
        // The cell just added is the last one. With 10 seeds a cell, task 25 is cell 2, the first
        // profile of the first level at 120 Hz, with seed 6.
        for (int seed = 1; seed <= options.runs; ++seed) tasks.push_back({table.size() - 1, static_cast<uint64_t>(seed)});
      }
  AppOptions base = options;
  base.assetsDir = assets;
  const size_t jobs = options.jobs > 0 ? static_cast<size_t>(options.jobs)
                                       : static_cast<size_t>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
  const bool bar = ::isatty(STDERR_FILENO);
  err << "deflect: --difficulty: levels " << first << " to " << last << ", " << Dravent::ProfileNames() << " at 30, 60 and "
      << "120 Hz, " << options.runs << " seeds a cell: " << tasks.size() << " runs on " << jobs << " workers\n";

  const auto from = std::chrono::steady_clock::now();
  std::vector<TaskWorker> workers;
  size_t next = 0, done = 0;
  double cpu = 0;
  while (done < tasks.size()) {
    while (workers.size() < jobs && next < tasks.size()) {
      TaskWorker w;
      if (!Spawn(base, table, tasks, next, w)) {
        // With no worker running, none will end and free a process, so waiting would not help.
        if (workers.empty()) {
          err << "\ndeflect: --difficulty: cannot start a worker process: " << std::strerror(errno) << "\n";
          return kExitFailure;
        }
        break;  // the system is short of processes: go on with those running
      }
      workers.push_back(std::move(w));
      ++next;
    }
    // Built anew each round so that fds[i] belongs to workers[i].
    std::vector<pollfd> fds;
    for (const TaskWorker& w : workers) fds.push_back({w.worker.fd, POLLIN, 0});
    // After a signal revents are still 0, so the pass below does nothing and the loop polls again.
    if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) {
      err << "\ndeflect: --difficulty: " << std::strerror(errno) << "\n";
      return kExitFailure;
    }
    // Backwards, because erase moves the later workers down: dropping index 2 of four puts index 3
    // in its place, and that one has been handled already.
    for (size_t i = fds.size(); i-- > 0;) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      TaskWorker& w = workers[i];
      if (!ReadWorker(w.worker)) continue;
      cpu += FinishWorker(w.worker);
      // Must come before erase, since w refers to the element erased.
      Count(table[tasks[w.task].cell], WorkerLine(w.worker));
      workers.erase(workers.begin() + static_cast<long>(i));
      ++done;
      if (bar) Progress(err, done, tasks.size(), std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count());
    }
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
  if (bar) err << "\n";
  err << "deflect: --difficulty: " << tasks.size() << " runs in " << Clock(wall) << " wall, " << Clock(cpu)
      << " of CPU time\n";
  int broken = 0;
  for (const DifficultyCell& c : table) broken += c.broken;
  if (broken) err << "deflect: --difficulty: " << broken << " runs gave no summary line (counted as not won)\n";

  const fs::path csv = fs::path(options.outDir) / "difficulty.csv";
  {
    std::ofstream file(csv);
    file << DifficultyCsv(table);
    if (!file) {
      err << "deflect: --difficulty: cannot write " << csv.string() << "\n";
      return kExitFailure;
    }
  }
  const fs::path png = fs::path(options.outDir) / "difficulty.png";
  if (!WriteDifficultyChart(table, png.string(), &error)) {
    err << "deflect: --difficulty: " << error << "\n";
    return kExitFailure;
  }
  PrintTable(table, out);
  out << "deflect: wrote " << csv.string() << " and " << png.string() << "\n";
  // Broken runs fail the command even though both files were written.
  return broken ? kExitFailure : kExitOk;
}

}  // namespace deflect
