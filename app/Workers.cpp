/*
 * Plays a bot run in a forked child and carries its first output line back over a pipe. Callers
 * use StartWorker, then ReadWorker until it returns true, then FinishWorker, which closes the pipe
 * and reaps the child.
 */
#include "app/Workers.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>

#include "app/Run.h"

namespace deflect {

AppOptions BotRunOptions(const AppOptions& base, const std::string& profile, int hz, uint64_t seed) {
  AppOptions o;
  o.headless = true;
  o.autoplay = true;
  o.bot = profile;
  o.displayHz = hz;
  o.seed = seed;
  o.seedGiven = true;
  o.programPath = base.programPath;
  return o;
}

bool StartWorker(const AppOptions& run, Worker& worker) {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (pid == 0) {
    ::close(fds[0]);
    // The game's own log lines would bury the caller's output; the line goes back through the pipe.
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    std::ostringstream out, err;
    Run(run, out, err);
    const std::string text = out.str();
    // Without a newline, find gives npos and substr keeps the whole text, so empty output still
    // sends a lone newline.
    const std::string line = text.substr(0, text.find('\n')) + "\n";
    for (size_t done = 0; done < line.size();) {
      const ssize_t n = ::write(fds[1], line.data() + done, line.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  // The parent's write end must be closed by now, or read would never report end of file.
  worker = Worker{pid, fds[0], {}};
  return true;
}

bool ReadWorker(Worker& worker) {
  char chunk[4096];
  const ssize_t n = ::read(worker.fd, chunk, sizeof chunk);
  if (n > 0) {
    worker.line.append(chunk, static_cast<size_t>(n));
    return false;
  }
  // A read interrupted by a signal is not the end, so the caller tries again.
  return !(n < 0 && errno == EINTR);
}

double FinishWorker(Worker& worker) {
  ::close(worker.fd);
  worker.fd = -1;
  int status = 0;
  rusage usage{};
  ::wait4(worker.pid, &status, 0, &usage);
  // User plus system time: 1 s and 500000 microseconds give 1.5.
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

std::string WorkerLine(const Worker& worker) { return worker.line.substr(0, worker.line.find('\n')); }

}  // namespace deflect
