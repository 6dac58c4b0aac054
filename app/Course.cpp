/*
 * Has the bot play a seed's generated courses in child processes until one passes, then writes
 * that course out or opens it. RunCourse mirrors the assets folder and calls ProveCourse, which
 * loops over a CourseProof: next() names the run, PlayProofRun plays it, Record stores the outcome
 * and asks JudgeProof for a verdict. An outcome is matched to its run by its position in
 * ProofRuns() alone. The mirror must be made before a course is written and must outlive the last
 * run that reads from it.
 */
#include "app/Course.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "app/Startup.h"
#include "app/Workers.h"
#include "engine/save/DataDir.h"
#include "game/course/Course.h"

namespace deflect {

namespace fs = std::filesystem;

// Built once, on the first call, so the references that next() hands out stay valid. The rate
// varies fastest, then the seed, then the profile: of the 12 runs, 0 to 5 are the expert's and 6
// to 11 the casual player's; index 4, for example, is the expert with seed 2 at 60 Hz.
const std::vector<ProofRun>& ProofRuns() {
  static const std::vector<ProofRun> runs = [] {
    std::vector<ProofRun> v;
    for (const char* profile : {"expert", "casual"})
      for (uint64_t seed : {1u, 2u})
        for (int hz : {30, 60, 120}) v.push_back({profile, hz, seed});
    return v;
  }();
  return runs;
}

CasualBand CasualBandFor(int difficulty, int runs) {
  // In sixths of the runs: a gentle course is won by nearly every casual player, a hard one by
  // some but not most.
  switch (difficulty) {
    // Adding 5 before dividing by 6 rounds the lower bound up. With the 6 casual runs of
    // ProofRuns() the bands are 5 to 6 here, 2 to 6 for difficulty 2 and 1 to 5 for other values,
    // so only the last can fail a course for being too easy.
    case 1: return {(5 * runs + 5) / 6, runs};
    case 2: return {(2 * runs + 5) / 6, runs};
    default: return {(runs + 5) / 6, 5 * runs / 6};
  }
}

ProofVerdict JudgeProof(const std::vector<bool>& won, int difficulty) {
  ProofVerdict v;
  const std::vector<ProofRun>& runs = ProofRuns();
  const int casualTotal = static_cast<int>(std::count_if(runs.begin(), runs.end(), [](const ProofRun& r) {
    return r.profile == "casual";
  }));
  const CasualBand band = CasualBandFor(difficulty, casualTotal);
  for (size_t i = 0; i < won.size() && i < runs.size(); ++i) {
    if (runs[i].profile == "expert") {
      ++v.expertRuns;
      v.expertWins += won[i];
      if (!won[i]) {
        v.state = ProofVerdict::State::Failed;
        v.why = "the expert lost at " + std::to_string(runs[i].hz) + " Hz, seed " + std::to_string(runs[i].seed);
        return v;
      }
      continue;
    }
    ++v.casualRuns;
    v.casualWins += won[i];
    if (v.casualWins > band.high) {
      v.state = ProofVerdict::State::Failed;
      v.why = "the casual player won more than " + std::to_string(band.high) + " of " + std::to_string(casualTotal);
      return v;
    }
    // The wins so far plus all the casual runs still to come are the best possible result. For
    // difficulty 1 (at least 5 of 6) the second loss ends the proof: after two losses and no win,
    // 0 + (6 - 2) = 4 is below 5.
    if (v.casualWins + (casualTotal - v.casualRuns) < band.low) {
      v.state = ProofVerdict::State::Failed;
      v.why = "the casual player cannot win " + std::to_string(band.low) + " of " + std::to_string(casualTotal);
      return v;
    }
  }
  // Reached only if no run broke a rule. After the last run nothing is left to come, so the check
  // above has compared the final wins with the lower bound.
  if (won.size() >= runs.size()) v.state = ProofVerdict::State::Passed;
  return v;
}

// ---------------------------------------------------------------- the mirror folder

CourseFolder::~CourseFolder() {
  if (dir_.empty()) return;
  std::error_code ec;
  fs::remove_all(dir_, ec);  // the links go, never what they lead to
}

bool CourseFolder::Make(const std::string& assetsDir, std::string* error) {
  std::error_code ec;
  // The links need an absolute target: a relative one would be resolved from the folder that holds
  // the link.
  const fs::path assets = fs::absolute(assetsDir, ec);
  const fs::path base = fs::temp_directory_path(ec);
  if (ec) {
    if (error) *error = "no folder for temporary files";
    return false;
  }
  // Named as a --scene run's scratch folder is, so that a killed run's is cleared by the next.
  for (int attempt = 0; attempt < 100 && dir_.empty(); ++attempt) {
    const fs::path dir = base / ("deflect-scene-" + std::to_string(::getpid()) + "-course" + std::to_string(attempt));
    // create_directory returns false for a name that already exists, and then the next number is
    // tried. dir_ is set only for a folder made here, so the destructor cannot remove another's.
    if (fs::create_directory(dir, ec)) dir_ = dir.string();
  }
  if (dir_.empty()) {
    if (error) *error = "cannot make a folder in " + base.string();
    return false;
  }
  auto link = [&](const fs::path& from, const fs::path& to) {
    fs::create_symlink(from, to, ec);
    return !ec;
  };
  // A real folder and not a link, so that Write adds its file to the mirror and leaves the assets
  // folder as it was.
  fs::create_directory(fs::path(dir_) / "scenes", ec);
  bool ok = !ec;
  for (fs::directory_iterator it(assets, ec), end; ok && !ec && it != end; it.increment(ec))
    if (it->path().filename() != "scenes") ok = link(it->path(), fs::path(dir_) / it->path().filename());
  for (fs::directory_iterator it(assets / "scenes", ec), end; ok && !ec && it != end; it.increment(ec))
    ok = link(it->path(), fs::path(dir_) / "scenes" / it->path().filename());
  if (!ok || ec) {
    if (error) *error = "cannot link the assets folder " + assets.string() + " into " + dir_;
    return false;
  }
  return true;
}

bool CourseFolder::Write(const std::string& name, const std::string& text, std::string* error) {
  const fs::path file = fs::path(dir_) / "scenes" / name;
  std::error_code ec;
  fs::remove(file, ec);  // a link of the mirror by that name is replaced, not written through
  std::ofstream f(file, std::ios::binary);
  f << text;
  // Closed before the test, so that a failure to flush the last bytes is seen too.
  f.close();
  if (!f) {
    if (error) *error = "cannot write " + file.string();
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- the proof

std::vector<std::string> ProofRunArguments(const ProofRun& run, const std::string& scene) {
  return {"--bot", run.profile, "--scene", scene, "--display-hz", std::to_string(run.hz), "--seed",
          std::to_string(run.seed), "--headless", "--autoplay"};
}

bool SummaryWon(const std::string& line) {
  const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  return !j.is_discarded() && j.is_object() && j.value("state", "") == "won";
}

CourseProof::CourseProof(uint64_t seed, int difficulty, int maxCandidates)
    : seed_(seed), difficulty_(difficulty), maxCandidates_(maxCandidates) {
  if (maxCandidates_ <= 0) done_ = true;
  else Generate();
}

std::string CourseFileName(uint64_t seed) { return "Course" + std::to_string(seed) + ".json"; }

std::string CourseProof::fileName() const { return CourseFileName(seed_); }

// Starts candidate_ afresh: with won_ empty, next() is the first of ProofRuns() again. runs_ is
// kept, since it counts over all candidates.
void CourseProof::Generate() {
  text_ = Dravent::CourseSceneText(Dravent::GenerateCourse(seed_, difficulty_, candidate_));
  won_.clear();
  verdict_ = ProofVerdict{};
}

void CourseProof::Record(bool won, std::ostream& err) {
  if (done_) return;
  won_.push_back(won);
  ++runs_;
  verdict_ = JudgeProof(won_, difficulty_);
  if (verdict_.state == ProofVerdict::State::Open) return;
  const bool pass = verdict_.state == ProofVerdict::State::Passed;
  // Printed before the branches below, because Generate clears the verdict and ++candidate_
  // changes the number.
  err << "deflect: --course " << seed_ << ": candidate " << candidate_ << " "
      << (pass ? "passed" : "rejected: " + verdict_.why) << " (expert " << verdict_.expertWins << "/"
      << verdict_.expertRuns << ", casual " << verdict_.casualWins << "/" << verdict_.casualRuns << ")\n";
  if (pass) {
    passed_ = done_ = true;
  } else if (candidate_ + 1 >= maxCandidates_) {
    // Candidates count from 0, so with a limit of 12 number 11 is the last. Its text and verdict
    // are kept for the caller.
    done_ = true;
  } else {
    ++candidate_;
    Generate();
  }
}

namespace {

// One proof run in a child process; whether the bot won, with the child's CPU time added.
bool PlayProofRun(const AppOptions& base, const std::string& folder, const std::string& scene, const ProofRun& run,
                  double& cpu) {
  AppOptions o = BotRunOptions(base, run.profile, run.hz, run.seed);
  o.assetsDir = folder;
  o.scene = scene;
  Worker worker;
  if (!StartWorker(o, worker)) return false;
  while (!ReadWorker(worker)) {
  }
  cpu += FinishWorker(worker);
  return SummaryWon(WorkerLine(worker));
}

}  // namespace

ProvenCourse ProveCourse(uint64_t seed, int difficulty, CourseFolder& folder, const AppOptions& base,
                         std::ostream& err, int maxCandidates) {
  ProvenCourse result;
  const auto from = std::chrono::steady_clock::now();
  CourseProof proof(seed, difficulty, maxCandidates);
  const std::string scene = "scenes/" + proof.fileName();
  // No candidate has this number, so the first pass writes the file. After that it is written
  // again only when Record has moved to another candidate, under the same name.
  int written = -1;
  while (!proof.done()) {
    std::string error;
    if (written != proof.candidate() && !folder.Write(proof.fileName(), proof.text(), &error)) {
      err << "deflect: --course: " << error << "\n";
      break;
    }
    written = proof.candidate();
    proof.Record(PlayProofRun(base, folder.dir(), scene, proof.next(), result.cpuSeconds), err);
  }
  result.ok = proof.passed();
  if (result.ok) result.text = proof.text();
  result.candidate = proof.candidate();
  result.verdict = proof.verdict();
  result.runs = proof.runs();
  result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
  return result;
}

int RunCourse(const AppOptions& options, std::ostream& out, std::ostream& err) {
  const std::string assets = FindAssetsDir(options);
  if (assets.empty()) {
    err << "deflect: --course: no build.json found; name the assets folder with --assets\n";
    return kExitUsage;
  }
  CourseFolder folder;
  std::string error;
  if (!folder.Make(assets, &error)) {
    err << "deflect: --course: " << error << "\n";
    return kExitFailure;
  }
  const uint64_t seed = *options.course;
  const ProvenCourse course = ProveCourse(seed, options.courseDifficulty, folder, options, err);
  char figures[160];
  std::snprintf(figures, sizeof figures, "%d runs in %.1f s wall, %.1f s of CPU time", course.runs,
                course.wallSeconds, course.cpuSeconds);
  if (!course.ok) {
    err << "deflect: --course " << seed << ": no candidate passed the proof (" << figures << ")\n";
    return kExitFailure;
  }
  err << "deflect: --course " << seed << ": proven, " << figures << "\n";
  if (!options.courseOut.empty()) {
    const fs::path target(options.courseOut);
    if (!engine::WriteFileAtomically(target, course.text, &error)) {
      err << "deflect: --out: " << error << "\n";
      return kExitFailure;
    }
    out << "deflect: wrote " << options.courseOut << "\n";
    return kExitOk;
  }
  // Opened as --scene opens a file: the stored progress is neither read nor written.
  AppOptions play = options;
  play.course.reset();
  play.assetsDir = folder.dir();
  play.scene = "scenes/" + CourseFileName(seed);
  // folder is destroyed only when Run has returned, so the mirror is there for as long as the game
  // reads from it.
  return Run(play, out, err);
}

}  // namespace deflect
