#pragma once
// Crash tests: a child process repeats some work and is killed without warning at a random moment.
#include <functional>
#include <random>
#include <string>

namespace testing_support {

// Forks a child that runs `work`, which must loop until it is killed; `work` calls `ready` once
// its first round is complete. The child is killed with SIGKILL 0 to 3 ms after that. Returns an
// empty text, or what went wrong (the child ended by itself or did not die of the kill).
std::string KillWhileWorking(std::mt19937& rng, const std::function<void(const std::function<void()>& ready)>& work);

}  // namespace testing_support
