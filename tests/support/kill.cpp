/*
 * Forks a worker, waits on a pipe for its first completed round, then kills and reaps it, telling
 * from the wait status whether the kill really ended it.
 */
#include "support/kill.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/log.h"

namespace testing_support {

std::string KillWhileWorking(std::mt19937& rng, const std::function<void(const std::function<void()>& ready)>& work) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    close(pipeFds[0]);
    eng::Log::SetStderrEnabled(false);
    bool told = false;
    work([&] {
      // Only the first successful write counts; later rounds send nothing.
      if (!told) told = write(pipeFds[1], "s", 1) == 1;
    });
    _exit(3);
  }
  // With the parent's write end closed, read returns 0 if the child ends early, instead of
  // blocking forever.
  close(pipeFds[1]);
  char byte;
  const bool started = read(pipeFds[0], &byte, 1) == 1;
  close(pipeFds[0]);
  usleep(std::uniform_int_distribution<int>(0, 3000)(rng));
  kill(pid, SIGKILL);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return "waitpid failed";
  if (!started) return "the child ended before its first round, status " + std::to_string(status);
  if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
    return "the child did not die of the kill, status " + std::to_string(status);
  return "";
}

}  // namespace testing_support
