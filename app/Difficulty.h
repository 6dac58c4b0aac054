#pragma once
// The difficulty table: how often people of each profile win each level, at the display rates of
// slow, common and fast screens.
//
// Every cell (level, profile, rate) is played over seeds 1 to N, one headless run each, as
// `deflect --bot P --scene K --display-hz H --seed S` would play it: the way into a level changes
// nothing of its run, so opening it directly stands for all. The game keeps global state, so the
// runs go to worker processes forked from a parent that has loaded nothing; each writes its summary
// line back through a pipe. The table and its chart are the same for the same levels and N
// whatever the number of workers.
#include <iosfwd>
#include <string>
#include <vector>

#include "app/Options.h"

namespace deflect {

// The display rates of the table.
inline constexpr int kDifficultyRates[] = {30, 60, 120};

// One cell of the table.
struct DifficultyCell {
  int level = 0;
  std::string profile;
  int hz = 0;
  int runs = 0;
  int wins = 0;
  int broken = 0;         // runs that gave no summary line (a crash); counted in runs, never won
  long hpWhenWon = 0;     // the runner's hit points summed over the won runs
  long framesWhenLost = 0;  // the level's frames at the end, summed over the lost runs

  double winRate() const { return runs ? static_cast<double>(wins) / runs : 0.0; }
};

// The table's cells, level by level, then profile (expert first), then rate.
using DifficultyTable = std::vector<DifficultyCell>;

// The table as CSV: "level,profile,hz,runs,wins", then win_rate, mean_hp_won, mean_frames_lost
// and broken_runs; one row a cell.
std::string DifficultyCsv(const DifficultyTable& table);
// Draws the chart: a panel per profile, win rate (0 to 100 %) against the level, one line per
// display rate. False with a message in error when the file cannot be written.
bool WriteDifficultyChart(const DifficultyTable& table, const std::string& pngPath, std::string* error);

// deflect --difficulty: plays the table, writes DIR/difficulty.csv and DIR/difficulty.png, and
// prints the table; a progress bar on a terminal's stderr. Returns the exit code.
int RunDifficulty(const AppOptions& options, std::ostream& out, std::ostream& err);

}  // namespace deflect
