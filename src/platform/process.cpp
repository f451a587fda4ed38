/*
 * Starts a child program with its standard streams on the null device, and later collects its exit
 * status. The child's id carries the state between the calls: startProcess sets it, waitProcess
 * puts it back to -1, and a further wait or stop then does nothing to any process. A started child
 * has to reach waitProcess or stopProcess, or its entry can stay in the process table after it
 * ends.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace velk::platform {

bool programOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string folders = path;
  // The <= lets an empty last folder count: "/bin:" gives "/bin" and then "", which means the
  // current folder.
  for (size_t start = 0; start <= folders.size();) {
    size_t colon = folders.find(':', start);
    if (colon == std::string::npos) colon = folders.size();
    std::string folder = folders.substr(start, colon - start);
    std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
    struct stat s {};
    // Folders pass the X_OK test too, hence the check for a regular file.
    if (stat(candidate.c_str(), &s) == 0 && S_ISREG(s.st_mode) && access(candidate.c_str(), X_OK) == 0) return true;
    start = colon + 1;
  }
  return false;
}

bool startProcess(ChildProcess& child, const std::vector<std::string>& command) {
  child.id = -1;
  if (command.empty()) return false;
  std::vector<char*> argv;
  // These point into command's strings, which outlive the spawn call.
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The child starts with the signals at their defaults, whatever Velk catches.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return false;
  child.id = pid;
  return true;
}

int waitProcess(ChildProcess& child) {
  if (child.id < 0) return -1;
  int status = 0;
  pid_t pid = static_cast<pid_t>(child.id);
  pid_t got;
  do {
    got = waitpid(pid, &status, 0);
  } while (got < 0 && errno == EINTR);
  // Forgotten even on failure: once collected, the id may be given to another process.
  child.id = -1;
  if (got != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

void stopProcess(ChildProcess& child) {
  if (child.id < 0) return;
  // The child has not been waited for yet, so its id cannot have passed to another process.
  kill(static_cast<pid_t>(child.id), SIGTERM);
  waitProcess(child);
}

}  // namespace velk::platform
