// Runs the built player as a separate process, headless, and collects what it did.
#include "support/RunPlayer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

// Starts the player in a child process with a headless environment. RunPlayer collects both output
// streams through pipes until they close or time runs out, then reaps the child; StartPlayer
// returns the pid at once, and a WaitPlayer call must reap it later. Arguments and environment are
// built before the fork, and the pointer arrays borrow from string vectors that must stay
// unchanged until exec.
extern char** environ;

namespace {

std::vector<std::string> Environment(const std::vector<std::string>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        // Inherited values are dropped so that the name appears just once, with the value added
        // below.
        if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) == 0) continue;
        if (std::strncmp(*e, "SDL_AUDIODRIVER=", 16) == 0) continue;
        env.emplace_back(*e);
    }
    env.emplace_back("QT_QPA_PLATFORM=offscreen");
    env.emplace_back("SDL_AUDIODRIVER=dummy");
    for (const std::string& change : changes) {
        const std::string name = change.substr(0, change.find('=')) + "=";
        // The name is matched with its equals sign, so a change to FOO leaves FOOBAR alone.
        // Erasing first lets the change replace an earlier value, including the two defaults
        // above.
        std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
        if (change.find('=') != std::string::npos) env.push_back(change);
    }
    return env;
}

// Gives the null-terminated array that execve expects. The pointers lead into the strings' own
// buffers, so growing or editing the vector afterwards would leave them dangling.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

}  // namespace

PlayerRun RunPlayer(const std::vector<std::string>& args, int timeout_ms, const std::string& exe,
                    const std::vector<std::string>& environment) {
    PlayerRun run;
    // Everything the child needs is prepared before fork: after it only exec is safe.
    std::vector<std::string> argStrings = {exe.empty() ? KESSARY_EXE : exe};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<std::string> envStrings = Environment(environment);
    std::vector<char*> argv = Pointers(argStrings);
    std::vector<char*> envp = Pointers(envStrings);

    int out[2], err[2];
    // Close-on-exec shuts the child's original pipe ends at exec, while the copies made by dup2 on
    // 1 and 2 lack the flag and stay open.
    if (pipe2(out, O_CLOEXEC) != 0) return run;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return run;
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        int devNull = open("/dev/null", O_RDONLY);
        if (devNull >= 0) dup2(devNull, 0);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails. _exit skips the exit handlers and buffered output
        // inherited from the test process; the caller sees exit code 127.
        _exit(127);
    }
    // The parent must give up its write ends, or the pipes would never report their end and the
    // loop would last until the deadline.
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        close(out[0]);
        close(err[0]);
        return run;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.Out, &run.Err};
    int openPipes = 2;
    while (openPipes > 0) {
        // Worked out afresh on each round, so a player that keeps printing cannot stretch its
        // time.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) {
            run.TimedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        if (poll(fds, 2, static_cast<int>(left)) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else {
                // A read of 0 means the writers have closed this pipe. Setting the descriptor to
                // -1 makes poll skip it while the other one is still open.
                close(fds[i].fd);
                fds[i].fd = -1;
                --openPipes;
            }
        }
    }
    for (pollfd& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    waitpid(pid, &status, 0);
    // A player ended by a signal, as after the time-out, keeps the initial -1.
    if (WIFEXITED(status)) run.ExitCode = WEXITSTATUS(status);
    return run;
}

pid_t StartPlayer(const std::vector<std::string>& args, const std::string& exe,
                  const std::vector<std::string>& environment) {
    std::vector<std::string> argStrings = {exe.empty() ? KESSARY_EXE : exe};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<std::string> envStrings = Environment(environment);
    std::vector<char*> argv = Pointers(argStrings);
    std::vector<char*> envp = Pointers(envStrings);
    pid_t pid = fork();
    if (pid == 0) {
        int devNull = open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            dup2(devNull, 0);
            dup2(devNull, 1);
            dup2(devNull, 2);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

int WaitPlayer(pid_t pid) {
    int status = 0;
    // A signal to the test process can interrupt the wait, which is then simply repeated.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}

int WaitPlayer(pid_t pid, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    int status = 0;
    for (;;) {
        // With WNOHANG the call returns 0 while the player still runs, and the loop sleeps and
        // asks again.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return status;
        if (done < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // The killed child must still be reaped. If it ended just before the kill, this gives
            // its real status instead of SIGKILL.
            return WaitPlayer(pid);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
